// Building every resource from the font files, and the review dump of pictures and sheets.
#pragma once

#include <string>

#include "tools/mkdata/datafile.h"

namespace mkdata {

// Loads narrow.txt, text.txt and cursor.txt from `fontDir` and draws everything.
Assets BuildAll(const std::string& fontDir);
// Every picture as DIR/NAME.png through the palette, every sheet 3 x with a grid.
void WriteReview(const Assets& a, const std::string& dir);

}  // namespace mkdata
