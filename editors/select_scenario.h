// The main menu's scenario entry up to the fight: the chooser of scenarios, the description
// page, the question whether to fight with the player's own program, and the start values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Returns true when a battle is to be fought: the opponent's program and the battlefield are
// then in the configuration, and the outputs hold the seven start values (255 for a value the
// scenario does not give). Esc in the chooser leaves everything as it was.
bool SelectScenario(uint8_t& atoms, uint8_t& x1, uint8_t& y1, uint8_t& dir1, uint8_t& x2,
                    uint8_t& y2, uint8_t& dir2);

// The question in small-font codes for the player's program `program`.
std::string ScenarioQuestion(std::string_view program);
