// The program editor: a full-screen editor of one tank program of 250 lines of 26
// characters, 17 lines in view, with saving and loading of its ".prg" file and compiling
// with F9. In its choosing mode it only lets the user pick a compiled program for a tank.
#pragma once

#include <string>

#include "lang/source_file.h"

inline constexpr int kEditorRows = 17;
inline constexpr int kLastTopLine = kProgramLines - kEditorRows + 1;  // 234

// The editor's state, alive while RunProgramEditor runs.
struct ProgramEditorState {
  ProgramText text;
  std::string name;      // the program's name; "NONAME" for a new program
  int topLine = 1;       // text line in the first screen row, 1..234
  int cursorRow = 1;     // screen row of the cursor, 1..17
  int cursorColumn = 1;  // 1..26
  bool insertMode = true;
  bool modified = false;
  bool quit = false;
};
extern ProgramEditorState editorState;

// The cursor's text line, 1..250.
inline int CursorLine(const ProgramEditorState& s) { return s.topLine + s.cursorRow - 1; }

// editing: the editor itself; the result means nothing, and editorProgram holds the name
// of the program on leaving. Otherwise the chooser of compiled programs alone: the chosen
// name, or an empty one when the user pressed Esc. fadeMusic: the music fades out as the
// screen leaves.
std::string RunProgramEditor(bool editing, bool fadeMusic);
