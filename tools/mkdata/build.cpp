// Drawing every resource and writing the review pictures.
#include "tools/mkdata/build.h"

#include <filesystem>

#include "tools/mkdata/art.h"
#include "tools/mkdata/glyphs.h"
#include "tools/mkdata/palette.h"
#include "tools/mkdata/png_out.h"

namespace mkdata {

// Member order matters only where one call builds on another: DrawBigFrame and DrawPageFrame take
// the sheet just stored in bigFont and pageFont, so assigning either font afterwards would throw
// away what they did to it. The same picture routine fills editor and editorList, told apart by
// its flag.
Assets BuildAssets(const FontShapes& f, const ShapeSet& cursor) {
  Assets a;
  a.battleSprites = DrawBattleSprites();
  a.title = DrawTitle(f);
  a.bigFont = DrawBigFont(f);
  DrawBigFrame(a.bigFont);
  a.battleCells = DrawBattleCells(f);
  // Banners and pages are numbered from 1 for the drawing calls but stored from 0, so banners[0]
  // holds banner 1.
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

// Loads three shape files and hands them on. The file names start with a slash, so fontDir is
// given without one at the end. The cursor shapes travel separately because FontShapes carries
// just the narrow and text sets used here.
Assets BuildAll(const std::string& fontDir) {
  FontShapes f;
  f.narrow = LoadShapes(fontDir + "/narrow.txt");
  f.text = LoadShapes(fontDir + "/text.txt");
  ShapeSet cursor = LoadShapes(fontDir + "/cursor.txt");
  return BuildAssets(f, cursor);
}

namespace {

// A glyph drawn the way the game draws it: transparent fonts let zero pixels show `back`.
void Glyph(Image& screen, const Image& back, const Image& sheet, Sheet which, int code, int x,
           int y, bool transparent) {
  SheetGeometry g = Geometry(which);
  int ox, oy;
  GlyphOrigin(which, code, ox, oy);
  for (int r = 0; r < g.h; ++r)
    for (int k = 0; k < g.w; ++k) {
      uint8_t v = sheet.Get(ox + k, oy + r);
      if (transparent && v == 0) v = back.Get(x + k, y + r);
      screen.Set(x + k, y + r, v);
    }
}

// Builds text from codes above 127 that can't be typed as plain letters. Where char is signed
// these become negative, so readers of such strings cast to unsigned char before using a character
// as a glyph code.
std::string Str(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// The screens as the game builds them, from the pictures, sheets and sample texts.
void WriteScreens(const Assets& a, const std::string& dir) {
  const Palette& pal = GamePalette();
  // Draws a line of 20-pixel glyphs centred on x 160. With k counted from 1, the first glyph lands
  // at 160 - 10 * n: four letters run from 120 to 200, and a row of 16 fills 0 to 320 exactly.
  // That is what makes the frame strings reach both edges.
  auto bigLine = [&](Image& im, const Image& back, int y, const std::string& t) {
    int n = static_cast<int>(t.size());
    for (int k = 1; k <= n; ++k) {
      int c = static_cast<unsigned char>(t[k - 1]);
      // Codes outside 48 to 110 are replaced by 64, so the space in "ZREMISOWAc Z" (code 32) is
      // drawn as glyph 64. The frame pieces run up to 'n', which is 110, the last code let
      // through.
      if (c < 48 || c > 110) c = 64;
      Glyph(im, back, a.bigFont, Sheet::kBig, c, 20 * k - 10 * n + 140, y, true);
    }
  };
  const char* const lines[4][3] = {{"DEMOFOE", "PRZECIWKO", "DEMO"},
                                   {"DEMOFOE", "POKONAc", "DEMO"},
                                   {"DEMOFOE", "ZREMISOWAc Z", "DEMO"},
                                   {"WALKA", "ZOSTAcA", "PRZERWANA"}};
  for (int k = 0; k < 4; ++k) {
    // Draws on a copy and keeps the stored banner as the background, so zero pixels show the clean
    // picture, not glyphs drawn earlier.
    Image im = a.banners[k];
    bigLine(im, a.banners[k], 0, "ijjjjjjjjjjjjjjk");
    // Eight side rows at y 20 to 160, with the top row at 0 and the bottom one at 180, fill the
    // height of 200.
    for (int y = 20; y <= 160; y += 20) bigLine(im, a.banners[k], y, "\\]]]]]]]]]]]]]]^");
    bigLine(im, a.banners[k], 180, "lmmmmmmmmmmmmmmn");
    // The text goes on after the frame and replaces the middle cells it covers. Lines sit at y 60,
    // 90 and 120. The longest has 12 letters and spans x 40 to 280, clear of the side pieces at 0
    // and 300.
    for (int i = 0; i < 3; ++i) bigLine(im, a.banners[k], 60 + 30 * i, lines[k][i]);
    WritePng(dir + "/screen-banner" + std::to_string(k + 1) + ".png", im, pal, 2);
  }
  // A text page with its frame and story-like text.
  {
    Image im = a.pages[0];
    const Image& back = a.pages[0];
    auto g = [&](int code, int x, int y) {
      Glyph(im, back, a.pageFont, Sheet::kPage, code, x, y, true);
    };
    g(146, 0, 0);
    for (int i = 1; i <= 30; ++i) g(147, 10 * i, 0);
    g(148, 310, 0);
    // The last side piece starts at y 176 and the bottom row at 184, so the two overlap by 8
    // pixels. The bottom row must be drawn afterwards to win there.
    for (int i = 1; i <= 11; ++i) {
      g(149, 0, 16 * i);
      g(150, 310, 16 * i);
    }
    g(151, 0, 184);
    for (int i = 1; i <= 30; ++i) g(152, 10 * i, 184);
    g(153, 310, 184);
    const std::string text[11] = {"  Rok 2094. Dwa programy,",
                                  "dwa czo" + Str({140}) + "gi i jedno pole",
                                  "walki. Kto napisze lepszy",
                                  "program, ten wygra.",
                                  "  Zadanie: pokona" + Str({138}) + " wroga",
                                  "ZA WSZELK" + Str({128}) + " CEN" + Str({128}) + "! (1-9)",
                                  "",
                                  "",
                                  "",
                                  "",
                                  ""};
    for (int i = 1; i <= 11; ++i)
      for (int j = 1; j <= static_cast<int>(text[i - 1].size()); ++j)
        g(static_cast<unsigned char>(text[i - 1][j - 1]), 10 * j + 10, 16 * i + 8);
    WritePng(dir + "/screen-page.png", im, pal, 2);
  }
  // The main menu with a label shown.
  {
    Image im = a.menu;
    // 'd' takes the place of a space, both between words and as padding. This sheet is indexed
    // from code 48, so a real space (32) would read from x -96.
    std::string label = "PIERWSZYdCZO^Gd;DEMOFOE<";
    while (label.size() < 30) label = "d" + label;
    // Right-aligns the label at x 300. The 24 characters are padded to 30, giving a start of 300 -
    // 180 = 120.
    int x = 300 - 6 * static_cast<int>(label.size());
    for (size_t k = 0; k < label.size(); ++k) {
      int c = static_cast<unsigned char>(label[k]);
      SheetGeometry g = Geometry(Sheet::kMenu);
      for (int r = 0; r < g.h; ++r)
        for (int i = 0; i < 6; ++i) {
          // The menu sheet is read as a single row of 6-pixel glyphs. Zero pixels are skipped, so
          // the menu picture stays visible without a separate background.
          uint8_t v = a.menuFont.Get(6 * (c - 48) + i, r);
          if (v) im.Set(x + 6 * static_cast<int>(k) + i, 15 + r, v);
        }
    }
    WritePng(dir + "/screen-menu.png", im, pal, 2);
  }
  // The program editor: frame, line numbers, text and status line.
  {
    Image im = a.editor;
    const Image& back = a.editor;
    // Places a glyph by cell, not by pixel: the 320 by 200 screen is 32 columns by 20 rows of 10
    // pixels. Later code in this block counts in these cells.
    auto cell = [&](int c, int col, int row) {
      Glyph(im, back, a.interfaceSheet, Sheet::kCells, c, 10 * col, 10 * row, true);
    };
    cell(178, 0, 0);
    for (int i = 1; i <= 30; ++i) cell(179, i, 0);
    cell(183, 31, 0);
    const char* prog[] = {"; CZOLG ZWIADOWCA", "START     RADAR",  "          IFRAD TRAF",
                          "          FORWD 3", "          RIGHT",  "          JMP START",
                          "TRAF      FIRE X",  "          FILO 9", "          JMP START"};
    for (int r = 1; r <= 17; ++r) {
      cell(210, 0, r);
      cell(215, 31, r);
      // Line numbers are padded to three characters to fill columns 1 to 3, and the program text
      // starts at column 5. Only nine sample lines exist, so the check on r keeps prog from being
      // read past its end on rows 10 to 17.
      std::string num = std::to_string(r);
      while (num.size() < 3) num = " " + num;
      for (int i = 0; i < 3; ++i) cell(static_cast<unsigned char>(num[i]), 1 + i, r);
      if (r <= 9)
        for (size_t i = 0; prog[r - 1][i]; ++i)
          cell(static_cast<unsigned char>(prog[r - 1][i]), 5 + static_cast<int>(i), r);
    }
    cell(172, 0, 18);
    for (int i = 1; i <= 24; ++i) cell(173, i, 18);
    const int tail[7] = {174, 175, 175, 175, 175, 176, 177};
    for (int i = 0; i < 7; ++i) cell(tail[i], 25 + i, 18);
    std::string status = " PROG:";
    for (size_t i = 0; i < status.size(); ++i)
      cell(static_cast<unsigned char>(status[i]), static_cast<int>(i), 19);
    std::string name = "ZWIAD";
    for (size_t i = 0; i < name.size(); ++i)
      cell(static_cast<unsigned char>(name[i]), 7 + static_cast<int>(i), 19);
    const int btm[6] = {206, 207, 207, 207, 207, 208};
    for (int i = 0; i < 6; ++i) cell(btm[i], 25 + i, 19);
    std::string f1 = "F1:MENU";
    // These letters are 6 pixels wide and sit off the cell grid, hence the pixel position. They
    // are drawn opaque, so their zero pixels cover the frame cells beneath.
    for (size_t k = 0; k < f1.size(); ++k)
      Glyph(im, back, a.interfaceSheet, Sheet::kSmallEditor, static_cast<unsigned char>(f1[k]),
            259 + 6 * static_cast<int>(k), 187, false);
    im.Set(0, 0, im.Get(0, 0));
    // The cursor bar covers the bottom four pixel rows of the cell at column 9, row 3, and is
    // drawn after the text so that it stays on top.
    FillRect(im, 10 * 9, 10 * 3 + 6, 10, 4, col::kEditorCursor);
    WritePng(dir + "/screen-editor.png", im, pal, 2);

    // The program chooser box over it: entries over the list picture, the selected one over
    // the editor's own picture, arrow buttons with their marks.
    const Image& list = a.editorList;
    // Draws onto the finished editor screen, but zero pixels come from `under`. The box therefore
    // wipes out the program text beneath it instead of mixing with it.
    auto boxCell = [&](int c, int col, int row, const Image& under) {
      Glyph(im, under, a.interfaceSheet, Sheet::kCells, c, 10 * col, 10 * row, true);
    };
    boxCell(178, 10, 2, list);
    for (int i = 11; i <= 20; ++i) boxCell(179, i, 2, list);
    boxCell(183, 21, 2, list);
    const char* names[] = {"BOMBER", "KAMIKAZE", "SNAJPER", "ZWIAD"};
    for (int r = 3; r <= 15; ++r) {
      boxCell(210, 10, r, list);
      boxCell(215, 21, r, list);
      // Four names fill rows 3 to 6 and later rows get an empty string. Each entry is then led by
      // a space and resized to exactly 10, so every interior cell from column 11 to 20 is redrawn.
      // A name over 9 letters would be cut.
      std::string n = r - 3 < 4 ? names[r - 3] : "";
      n = " " + n;
      n.resize(10, ' ');
      // Row 5, the third name, is the selected one.
      const Image& under = r == 5 ? a.editor : list;
      for (int i = 0; i < 10; ++i) boxCell(static_cast<unsigned char>(n[i]), 11 + i, r, under);
    }
    boxCell(172, 10, 16, list);
    for (int i = 11; i <= 20; ++i) boxCell(173, i, 16, list);
    boxCell(177, 21, 16, list);
    // Each button is two cells square, covering columns 9 and 10, so it straddles the left border
    // and must be drawn after it. The one at row 3 covers x 90 to 110 and y 30 to 50, and its mark
    // goes at (96, 36).
    for (int row : {3, 14}) {
      boxCell(152, 9, row, list);
      boxCell(153, 10, row, list);
      boxCell(216, 9, row + 1, list);
      boxCell(217, 10, row + 1, list);
    }
    Glyph(im, list, a.interfaceSheet, Sheet::kSmallEditor, '<', 96, 36, false);
    Glyph(im, list, a.interfaceSheet, Sheet::kSmallEditor, '=', 96, 146, false);
    WritePng(dir + "/screen-editorlist.png", im, pal, 2);
  }
  // The field editor: the tile panel on the left, a stretch of field with the cursor.
  {
    Image im(320, 200, 0);
    const Image blank(320, 200, 0);
    auto cell = [&](int c, int col, int row) {
      Glyph(im, blank, a.interfaceSheet, Sheet::kCells, c, 10 * col, 10 * row, false);
    };
    // Lays codes from column 0 rightwards. The panel rows hold 12 codes, which makes them 120
    // pixels wide and leaves the remaining 200 for ten field tiles.
    auto row = [&](int r, std::initializer_list<int> codes) {
      int col = 0;
      for (int c : codes) cell(c, col++, r);
    };
    auto small = [&](int x, int y, const std::string& s) {
      for (size_t k = 0; k < s.size(); ++k)
        Glyph(im, blank, a.interfaceSheet, Sheet::kSmall, static_cast<unsigned char>(s[k]),
              x + 6 * static_cast<int>(k), y, false);
    };
    row(0, {154, 155, 155, 155, 155, 155, 155, 155, 155, 155, 155, 156});
    for (int k = 0; k < 4; ++k) {
      // Tiles count from 0 but their labels from 1, so the chosen tile 1 is the one labelled "2:".
      // Only the left-hand marker of this block changes, to codes 212 and 214.
      bool on = k == 1;  // tile 1 chosen
      row(4 * k + 1, {186, 204, 205, 157, on ? 212 : 211, 187, 187, 211, 204, 205, 157, 188});
      row(4 * k + 2, {186, 209, 151, 189, on ? 214 : 213, 187, 187, 213, 209, 151, 189, 188});
      row(4 * k + 3, {186, 146, 147, 221, 187, 187, 187, 187, 146, 147, 221, 188});
      row(4 * k + 4, {186, 187, 187, 187, 187, 187, 187, 187, 187, 187, 187, 188});
    }
    row(17, {186, 187, 187, 187, 187, 154, 155, 155, 155, 155, 156, 188});
    row(18, {186, 187, 187, 187, 187, 218, 219, 219, 219, 219, 220, 188});
    row(19, {218, 219, 219, 219, 219, 219, 219, 219, 219, 219, 219, 220});
    // Tiles go on after the cells. Each sits 5 pixels inside a three by three block of cells: the
    // first block starts at (10, 10) and its tile at (15, 15). The right-hand column shows tiles 4
    // to 7.
    for (int k = 0; k < 4; ++k) {
      Blit(im, 15, 40 * k + 15, DrawTerrainTile(k), 0, 0, 20, 20, false);
      Blit(im, 85, 40 * k + 15, DrawTerrainTile(4 + k), 0, 0, 20, 20, false);
    }
    small(7, 37, "1:TRAWA");
    small(7, 77, "2:SKA^A");
    small(7, 117, "3:BECZKA");
    small(7, 157, "4:DRZEWO");
    small(71, 37, "5:GA^[b");
    small(77, 77, "6:WODA");
    small(77, 117, "7:cWIR");
    small(71, 157, "8:PIACH");
    small(59, 175, "F1:MENU");
    small(7, 187, "03:04");
    static const char* const kField[10] = {"GGGGGFFSSS", "GLGGGFFSSS", "GGGWWWGSSS", "GGWWWWGGSM",
                                           "GGWRWWGGSS", "GLGGGGBGGS", "FFFGGGGGGS", "FFOFGGTGSS",
                                           "FFFFGGGGSS", "GGGGGGGGSS"};
    for (int j = 0; j < 10; ++j)
      for (int i = 0; i < 10; ++i) {
        // 'G' has no case of its own and keeps code 0, as would any unlisted letter.
        int code = 0;
        switch (kField[j][i]) {
          case 'L': code = 13; break;
          case 'F': code = 6; break;
          case 'S': code = 7; break;
          case 'W': code = 5; break;
          case 'R': code = 23; break;
          case 'M': code = 29; break;
          case 'B': code = 14; break;
          case 'O': code = 19; break;
          case 'T': code = 30; break;
          default: break;
        }
        Blit(im, 120 + 20 * i, 20 * j, DrawTerrainTile(code), 0, 0, 20, 20, true);
      }
    // The cursor sprite is put at x 180, y 80, which is column 3, row 4 of the field counted from
    // 0 and agrees with the "03:04" shown in the panel.
    Blit(im, 120 + 60, 80, a.battleSprites, 20, 180, 20, 20, true);
    WritePng(dir + "/screen-fieldeditor.png", im, pal, 2);
  }
}

}  // namespace

void WriteReview(const Assets& a, const std::string& dir) {
  // Must come first, since all the writing below, including WriteScreens, puts its pictures in
  // this directory. An existing directory is fine; a real failure throws.
  std::filesystem::create_directories(dir);
  const Palette& pal = GamePalette();
  auto pic = [&](const std::string& name, const Image& im) {
    WritePng(dir + "/" + name + ".png", im, pal, 1);
  };
  auto sheet = [&](const std::string& name, const Image& im, int gw, int gh) {
    WritePng(dir + "/" + name + ".png", im, pal, 3, gw, gh);
  };
  pic("slot01-title", a.title);
  for (int k = 0; k < 4; ++k)
    pic("slot0" + std::to_string(4 + k) + "-banner" + std::to_string(k + 1), a.banners[k]);
  pic("slot08-tankdata", a.tankData);
  pic("slot09-editor", a.editor);
  pic("slot11-editorlist", a.editorList);
  pic("slot13-page1", a.pages[0]);
  pic("slot14-page2", a.pages[1]);
  pic("slot15-menu", a.menu);
  pic("credits", a.credits);
  // The hit map, with its item numbers spread over the palette so the areas can be told apart.
  {
    // Recolours a copy so the stored map keeps its item numbers. Values 1 to 10 move to the
    // entries just after kSky, and everything else becomes 0.
    Image shown = a.menuMap;
    for (uint8_t& v : shown.px) v = v >= 1 && v <= 10 ? static_cast<uint8_t>(col::kSky + v) : 0;
    pic("slot17-menumap", shown);
  }
  sheet("slot00-battlesprites", a.battleSprites, 20, 20);
  {
    // A sample battle view: terrain by cell code, both tanks with their turrets, a shell,
    // an explosion and the cursor, composed the way the battle draws them.
    static const int kField[10][10] = {
        {0, 0, 13, 13, 0, 6, 6, 19, 6, 6},  {0, 11, 0, 13, 0, 0, 6, 6, 20, 6},
        {0, 0, 0, 0, 14, 0, 0, 6, 6, 6},    {5, 5, 5, 0, 0, 12, 0, 0, 27, 0},
        {5, 23, 5, 5, 0, 0, 0, 30, 0, 0},   {5, 5, 24, 5, 0, 0, 0, 0, 7, 7},
        {0, 5, 5, 0, 0, 17, 7, 7, 15, 7},   {0, 0, 0, 0, 7, 7, 7, 16, 7, 18},
        {12, 0, 13, 0, 7, 29, 7, 7, 32, 7}, {0, 0, 0, 0, 0, 7, 7, 7, 7, 7}};
    // Maps a cell code to column and row in the battle sheet, counted in 20-pixel cells. Code 13
    // gives {4, 8}, which is pixel (80, 160). The table ends at code 32, so kField must not hold
    // anything larger.
    static const int kTile[33][2] = {{0, 0},  {0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 5},  {0, 6},
                                     {0, 7},  {0, 8},  {0, 9},  {1, 9},  {2, 8},  {3, 8},  {4, 8},
                                     {5, 8},  {2, 9},  {3, 9},  {4, 9},  {5, 9},  {12, 0}, {12, 1},
                                     {12, 2}, {12, 3}, {12, 4}, {12, 5}, {12, 6}, {12, 7}, {14, 0},
                                     {14, 1}, {14, 2}, {14, 3}, {14, 4}, {14, 5}};
    Image view(200, 200, 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const int* t = kTile[kField[y][x]];
        Blit(view, 20 * x, 20 * y, a.battleSprites, 20 * t[0], 20 * t[1], 20, 20, true);
      }
    // Takes a pixel position in the view but a sheet position in cells. Calls at the same spot
    // stack in order, so a hull comes before its turret, and overlays come last.
    auto sprite = [&](int x, int y, int c, int r) {
      Blit(view, x, y, a.battleSprites, 20 * c, 20 * r, 20, 20, true);
    };
    sprite(40, 40, 1, 3);    // tank 1 east
    sprite(40, 40, 5, 1);    // its turret, turning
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
    // The side panel: its glyph rows, the names with their wins and a trace of each tank.
    Image screen(320, 200, 0);
    Blit(screen, 0, 0, view, 0, 0, 200, 200, false);
    static const char* const kPanel[20] = {
        " !!!!!!!!!!%", "&'(((((((()+", ",-......../1", ",34444444457", "&**********+",
        "&'(((((((()+", ",-......../1", ",-......../1", ",-......../1", ",-......../1",
        ",34444444457", "&'(((((((()+", ",-......../1", ",-......../1", ",-......../1",
        ",-......../1", ",34444444457", "&@ABCDEFGHI+", "&JKLMNOPQRS+", "89999999999="};
    // The panel takes columns 20 to 31, right of the 200-pixel view. Each string must hold 12
    // characters, one per column.
    for (int r = 0; r < 20; ++r)
      for (int k = 0; k < 12; ++k)
        Glyph(screen, screen, a.battleCells, Sheet::kBattleCells,
              static_cast<unsigned char>(kPanel[r][k]), 10 * (20 + k), 10 * r, false);
    // Takes the text by value because it swaps spaces for 'd' before drawing. Letters are 6 pixels
    // apart, so a 14-character line with dx 4 runs from x 221 to 305.
    auto small = [&](int row, int dx, int dy, std::string text) {
      for (char& ch : text)
        if (ch == ' ') ch = 'd';
      for (size_t k = 0; k < text.size(); ++k)
        Glyph(screen, screen, a.battleCells, Sheet::kSmallBattle,
              static_cast<unsigned char>(text[k]), 217 + dx + 6 * static_cast<int>(k),
              10 * row + 7 + dy, false);
    };
    small(1, 4, -2, "1:ZWIAD      2");
    small(2, 4, -2, "2:DEMOFOE    1");
    const char* const trace[2][5] = {
        {"MOV A =5      ", "X:3     Y:7   ", "A:=5    B:0   ", "C:12    D:0   ", "E:0     Z:1   "},
        {"RADAR         ", "X:8     Y:5   ", "A:0     B:100 ", "C:=1    D:4   ", "E:0     Z:0   "}};
    // Tank 1's trace fills panel rows 5 to 9 and tank 2's rows 11 to 15.
    for (int t = 1; t <= 2; ++t)
      for (int j = 0; j < 5; ++j) small(6 * t - 1 + j, 5, -2, trace[t - 1][j]);
    WritePng(dir + "/preview-battle.png", screen, pal, 2);
  }
  {
    // Both tanks with their turrets in all 16 headings on grass, a turret turning on a
    // still hull, the firing steps and the radar sweep: what a turn animates, side by side.
    static const int kHull[2][4][2] = {{{2, 7}, {1, 3}, {1, 7}, {2, 3}},
                                       {{4, 7}, {3, 3}, {3, 7}, {4, 3}}};
    static const int kTurret[4][2] = {{6, 7}, {5, 3}, {5, 7}, {6, 3}};
    // Sprites sit 22 pixels apart with a one-pixel margin around each, so neighbours never touch.
    Image view(16 * 22, 6 * 22, 0);
    Image grass(20, 20, 0);
    Blit(grass, 0, 0, a.battleSprites, 0, 0, 20, 20, false);
    auto put = [&](int col, int row, int c, int r) {
      Blit(view, 22 * col + 1, 22 * row + 1, a.battleSprites, 20 * c, 20 * r, 20, 20, true);
    };
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 16; ++col)
        Blit(view, 22 * col + 1, 22 * row + 1, grass, 0, 0, 20, 20, false);
    for (int t = 0; t < 2; ++t)
      for (int i = 0; i < 16; ++i) {
        // Headings clockwise from north: direction d, then the steps a left turn out of d+1
        // shows, 3 down to 1.
        int d = (i + 3) / 4 % 4, j = (4 - i % 4) % 4;
        put(i, t, kHull[t][d][0], kHull[t][d][1] - j);
        put(i, t, kTurret[d][0], kTurret[d][1] - j);
        // Rows 2 and 3 keep the hull at direction 0 while the turret takes the same steps as in
        // the rows above.
        put(i, 2 + t, kHull[t][0][0], kHull[t][0][1]);
        put(i, 2 + t, kTurret[d][0], kTurret[d][1] - j);
      }
    // Row 4 steps through sheet column 7 over tank 1's hull, with no turret drawn. Row 5 steps
    // through column 15 over tank 2's hull and turret.
    for (int k = 0; k < 10; ++k) {
      put(k, 4, kHull[0][0][0], kHull[0][0][1]);
      put(k, 4, 7, k);
      put(k, 5, kHull[1][1][0], kHull[1][1][1]);
      put(k, 5, kTurret[1][0], kTurret[1][1]);
      put(k, 5, 15, k);
    }
    // Eleven pictures wrap after six: v 0 to 5 go in row 4 and 6 to 10 in row 5, from column 10
    // on. Sheet column 11 supplies the first ten and cell (6, 9) the last.
    for (int v = 0; v < 11; ++v) {
      int col = 10 + v % 6, row = 4 + v / 6;
      if (v < 10)
        put(col, row, 11, v);
      else
        put(col, row, 6, 9);
    }
    WritePng(dir + "/preview-tanks.png", view, pal, 3);
  }
  WritePng(dir + "/preview-blast.png", DrawBlastPreview(a.battleSprites), pal, 3);
  WriteScreens(a, dir);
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
    // creditsFont holds one byte per pixel, 128 to a glyph, row by row, so this needs 32768
    // entries. Glyph 65 starts at offset 8320 and lands in column 1, row 2, at pixel (8, 32).
    for (int c = 0; c < 256; ++c)
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          cf.Set(8 * (c % 32) + x, 16 * (c / 32) + y, a.creditsFont[128 * c + 8 * y + x]);
    sheet("creditsfont", cf, 8, 16);
  }
}

}  // namespace mkdata
