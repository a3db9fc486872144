// The battlefield editor: the tile panel at the left, a scrolled 10 x 10 view of the field at
// the right, painting with keys and the mouse, the room rule that keeps a field fightable,
// saving and opening field files. Its entry point also chooses scenarios for the scenario
// screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "field/field_file.h"

inline constexpr int kViewSide = 10;  // cells of the view in each direction

// The editor's state while it runs; the grid lives on only through its file and fieldName.
struct FieldEditorState {
  FieldGrid grid;
  std::string name;      // "NONAME" for a new field when no field was chosen before
  uint8_t selectedTile;  // 0 grass, 1 rock, 2 barrel, 3 tree, 4 branch, 5 water, 6 gravel, 7 sand
  uint8_t scrollX, scrollY;  // field cell of the view's top-left corner
  uint8_t cursorX, cursorY;  // cursor cell within the view, 0..9
  bool modified;
  bool quit;
};
extern FieldEditorState fieldEditor;

// Editing true: the editor, until the user leaves; the result is empty. Editing false: the
// chooser of ".scn" files (with its F1 "@new@" entry when allowNew), returning the chosen
// name, empty for Esc. fadeMusic lets the music fade out when a scenario was chosen.
std::string RunFieldEditor(bool editing, bool allowNew, bool fadeMusic);
