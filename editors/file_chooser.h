// The file chooser shared by the editors: a list of the user's files of one extension to
// pick from, with type-ahead search, paging and deletion with Del Del. It comes as a box on
// the program editor's screen (".prg", ".cod") and as a panel on the field editor's screen
// (".fld", ".scn").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/data_file.h"

inline constexpr int kMaxChooserEntries = 250;
// What the panel's F1 entry hands back: the user asks for a new file.
inline constexpr std::string_view kNewFileChoice = "@new@";

// One open chooser.
struct ChooserList {
  std::string extension;                                // "prg", "cod", "fld" or "scn"
  std::array<std::string, kMaxChooserEntries> entries;  // sorted; entry k is entries[k - 1]
  int count = 0;
  int windowTop = 1;    // entry shown in the first row
  int selectedRow = 1;  // 1..rows; the selected entry is windowTop + selectedRow - 1
  std::string searchText;
  bool allowNew = false;  // the panel's F1 entry
  bool panel = false;     // the panel variant (".fld", ".scn"), else the box
  int rows = 13;          // visible rows: 17 in the panel, 13 in the box
  int pageStep = 12;      // 16 in the panel, 12 in the box
  int panelColumn = 0;    // the panel's first cell column: 10 for ".scn", else 0
};

// What the chooser draws on and fades to, given by the screen that opens it.
struct ChooserScreen {
  // Box variant: the program editor's picture (under the selected entry) and its list
  // picture (under the box and the other entries).
  const uint8_t* editorPicture = nullptr;
  const uint8_t* listPicture = nullptr;
  // The screen's palette, faded in to from black on opening for ".cod" and ".scn".
  const Palette* palette = nullptr;
  bool greyAllowed = false;
};

// Fills `list` from the files "*." + extension of the current directory: at most 250 names
// of capitals and digits, sorted by character codes. The variant follows the extension.
void ListFiles(ChooserList& list, std::string_view extension);

// Opens the chooser on the screen that the caller has built (the interface sheet in
// SheetBuffer) and runs it. Returns the chosen name, an empty name after Esc, or
// kNewFileChoice after F1 when `allowNew` (panel only).
std::string ChooseFile(std::string_view extension, const ChooserScreen& screen,
                       bool allowNew = false);

// --- the chooser's rules, one input at a time (the screen is not touched) ---

enum class ChooserOutcome : uint8_t { kStay, kTake, kLeave, kNew, kDeleteAsked };

// The selected entry's index (1-based).
int SelectedEntry(const ChooserList& list);
// Acts on a keystroke (character, or 0 and the extended scan code).
ChooserOutcome ChooserKey(ChooserList& list, uint8_t character, uint8_t scan);
// The type-ahead search for one character.
void ChooserSearch(ChooserList& list, uint8_t character);
// Deletes the selected entry's file (FatalExit 6 on failure), lists again, keeps the view.
void ChooserDelete(ChooserList& list);
