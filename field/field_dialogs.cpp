// The field editor's file dialogs.
#include "field/field_dialogs.h"

std::string ChooseFieldFile() { return {}; }
std::string ChooseScenarioFile(bool, const Palette&) { return {}; }
std::string EnterFieldName(std::string_view) { return {}; }
