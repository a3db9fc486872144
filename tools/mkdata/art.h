// The drawn resources of the data file: the battle's sprite and cell sheets, the interface
// sheet, the full-screen pictures and the mouse cursor.
#pragma once

#include "tools/mkdata/datafile.h"
#include "tools/mkdata/glyphs.h"
#include "tools/mkdata/image.h"

namespace mkdata {

Image DrawBattleSprites();
Image DrawBlastPreview(const Image& battleSprites);
Image DrawBattleCells(const FontShapes& f);
Image DrawInterfaceSheet(const FontShapes& f);
Image DrawCursor(const ShapeSet& cursor);
// The frame pieces of the banner (big font) and of the text page (page font).
void DrawBigFrame(Image& bigFontSheet);
void DrawPageFrame(Image& pageFontSheet);

// Terrain tile of a cell code 0..9 or 11..32 into a 20 x 20 image (no colour 0 in it).
Image DrawTerrainTile(int code);
// A tank seen from the side, for the pictures; x, y is the middle of its tracks' bottom.
void DrawTankSide(Image& im, int x, int y, int scale, uint8_t livery, bool flip);

Image DrawTitle(const FontShapes& f);
Image DrawMenu(const FontShapes& f);
Image DrawMenuMap();
Image DrawBanner(int kind, const FontShapes& f);
Image DrawTankData(const FontShapes& f);
Image DrawEditorPicture(bool listVariant);
Image DrawPagePicture(int variant);
Image DrawCreditsPicture();

// Text in the narrow or text letters straight onto a picture (for labels drawn into art).
void DrawLabel(Image& im, const ShapeSet& shapes, int x, int y, const std::string& utf8,
               uint8_t ink, uint8_t shadow, int spacing = 1);
int LabelWidth(const ShapeSet& shapes, const std::string& utf8, int spacing = 1);

Assets BuildAssets(const FontShapes& f, const ShapeSet& cursor);

}  // namespace mkdata
