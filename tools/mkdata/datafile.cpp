// Assembly of korvanta.dat. The file has no directory: readers seek to constants, so every
// resource goes exactly where they look.
#include "tools/mkdata/datafile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/mkdata/sounds.h"

namespace mkdata {
namespace {

// Copies size bytes to pos inside the already sized buffer. The range is checked before the copy,
// so the file never grows; a resource may end exactly at the last byte, as effect 10 does:
// 0x18F40B + 3484 = 1638823.
void Put(std::vector<uint8_t>& file, uint32_t pos, const uint8_t* data, size_t size) {
  if (pos + size > file.size()) throw std::runtime_error("resource past the end of the file");
  std::memcpy(file.data() + pos, data, size);
}

// Stores the top rows of a picture as one block, which works only at a width of exactly 320. A
// taller image is accepted and its lower rows are left out.
void PutImage(std::vector<uint8_t>& file, uint32_t pos, const Image& im, int rows) {
  if (im.w != 320 || im.h < rows) throw std::runtime_error("picture of the wrong size");
  Put(file, pos, im.px.data(), static_cast<size_t>(rows) * 320);
}

// Packs the 256 colours as r, g, b triples, so entry 255 fills bytes 765..767. Together with the
// 64000 picture bytes, these 768 make up one slot of 64768.
void PutPalette(std::vector<uint8_t>& file, uint32_t pos, const Palette& pal) {
  uint8_t bytes[768];
  for (int i = 0; i < 256; ++i) {
    bytes[3 * i] = pal[i].r;
    bytes[3 * i + 1] = pal[i].g;
    bytes[3 * i + 2] = pal[i].b;
  }
  Put(file, pos, bytes, sizeof bytes);
}

}  // namespace

std::vector<uint8_t> AssembleDataFile(const Assets& a) {
  // Starting from zeros defines every byte that no later step writes, such as the slot rows below
  // a short sheet.
  std::vector<uint8_t> file(kFileSize, 0);
  const Palette& pal = GamePalette();
  // Every slot carries the shared palette, also those whose palette no reader takes.
  for (int k = 0; k < 18; ++k) PutPalette(file, SlotPos(k) + kPictureSize, pal);
  PutImage(file, SlotPos(0), a.battleSprites, 200);
  PutImage(file, SlotPos(1), a.title, 200);
  // Only 80 rows are stored, 25600 bytes; the rest of the slot stays zero up to its palette at
  // offset 64000.
  PutImage(file, SlotPos(2), a.bigFont, 80);
  PutImage(file, SlotPos(3), a.battleCells, 30);
  for (int k = 0; k < 4; ++k) PutImage(file, SlotPos(4 + k), a.banners[k], 200);
  PutImage(file, SlotPos(8), a.tankData, 200);
  PutImage(file, SlotPos(9), a.editor, 200);
  PutImage(file, SlotPos(10), a.interfaceSheet, 90);
  PutImage(file, SlotPos(11), a.editorList, 200);
  PutImage(file, SlotPos(12), a.pageFont, 80);
  PutImage(file, SlotPos(13), a.pages[0], 200);
  PutImage(file, SlotPos(14), a.pages[1], 200);
  PutImage(file, SlotPos(15), a.menu, 200);
  PutImage(file, SlotPos(16), a.menuFont, 14);
  PutImage(file, SlotPos(17), a.menuMap, 200);

  // The cursor: 14 rows of 18 bytes, the pixels in the first 9 of each.
  if (a.cursor.w != 9 || a.cursor.h != 14) throw std::runtime_error("cursor must be 9 x 14");
  // Bytes 9..17 of each row keep their zeros. The 14 rows span 252 bytes, so the cursor ends right
  // where the credits font starts.
  for (int r = 0; r < 14; ++r) Put(file, kCursorPos + 18 * r, &a.cursor.px[9 * r], 9);
  if (a.creditsFont.size() != kCreditsFontSize) throw std::runtime_error("credits font size");
  Put(file, kCreditsFontPos, a.creditsFont.data(), kCreditsFontSize);
  PutImage(file, kCreditsPicturePos, a.credits, 200);
  PutPalette(file, kCreditsPicturePos + kPictureSize, pal);

  // Sound: the synthesised sample records.
  PutSounds(file);
  // Music: each module in its region, the rest of the region zero.
  if (!a.modules.empty() && a.modules.size() != MusicRegions().size())
    throw std::runtime_error("a module for every music region, or none");
  // With no modules the loop does nothing.
  for (size_t k = 0; k < a.modules.size(); ++k) {
    const Region& r = MusicRegions()[k];
    // Put guards only the end of the file, so an oversized module would run into its neighbour:
    // byte 12435 of the first would land on the start of group 7a.
    if (a.modules[k].size() > r.size) throw std::runtime_error(r.name + ": module too large");
    Put(file, r.pos, a.modules[k].data(), a.modules[k].size());
  }
  return file;
}

}  // namespace mkdata
