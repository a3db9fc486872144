// The scenario editor: choose a scenario or a new one, edit its description on the page the
// players will read it on, then name the opponent's program, the battlefield and the scenario.
// Nothing is written unless the scenario's name is given.
#pragma once

#include <string>
#include <string_view>

void EditScenario();

// The labels of the three entries, in page-font codes.
inline constexpr std::string_view kProgramLabel = "Program czo\x8Cgu: ";
inline constexpr std::string_view kFieldLabel = "Pole walki: ";
inline constexpr std::string_view kTitleLabel = "Tytu\x8C scenariusza: ";
