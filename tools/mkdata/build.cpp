// Drawing every resource and writing the review pictures.
#include "tools/mkdata/build.h"

#include <filesystem>

#include "tools/mkdata/art.h"
#include "tools/mkdata/png_out.h"

namespace mkdata {

Assets BuildAssets(const FontShapes& f, const ShapeSet& cursor) {
  Assets a;
  a.battleSprites = DrawBattleSprites();
  a.title = DrawTitle(f);
  a.bigFont = DrawBigFont(f);
  a.battleCells = DrawBattleCells(f);
  for (int k = 0; k < 4; ++k) a.banners[k] = DrawBanner(k + 1, f);
  a.tankData = DrawTankData(f);
  a.editor = DrawEditorPicture(false);
  a.interfaceSheet = DrawInterfaceSheet(f);
  a.editorList = DrawEditorPicture(true);
  a.pageFont = DrawPageFont(f);
  for (int k = 0; k < 2; ++k) a.pages[k] = DrawPagePicture(k + 1);
  a.menu = DrawMenu(f);
  a.menuFont = DrawMenuFont(f);
  a.menuMap = DrawMenuMap();
  a.cursor = DrawCursor(cursor);
  a.creditsFont = DrawCreditsFont(f);
  a.credits = DrawCreditsPicture();
  return a;
}

Assets BuildAll(const std::string& fontDir) {
  FontShapes f;
  f.narrow = LoadShapes(fontDir + "/narrow.txt");
  f.text = LoadShapes(fontDir + "/text.txt");
  ShapeSet cursor = LoadShapes(fontDir + "/cursor.txt");
  return BuildAssets(f, cursor);
}

void WriteReview(const Assets& a, const std::string& dir) {
  std::filesystem::create_directories(dir);
  const Palette& pal = GamePalette();
  auto pic = [&](const std::string& name, const Image& im) {
    WritePng(dir + "/" + name + ".png", im, pal, 1);
  };
  auto sheet = [&](const std::string& name, const Image& im, int gw, int gh) {
    WritePng(dir + "/" + name + ".png", im, pal, 3, gw, gh);
  };
  pic("slot01-title", a.title);
  for (int k = 0; k < 4; ++k) pic("slot0" + std::to_string(4 + k) + "-banner" + std::to_string(k + 1), a.banners[k]);
  pic("slot08-tankdata", a.tankData);
  pic("slot09-editor", a.editor);
  pic("slot11-editorlist", a.editorList);
  pic("slot13-page1", a.pages[0]);
  pic("slot14-page2", a.pages[1]);
  pic("slot15-menu", a.menu);
  pic("credits", a.credits);
  // The hit map, with its item numbers spread over the palette so the areas can be told apart.
  {
    Image shown = a.menuMap;
    for (uint8_t& v : shown.px) v = v >= 1 && v <= 10 ? static_cast<uint8_t>(col::kSky + v) : 0;
    pic("slot17-menumap", shown);
  }
  sheet("slot00-battlesprites", a.battleSprites, 20, 20);
  sheet("slot02-bigfont", a.bigFont, 20, 20);
  sheet("slot03-battlecells", a.battleCells, 10, 10);
  sheet("slot10-interface", a.interfaceSheet, 10, 10);
  sheet("slot12-pagefont", a.pageFont, 10, 16);
  sheet("slot16-menufont", a.menuFont, 6, 14);
  {
    Image cur = a.cursor;
    sheet("cursor", cur, 9, 14);
  }
  {
    // The credits font laid out 32 glyphs a row.
    Image cf(256, 128, 0);
    for (int c = 0; c < 256; ++c)
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          cf.Set(8 * (c % 32) + x, 16 * (c / 32) + y, a.creditsFont[128 * c + 8 * y + x]);
    sheet("creditsfont", cf, 8, 16);
  }
}

}  // namespace mkdata
