// The name entry shared by the editors: the user types the name of a file to save, 1..8
// capital letters and digits. It comes in the program editor's status line and in a small
// box on the field editor's screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The program editor's variant: in the status line at cell (7, 19), drawn over the editor's
// picture, with the editor's cursor bar (as tall as in insert or overwrite mode) after the
// name. Returns the new name, or an empty one when the user cancelled.
std::string EnterName(std::string_view name, const uint8_t* editorPicture, bool insertMode);
// The field editor's variant: in a box at cells 16..27, rows 9..10, with "NAZWA:" before it.
std::string EnterName(std::string_view name);

// The rule for one keystroke: Backspace takes the last character off, Esc empties the name
// and ends, Enter ends, a letter or digit (made capital) is added while the name is shorter
// than 8; anything else is ignored. Returns true when the entry ends.
bool NameEntryKey(std::string& name, uint8_t character);

// The program editor's cursor: a bar of colour 252 over the lower rows of a cell (rows 6..9
// in overwrite mode, 8..9 in insert mode). Drawing the cell again takes it off.
void DrawCursorBar(int column, int row, bool insertMode);
