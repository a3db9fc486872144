// The settings: two full screens over one background of interface glyphs. The first page
// holds the seven switches, the second the four values and the list of music pieces. Every
// change acts on `config` at once; the file is written only when the game ends.
#pragma once

// Called by the main menu; fades in from black and out again, returns when the user leaves.
void OpenSettings();
