// The data file korvanta.dat: every picture, palette, sheet and font sits at a fixed position;
// every reader opens the file, seeks, reads a fixed size and closes it again.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A 320 x 200 picture, one palette index per pixel, rows from the top (mode 13h layout).
using ScreenImage = std::array<uint8_t, 64000>;
// 256 entries of red, green, blue, 0..63 each.
using Palette = std::array<uint8_t, 768>;

inline constexpr uint32_t kSlotSize = 64768;  // a picture followed by its palette
constexpr uint32_t SlotPosition(int slot) { return uint32_t(slot) * kSlotSize; }
constexpr uint32_t SlotPalettePosition(int slot) { return SlotPosition(slot) + 64000; }

inline constexpr int kSpriteSlot = 0;
inline constexpr int kTitleSlot = 1;
inline constexpr int kBigFontSlot = 2;
inline constexpr int kBattleCellSlot = 3;
inline constexpr int kFirstBannerSlot = 4;  // kinds 1..4 are slots 4..7
inline constexpr int kTankDataSlot = 8;
inline constexpr int kEditorSlot = 9;
inline constexpr int kInterfaceSlot = 10;
inline constexpr int kEditorBackSlot = 11;
inline constexpr int kPageFontSlot = 12;
inline constexpr int kFirstTextPageSlot = 13;  // variants 1 and 2 are slots 13 and 14
inline constexpr int kMenuSlot = 15;
inline constexpr int kMenuFontSlot = 16;
inline constexpr int kMenuMapSlot = 17;

inline constexpr uint32_t kCursorImagePosition = 0x11CA00;  // 14 rows of 18 bytes
inline constexpr uint32_t kCursorImageSize = 252;
inline constexpr uint32_t kCreditsFontPosition = 0x11CAFC;  // 256 glyphs of 128 bytes
inline constexpr uint32_t kCreditsFontSize = 32768;
inline constexpr uint32_t kCreditsPicturePosition = 0x124AFC;

inline constexpr uint32_t kSheetRowBytes = 320;
inline constexpr uint32_t kBigFontSheetSize = 80 * kSheetRowBytes;
inline constexpr uint32_t kPageFontSheetSize = 80 * kSheetRowBytes;
inline constexpr uint32_t kBattleCellSheetSize = 30 * kSheetRowBytes;
inline constexpr uint32_t kInterfaceSheetSize = 90 * kSheetRowBytes;
inline constexpr uint32_t kMenuFontStripSize = 14 * kSheetRowBytes;

// The glyph sheet of the current screen; each screen loads its own on entry.
inline constexpr uint32_t kSheetBufferSize = 32768;
extern uint8_t SheetBuffer[kSheetBufferSize];

// One positioned read out of an open data file.
struct DataPiece {
  uint32_t position;
  void* destination;
  uint32_t size;
};

// Outcome of a data-file read, numbered as the fatal messages are.
enum DataFileResult : uint8_t { kDataOk = 0, kDataOpenFailed = 1, kDataReadFailed = 2 };

// Opens the file once, reads every piece in turn (seeking to each) and closes it. A short
// read counts as a failed one. For readers with their own way out (the sound unit).
DataFileResult TryReadDataFile(std::initializer_list<DataPiece> pieces);
// For the fuzz targets: the data file's bytes taken from `image` instead of the file, read by
// the same rules (null: the file again).
void SetDataFileImage(const std::vector<uint8_t>* image);
// The same, ending the program with FatalExit 1 (open) or 2 (read, close) on failure.
void ReadDataFile(std::initializer_list<DataPiece> pieces);
// The line on the terminal that names the data file's failure beside the fixed message:
// one that cannot be opened, or a region of `size` bytes at `position` that cannot be read.
std::string DataFileProblem(std::string_view what, uint32_t position, uint32_t size);
void ReadDataFile(uint32_t position, void* destination, uint32_t size);
