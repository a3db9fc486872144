// `korvanta music-log`: the register writes the music player makes for a module file, tick by
// tick; the player's test interface and a tool for module authors.
#pragma once

#include <string>
#include <vector>

// The arguments follow the command word. Returns the exit status: 0, or 2 for a bad command
// line or a module file that cannot be read.
int MusicLogCommand(const std::vector<std::string>& args);
