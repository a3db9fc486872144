// The game program itself: the start-up order, the main program and the way out.
#pragma once

#include <string>
#include <vector>

// Runs the whole game on pc::TheMachine() with the command-line arguments (without the
// program name). Returns on a normal end; fatal ends leave through Machine::Terminate.
void RunGame(const std::vector<std::string>& arguments);
