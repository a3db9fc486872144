// The field editor's file dialogs: the panel chooser of field and scenario files and the
// name entry in its box over the view.
#pragma once

#include <string>
#include <string_view>

#include "screen/data_file.h"

// The chooser of ".fld" files at the left; the chosen name, or empty for Esc.
std::string ChooseFieldFile();
// The chooser of ".scn" files in the middle of the screen, faded in from black to `palette`;
// "@new@" for its F1 entry when allowNew.
std::string ChooseScenarioFile(bool allowNew, const Palette& palette);
// Edits a copy of `name`; the new name, or empty when the user cancelled.
std::string EnterFieldName(std::string_view name);
