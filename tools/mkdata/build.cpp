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
  DrawBigFrame(a.bigFont);
  a.battleCells = DrawBattleCells(f);
  for (int k = 0; k < 4; ++k) a.banners[k] = DrawBanner(k + 1, f);
  a.tankData = DrawTankData(f);
  a.editor = DrawEditorPicture(false);
  a.interfaceSheet = DrawInterfaceSheet(f);
  a.editorList = DrawEditorPicture(true);
  a.pageFont = DrawPageFont(f);
  DrawPageFrame(a.pageFont);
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
  {
    // A sample battle view: terrain by cell code, both tanks with their turrets, a shell,
    // an explosion and the cursor, composed the way the battle draws them.
    static const int kField[10][10] = {
        {0, 0, 13, 13, 0, 6, 6, 19, 6, 6},   {0, 11, 0, 13, 0, 0, 6, 6, 20, 6},
        {0, 0, 0, 0, 14, 0, 0, 6, 6, 6},     {5, 5, 5, 0, 0, 12, 0, 0, 27, 0},
        {5, 23, 5, 5, 0, 0, 0, 30, 0, 0},    {5, 5, 24, 5, 0, 0, 0, 0, 7, 7},
        {0, 5, 5, 0, 0, 17, 7, 7, 15, 7},    {0, 0, 0, 0, 7, 7, 7, 16, 7, 18},
        {12, 0, 13, 0, 7, 29, 7, 7, 32, 7},  {0, 0, 0, 0, 0, 7, 7, 7, 7, 7}};
    static const int kTile[33][2] = {
        {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9},
        {1, 9}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {12, 0},
        {12, 1}, {12, 2}, {12, 3}, {12, 4}, {12, 5}, {12, 6}, {12, 7}, {14, 0}, {14, 1},
        {14, 2}, {14, 3}, {14, 4}, {14, 5}};
    Image view(200, 200, 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const int* t = kTile[kField[y][x]];
        Blit(view, 20 * x, 20 * y, a.battleSprites, 20 * t[0], 20 * t[1], 20, 20, true);
      }
    auto sprite = [&](int x, int y, int c, int r) {
      Blit(view, x, y, a.battleSprites, 20 * c, 20 * r, 20, 20, true);
    };
    sprite(40, 40, 1, 3);   // tank 1 east
    sprite(40, 40, 5, 1);   // its turret, turning
    sprite(120, 100, 4, 7);  // tank 2 north
    sprite(120, 100, 6, 7);
    sprite(100, 140, 1, 1);  // tank 1 turning, camouflaged
    sprite(100, 140, 5, 1);
    sprite(100, 140, 1, 8);
    sprite(60, 40, 6, 8);    // a shell
    sprite(140, 40, 11, 3);  // an explosion
    sprite(160, 160, 3, 5);  // tank 2 turning, firing radar
    sprite(160, 160, 6, 6);
    sprite(160, 160, 15, 4);
    sprite(60, 160, 13, 6);  // a high shell
    sprite(20, 120, 1, 9);   // the cursor
    WritePng(dir + "/preview-battle.png", view, pal, 2);
  }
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
