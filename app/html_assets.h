// The web pages' own HTML, CSS and scripts (the folder html/), built into the program.
#pragma once

#include <string_view>

// The text of html/NAME, empty for a name that is not there.
std::string_view HtmlAsset(std::string_view name);
