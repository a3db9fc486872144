// `korvanta lint NAME.scn`: whether a scenario will play as its author meant: the opponent's
// program and the field it names exist and load, and its start keys are in range, on the
// last description line, and on cells a tank can start on.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// Prints the findings (or adds them to `report` when it is given); returns 0 clean, 1 with
// findings, 2 when the scenario cannot be read.
int LintScenario(const std::string& given, nlohmann::ordered_json* report);
