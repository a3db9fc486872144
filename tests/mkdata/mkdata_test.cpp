// The data file builder: the file's layout, its palettes, the glyphs behind every text the
// game draws, the rules the art must keep for the screens, and reproducible output.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/mkdata/art.h"
#include "tools/mkdata/build.h"
#include "tools/mkdata/datafile.h"
#include "tools/mkdata/glyphs.h"
#include "tools/mkdata/music.h"
#include "tools/mkdata/palette.h"

using namespace mkdata;

namespace {

const std::string kFonts = std::string(KORVANTA_SOURCE_DIR) + "/data/fonts";

const Assets& Built() {
  static const Assets a = [] {
    Assets built = BuildAll(kFonts);
    built.modules = BuildMusic(LoadScores(std::string(KORVANTA_SOURCE_DIR) + "/data/music"));
    return built;
  }();
  return a;
}

const std::vector<uint8_t>& File() {
  static const std::vector<uint8_t> f = AssembleDataFile(Built());
  return f;
}

Image Blank(int w, int h, uint8_t v) { return Image(w, h, v); }

// ---- layout ----

TEST(DataFileLayout, EveryResourceLandsAtItsPositionAndSize) {
  // Each resource is filled with its own marker; the file must hold exactly that marker over
  // the resource's span (positions and sizes of the resource map).
  Assets a;
  a.battleSprites = Blank(320, 200, 1);
  a.title = Blank(320, 200, 2);
  a.bigFont = Blank(320, 80, 3);
  a.battleCells = Blank(320, 30, 4);
  for (int k = 0; k < 4; ++k) a.banners[k] = Blank(320, 200, static_cast<uint8_t>(5 + k));
  a.tankData = Blank(320, 200, 9);
  a.editor = Blank(320, 200, 10);
  a.interfaceSheet = Blank(320, 90, 11);
  a.editorList = Blank(320, 200, 12);
  a.pageFont = Blank(320, 80, 13);
  a.pages[0] = Blank(320, 200, 14);
  a.pages[1] = Blank(320, 200, 15);
  a.menu = Blank(320, 200, 16);
  a.menuFont = Blank(320, 14, 17);
  a.menuMap = Blank(320, 200, 18);
  a.cursor = Blank(9, 14, 19);
  a.creditsFont.assign(32768, 20);
  a.credits = Blank(320, 200, 21);
  std::vector<uint8_t> f = AssembleDataFile(a);
  ASSERT_EQ(f.size(), 1638823u);

  struct Span {
    uint32_t pos, size;
    uint8_t marker;
  };
  const Span spans[] = {
      {0x000000, 64000, 1},  {0x00FD00, 64000, 2},  {0x01FA00, 25600, 3},  {0x02F700, 9600, 4},
      {0x03F400, 64000, 5},  {0x04F100, 64000, 6},  {0x05EE00, 64000, 7},  {0x06EB00, 64000, 8},
      {0x07E800, 64000, 9},  {0x08E500, 64000, 10}, {0x09E200, 28800, 11}, {0x0ADF00, 64000, 12},
      {0x0BDC00, 25600, 13}, {0x0CD900, 64000, 14}, {0x0DD600, 64000, 15}, {0x0ED300, 64000, 16},
      {0x0FD000, 4480, 17},  {0x10CD00, 64000, 18}, {0x124AFC, 64000, 21},
  };
  for (const Span& s : spans) {
    SCOPED_TRACE(s.pos);
    EXPECT_EQ(std::count(f.begin() + s.pos, f.begin() + s.pos + s.size, s.marker),
              static_cast<long>(s.size));
    // The byte before and after belongs to something else.
    if (s.pos > 0) {
      EXPECT_NE(f[s.pos - 1], s.marker);
    }
    EXPECT_NE(f[s.pos + s.size], s.marker);
  }
  // The cursor: 14 rows of 18 bytes, pixels in the first 9 of each.
  for (int r = 0; r < 14; ++r)
    for (int c = 0; c < 18; ++c)
      EXPECT_EQ(f[0x11CA00 + 18 * r + c], c < 9 ? 19 : 0) << r << "," << c;
  EXPECT_EQ(std::count(f.begin() + 0x11CAFC, f.begin() + 0x11CAFC + 32768, 20), 32768);
  // The palettes the game reads sit right after their pictures.
  const Palette& pal = GamePalette();
  for (uint32_t pos :
       {0x00FD00u + 64000, 0x02F700u + 64000, 0x03F400u + 64000, 0x07E800u + 64000,
        0x09E200u + 64000, 0x0CD900u + 64000, 0x0ED300u + 64000, 0x124AFCu + 64000}) {
    EXPECT_EQ(f[pos + 3 * 17], pal[17].r) << pos;
    EXPECT_EQ(f[pos + 3 * 255 + 1], pal[255].g) << pos;
  }
}

TEST(DataFileLayout, EachMusicRegionStartsWithItsModule) {
  const std::vector<uint8_t>& f = File();
  for (const MusicPlace& p : MusicPlaces())
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[p.pos + 0x2C]), 4), "SCRM") << p.pos;
}

TEST(DataFileLayout, EveryPaletteComponentIsSixBits) {
  const std::vector<uint8_t>& f = File();
  std::vector<uint32_t> palettes;
  for (int k = 0; k < 18; ++k) palettes.push_back(k * 64768u + 64000);
  palettes.push_back(0x124AFC + 64000);
  for (uint32_t p : palettes)
    for (int i = 0; i < 768; ++i) ASSERT_LE(f[p + i], 63) << "palette at " << p << " byte " << i;
  // The fixed colours the fades force are what the palette says as well.
  const Palette& pal = GamePalette();
  EXPECT_EQ(pal[0].r + pal[0].g + pal[0].b, 0);
  EXPECT_EQ(pal[254].r + pal[254].g + pal[254].b, 0);
  EXPECT_EQ(pal[255].r, 42);
}

// Every ramp the art shades with runs dark to light over all its steps; a ramp that runs
// into its neighbour's entries shows up as a step that turns darker.
TEST(DataFileLayout, ColourRampsBrightenOverAllTheirSteps) {
  struct RampUse {
    const char* name;
    uint8_t first;
    int steps;
  };
  const RampUse ramps[] = {
      {"grey", col::kGrey, 16},   {"grass", col::kGrass, 8}, {"sand", col::kSand, 8},
      {"gravel", col::kGravel, 8}, {"water", col::kWater, 8}, {"leaf", col::kLeaf, 8},
      {"wood", col::kWood, 8},    {"blue", col::kBlue, 8},   {"red", col::kRed, 8},
      {"steel", col::kSteel, 8},  {"fire", col::kFire, 8},   {"smoke", col::kSmoke, 8},
      {"rust", col::kRust, 8},    {"ui", col::kUi, 8},       {"gold", col::kGold, 7},
      {"sky", col::kSky, 16},     {"paper", col::kPaper, 8}, {"hill", col::kHill, 8},
      {"olive", col::kOlive, 8},  {"mud", col::kMud, 8},     {"navy", col::kNavy, 8},
      {"panel", col::kPanel, 8}};
  const Palette& pal = GamePalette();
  auto luma = [&](int i) { return 3 * pal[i].r + 6 * pal[i].g + pal[i].b; };
  for (const RampUse& r : ramps)
    for (int k = 1; k < r.steps; ++k)
      EXPECT_GT(luma(r.first + k), luma(r.first + k - 1)) << r.name << " step " << k;
}

TEST(DataFileBuild, TwoBuildsGiveTheSameBytes) {
  Assets rebuilt = BuildAll(kFonts);
  rebuilt.modules = BuildMusic(LoadScores(std::string(KORVANTA_SOURCE_DIR) + "/data/music"));
  std::vector<uint8_t> again = AssembleDataFile(rebuilt);
  EXPECT_TRUE(again == File());
  // And the file the build wrote is this one.
  std::ifstream in(std::string(KORVANTA_BINARY_DIR) + "/korvanta.dat", std::ios::binary);
  ASSERT_TRUE(in) << "the build writes korvanta.dat";
  std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  EXPECT_TRUE(onDisk == File());
}

// ---- glyphs ----

// The sheet image of a glyph sheet as the game loads it.
Image SheetImage(Sheet s) {
  const std::vector<uint8_t>& f = File();
  auto rows = [&](uint32_t pos, int n) {
    Image im(320, n, 0);
    std::copy(f.begin() + pos, f.begin() + pos + 320 * n, im.px.begin());
    return im;
  };
  switch (s) {
    case Sheet::kSmall:
    case Sheet::kSmallEditor:
    case Sheet::kCells:
      return rows(0x09E200, 90);
    case Sheet::kSmallBattle:
    case Sheet::kBattleCells:
      return rows(0x02F700, 30);
    case Sheet::kMenu:
      return rows(0x0FD000, 14);
    case Sheet::kPage:
      return rows(0x0BDC00, 80);
    case Sheet::kBig:
      return rows(0x01FA00, 80);
    case Sheet::kCredits: {
      Image im(8, 16 * 256, 0);
      std::copy(f.begin() + 0x11CAFC, f.begin() + 0x11CAFC + 32768, im.px.begin());
      return im;
    }
  }
  return {};
}

// Background a glyph is drawn on in its sheet (opaque fonts have a face colour).
uint8_t Background(Sheet s) {
  switch (s) {
    case Sheet::kSmall:
    case Sheet::kSmallBattle:
      return col::kListBg;
    case Sheet::kSmallEditor:
      return static_cast<uint8_t>(col::kPanel + 4);
    default:
      return 0;
  }
}

// Ink bounding box of a glyph; false when it has none.
bool InkBox(Sheet s, int code, int& w, int& h) {
  static std::vector<std::pair<Sheet, Image>> cache;
  const Image* im = nullptr;
  for (auto& [k, v] : cache)
    if (k == s) im = &v;
  if (!im) {
    cache.emplace_back(s, SheetImage(s));
    im = &cache.back().second;
  }
  SheetGeometry g = Geometry(s);
  int ox, oy;
  GlyphOrigin(s, code, ox, oy);
  int x0 = 99, y0 = 99, x1 = -1, y1 = -1;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      uint8_t v = im->Get(ox + x, oy + y);
      if (v == 0 || v == Background(s)) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  w = x1 - x0 + 1;
  h = y1 - y0 + 1;
  return x1 >= 0;
}

// The code a font routine really draws for `c`.
int Drawn(Sheet s, int c) {
  switch (s) {
    case Sheet::kSmall:
    case Sheet::kSmallEditor:
    case Sheet::kSmallBattle:
      return c < 48 || c > 100 ? 100 : c;
    case Sheet::kBig:
      return c < 48 || c > 110 ? 64 : c;
    default:
      return c;
  }
}

// Codes that are blanks on purpose.
bool MeantBlank(Sheet s, int c) {
  switch (s) {
    case Sheet::kSmall:
    case Sheet::kSmallEditor:
    case Sheet::kSmallBattle:
    case Sheet::kMenu:
      return c == 100;
    case Sheet::kBig:
      return c == 64 || c == 93;
    case Sheet::kBattleCells:
      return false;
    default:
      return c == 32;
  }
}

struct Text {
  Sheet sheet;
  std::string codes;
};

std::string B(int code) { return std::string(1, static_cast<char>(code)); }
std::string Codes(std::initializer_list<int> cs) {
  std::string s;
  for (int c : cs) s += static_cast<char>(c);
  return s;
}

std::vector<Text> ScreenTexts() {
  std::vector<Text> t;
  auto add = [&](Sheet s, const std::string& c) { t.push_back({s, c}); };
  // Main menu labels, with a name and the key list.
  for (const char* s : {"EDYTORdPROGRAM`W", "PIERWSZYdCZO^G", "DRUGIdCZO^G", "EDYTORdPOLAdWALKI",
                        "WYB`RdSCENARIUSZA", "POJEDYNEK", "USTAWIENIA", "EDYTORdSCENARIUSZY",
                        "DANEdTECHNICZNEdCZO^G`W", "POWR`TdDOdDOSU", "d;DEMO2FOE<", "F10"})
    add(Sheet::kMenu, s);
  // Small font of the interface sheet: field editor, settings, setup, questions.
  for (const char* s : {"1:TRAWA",
                        "2:SKA^A",
                        "3:BECZKA",
                        "4:DRZEWO",
                        "5:GA^[b",
                        "6:WODA",
                        "7:cWIR",
                        "8:PIACH",
                        "F1:MENU",
                        "ZA MA^O MIEJSCA DO WALKI",
                        "ZNISZCZY\\dSTARYd=T@N>?",
                        "ZAPISA\\dNONAMEd=T@N>?",
                        "F2:ZAPISZ",
                        "F3:OTW`RZ",
                        "F7:NOWY",
                        "F1:NOWY",
                        "SCENARIUSZ",
                        "NAZWA:",
                        "ABC<d",
                        "WYSY^ASZ DO WALKI ABC =T@N>?",
                        "F1:EFEKTY",
                        "   DbWI]KOWE",
                        "F2:WYcSZA JAKOa\\",
                        "EFEKT`W W WALCE",
                        "F3:T^O MUZYCZNE",
                        "   W EDYTORACH",
                        "F4:P^YNNE",
                        "   PRZEJaCIA",
                        "F5:GRAFIKA W",
                        "   SZAROaCIACH",
                        "F6:WSP`^RZ]DNE",
                        "   POCZ[TKOWE",
                        "F7:WPROWADZENIE",
                        "   DO WALKI",
                        "F10:NAST]PNA",
                        "STRONA",
                        "G^OaNOa\\dMUZYKI",
                        "G^OaNOa\\dEFEKT`W",
                        "ILOa\\dATOM`WEK",
                        "ILEdPOJEDYNK`W",
                        "F10:STRONA",
                        "POPRZEDNIA",
                        "dORDER: 1@12dROW:63d",
                        "TORVEX",
                        "KONFIGURACJA",
                        "KARTA SOUND BLASTER",
                        "COVOX NA LPT1",
                        "COVOX NA LPT2",
                        "cADNYCH HA^AS`W",
                        " 100",
                        "07:09"})
    add(Sheet::kSmall, s);
  // The program editor's own small font.
  for (const char* s : {"F1:MENU", "F2:ZAPISZ", "F3:OTW`RZ", "F7:NOWY", "F9:KOMPIL", "<", "="})
    add(Sheet::kSmallEditor, s);
  // The battle's small font: names, scores, the trace with every mnemonic's letters, minus.
  for (const char* s : {"1:DEMOFOE  2", "2:DEMO2    0", "USTAW DEMO", "MOV A =5", "X:=100  Y:37",
                        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"})
    add(Sheet::kSmallBattle, s);
  // Battle panel and prompt glyph strings.
  for (const char* s :
       {" !!!!!!!!!!%", "&'(((((((()+", ",-......../1", ",34444444457", "&**********+",
        "&@ABCDEFGHI+", "&JKLMNOPQRS+", "89999999999=", " !!!!!!!!%", "899999999="})
    add(Sheet::kBattleCells, s);
  // Interface cells: every frame, box, button, arrow and switch of the screens, and the
  // program editor's texts.
  add(Sheet::kCells, Codes({154, 155, 156, 186, 187, 188, 218, 219, 220, 204, 205, 157, 211, 212,
                            213, 214, 209, 151, 189, 146, 147, 221, 160, 161, 192, 193, 162, 163,
                            194, 195, 164, 165, 196, 197, 166, 167, 198, 199, 152, 153, 216, 217,
                            172, 173, 174, 175, 176, 177, 178, 179, 183, 206, 207, 208, 210, 215}));
  add(Sheet::kCells, " PROG:");
  add(Sheet::kCells, "Zniszczy" + B(138) + " stary (T/N)?");
  add(Sheet::kCells, "Zapisa" + B(138) + " NONAME (T/N)?");
  add(Sheet::kCells, "Kompilacja pomy" + B(143) + "lna.");
  for (const char* s :
       {"Nieznany rozkaz w linii 12.", "Brak parametru", "Wymagany rozkaz", "Nieznana etykieta",
        "y parametr", "MOV A,5 ; $1F +-*/<>=[]{}|~!@#%^&()_'\"`"})
    add(Sheet::kCells, s);
  add(Sheet::kCells, "Z" + B(140));
  std::string all;
  for (int c = 32; c <= 125; ++c) all += static_cast<char>(c);
  add(Sheet::kCells, all);
  // Big font: the banners' frame and lines.
  for (const char* s :
       {"ijjjjjjjjjjjjjjk", "\\]]]]]]]]]]]]]]^", "lmmmmmmmmmmmmmmn", "PRZECIWKO", "POKONAc",
        "PRZEGRAc Z", "WALKA", "ZOSTAcA", "PRZERWANA", "ZREMISOWAc Z", "12:10", "DEMO2FOE"})
    add(Sheet::kBig, s);
  // Page font: the frame, the scenario editor's labels, the Polish letters of Alt keys.
  add(Sheet::kPage, Codes({146, 147, 148, 149, 150, 151, 152, 153}));
  add(Sheet::kPage, "Program czo" + B(140) + "gu: ");
  add(Sheet::kPage, "Pole walki: ");
  add(Sheet::kPage, "Tytu" + B(140) + " scenariusza: ");
  add(Sheet::kPage, "_ ");
  std::string polish;
  for (int c = 128; c <= 145; ++c) polish += static_cast<char>(c);
  add(Sheet::kPage, polish);
  std::string page;
  for (int c = 32; c <= 126; ++c) page += static_cast<char>(c);
  add(Sheet::kPage, page);
  // Credits font.
  for (const char* s :
       {"*** KORVANTA ***", "PROJEKT I PROGRAM", "GRAFIKA", "MUZYKA", "ANIMACJE",
        "INTERFEJS I FONTY", "PRZEWODNIK GRACZA", "i", "z firmy", "muzyka zrobiona na"})
    add(Sheet::kCredits, s);
  add(Sheet::kCredits, polish);
  return t;
}

TEST(Glyphs, EveryScreenTextFindsAGlyphOfItsFont) {
  for (const Text& text : ScreenTexts()) {
    SCOPED_TRACE(text.codes);
    SheetGeometry g = Geometry(text.sheet);
    for (unsigned char raw : text.codes) {
      int c = Drawn(text.sheet, raw);
      ASSERT_GE(c, g.firstCode);
      ASSERT_LE(c, g.lastCode);
      const GlyphUse* use = FindGlyph(text.sheet, c);
      ASSERT_NE(use, nullptr) << "code " << c << " has no entry in the glyph table";
      int w, h;
      bool ink = InkBox(text.sheet, c, w, h);
      if (MeantBlank(text.sheet, c)) {
        EXPECT_FALSE(ink) << "code " << c << " should be blank";
        continue;
      }
      EXPECT_NE(use->purpose, "blank") << "code " << c;
      ASSERT_TRUE(ink) << "code " << c << " (" << use->purpose << ") is empty";
      // Letters and digits stand at least an x-height tall; marks may be small, never a speck.
      bool letter = std::isalnum(raw) || (c >= 91 && c <= 99 && g.w == 6) || (c >= 128 && c <= 145);
      if (letter && text.sheet != Sheet::kCells) {
        EXPECT_GE(h * 8, g.h * 3) << "code " << c << " is too short for its font";
        EXPECT_GE(w, 3) << "code " << c << " is too narrow";
      }
      EXPECT_GE(w * h, 2) << "code " << c;
    }
  }
}

TEST(Glyphs, TheTableCoversEverySheetAndAgreesWithTheShapes) {
  for (Sheet s : {Sheet::kSmall, Sheet::kSmallEditor, Sheet::kSmallBattle, Sheet::kMenu,
                  Sheet::kCells, Sheet::kBattleCells, Sheet::kPage, Sheet::kBig, Sheet::kCredits}) {
    SheetGeometry g = Geometry(s);
    std::set<int> seen;
    for (const GlyphUse& use : GlyphTable()) {
      if (use.sheet != s) continue;
      EXPECT_TRUE(seen.insert(use.code).second) << "code " << use.code << " twice";
      EXPECT_FALSE(use.purpose.empty());
      int w, h;
      bool ink = InkBox(s, use.code, w, h);
      bool blank = use.purpose.rfind("blank", 0) == 0;
      EXPECT_EQ(ink, !blank) << "code " << use.code << ": " << use.purpose;
    }
    EXPECT_EQ(static_cast<int>(seen.size()), g.lastCode - g.firstCode + 1);
  }
}

TEST(Glyphs, PolishLettersCarryTheirMarks) {
  // Each Polish capital differs from its base letter, in every font that has both.
  const std::pair<int, int> small[] = {{91, 'A'}, {92, 'C'}, {93, 'E'}, {94, 'L'}, {95, 'N'},
                                       {96, 'O'}, {97, 'S'}, {98, 'Z'}, {99, 'Z'}};
  const Image sheet = SheetImage(Sheet::kSmall);
  for (auto [pl, base] : small) {
    bool differs = false;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 6; ++x)
        differs = differs || sheet.Get(6 * (pl - 48) + x, y) != sheet.Get(6 * (base - 48) + x, y);
    EXPECT_TRUE(differs) << pl;
  }
  // Ź and Ż are told apart.
  bool differs = false;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 6; ++x)
      differs = differs || sheet.Get(6 * 50 + x, y) != sheet.Get(6 * 51 + x, y);
  EXPECT_TRUE(differs);
}

TEST(Glyphs, AccentsStandClearAndOgonkiHangFromTheLetter) {
  // In every font a marked capital is as tall as its plain letter, with the mark over it
  // parted from the letter by an empty row; an ogonek joins the letter's foot and reaches
  // below the plain letter. The interface's compact small font and the program text cells
  // have a single row over their capitals: there the mark fills that row, on the letter.
  for (Sheet sheet : {Sheet::kSmall, Sheet::kSmallBattle, Sheet::kMenu, Sheet::kCells,
                      Sheet::kPage, Sheet::kBig, Sheet::kCredits}) {
    const bool oneRowAbove = sheet == Sheet::kSmall || sheet == Sheet::kCells;
    const Image im = SheetImage(sheet);
    const SheetGeometry g = Geometry(sheet);
    auto inkRows = [&](const std::string& shape) {
      int code = -1;
      for (const GlyphUse& u : GlyphTable())
        if (u.sheet == sheet && u.shape == shape) code = u.code;
      EXPECT_GE(code, 0) << shape;
      int ox, oy;
      GlyphOrigin(sheet, std::max(code, 0), ox, oy);
      // Ink is what differs from the glyph's empty corner, leaving out shadows and edges.
      const uint8_t empty = im.Get(ox, oy);
      std::vector<bool> rows(g.h, false);
      for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
          const uint8_t v = im.Get(ox + x, oy + y);
          if (v != empty && v != col::kInkShadow && v != col::kPaper + 7) rows[y] = true;
        }
      return rows;
    };
    auto runs = [](const std::vector<bool>& rows) {
      std::vector<std::pair<int, int>> r;
      for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        if (rows[y] && (y == 0 || !rows[y - 1]))
          r.push_back({y, y});
        else if (rows[y])
          r.back().second = y;
      return r;
    };
    for (auto [letter, plain] : {std::pair{"Ć", "C"}, std::pair{"Ń", "N"}, std::pair{"Ó", "O"},
                                 std::pair{"Ś", "S"}, std::pair{"Ź", "Z"}, std::pair{"Ż", "Z"}}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(sheet)) + " " + letter);
      const auto r = runs(inkRows(letter));
      const auto p = runs(inkRows(plain));
      ASSERT_EQ(p.size(), 1u);
      if (oneRowAbove) {
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].first, p[0].first - 1) << "the mark in the row above";
        EXPECT_EQ(r[0].second, p[0].second);
      } else {
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1], p[0]) << "the letter at its full height";
        EXPECT_LT(r[0].second, r[1].first - 1) << "an empty row under the mark";
      }
    }
    for (auto [letter, plain] : {std::pair{"Ą", "A"}, std::pair{"Ę", "E"}}) {
      const auto r = runs(inkRows(letter));
      const auto p = runs(inkRows(plain));
      ASSERT_EQ(r.size(), 1u) << static_cast<int>(sheet) << " " << letter;
      ASSERT_FALSE(p.empty());
      EXPECT_GT(r[0].second, p.back().second) << static_cast<int>(sheet) << " " << letter;
    }
  }
}

TEST(Glyphs, MalformedFontFilesAreRefusedWithTheirLine) {
  const std::pair<const char*, const char*> bad[] = {
      {": A\n#\n", "before the size line"},      {"size 2 2\n: A\n##\n", "short"},
      {"size 2 2\n: A\n##\n#\n", "wrong width"}, {"size 2 1\n: A\n##\n##\n", "too tall"},
      {"size 2 1\n: A\n##\n: A\n##\n", "twice"}, {"size 0 4\n", "bad size"},
      {"size 1 1\n#\n", "outside a glyph"},
  };
  for (auto [text, why] : bad) {
    try {
      ParseShapes(text, "f.txt");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("f.txt:"), std::string::npos) << e.what();
    }
  }
  ShapeSet ok = ParseShapes("# header\nsize 2 2\n: #\n#.\n.#\n:  \n..\n..\n", "f.txt");
  ASSERT_EQ(ok.size(), 2u);
  EXPECT_TRUE(ok.at("#").On(0, 0));
  EXPECT_FALSE(ok.at(" ").On(0, 0));
}

// ---- rules the screens rely on ----

TEST(ScreenArt, TerrainTilesUseNoColourZero) {
  // The battle and the field editor draw tiles skipping colour 0.
  for (int code = 0; code <= 32; ++code) {
    if (code == 10) continue;
    Image t = DrawTerrainTile(code);
    EXPECT_EQ(std::count(t.px.begin(), t.px.end(), 0), 0) << "code " << code;
  }
}

// A field of one ground is its tile repeated: a tile whose outer ring is lighter or darker
// than the rest draws the 20-pixel grid over the field. An
// obstacle stands on the same ground as the plain cell beside it: away from the object its
// picture is the plain tile's, at most darkened within the same ramp by its shadow.
TEST(ScreenArt, GroundTilesDrawNoGridAndObstaclesKeepTheirGround) {
  const Palette& pal = GamePalette();
  auto luma = [&](uint8_t v) { return 0.3 * pal[v].r + 0.59 * pal[v].g + 0.11 * pal[v].b; };
  auto rampOf = [](uint8_t v) {
    for (uint8_t r : {col::kGrass, col::kSand, col::kGravel, col::kWater, col::kMud})
      if (v >= r && v < r + 8) return static_cast<int>(r);
    return -1;
  };
  struct Ground {
    const char* name;
    int plain, firstObstacle;  // rock, barrel, tree, branch follow
  };
  const Ground grounds[] = {{"grass", 0, 11}, {"sand", 7, 15}, {"gravel", 6, 19}, {"water", 5, 23}};
  for (const Ground& g : grounds) {
    const Image t = DrawTerrainTile(g.plain);
    double all = 0, ring = 0;
    int ringCount = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const double l = luma(t.Get(x, y));
        all += l / 400;
        if (x == 0 || y == 0 || x == 19 || y == 19) ring += l, ++ringCount;
      }
    EXPECT_NEAR(ring / ringCount, all, 1.0) << g.name << ": the outer ring";
    for (int code : {g.firstObstacle, g.firstObstacle + 1, g.firstObstacle + 2, g.firstObstacle + 3}) {
      const Image o = DrawTerrainTile(code);
      int same = 0;
      for (int i = 0; i < 400; ++i) {
        const uint8_t v = o.px[i], p = t.px[i];
        if (v == p) ++same;
        if (rampOf(v) < 0) continue;  // the object
        EXPECT_EQ(rampOf(v), rampOf(p)) << "code " << code << " pixel " << i;
        if (g.plain != 5) {  // in water the ripples round the object are lighter
          EXPECT_LE(v, p) << "code " << code << " pixel " << i;
        }
      }
      EXPECT_GT(same, 100) << "code " << code;
    }
  }
}

TEST(ScreenArt, TankPicturesTurnThroughSixteenDistinctHeadings) {
  const Image& s = Built().battleSprites;
  auto cell = [&](int c, int r) {
    std::vector<uint8_t> v;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) v.push_back(s.Get(20 * c + x, 20 * r + y));
    return v;
  };
  for (int first : {1, 3, 5}) {
    std::set<std::vector<uint8_t>> pictures;
    for (int c = first; c <= first + 1; ++c)
      for (int r = 0; r < 8; ++r) {
        std::vector<uint8_t> v = cell(c, r);
        EXPECT_GT(std::count_if(v.begin(), v.end(), [](uint8_t p) { return p != 0; }), 20)
            << c << "," << r;
        pictures.insert(v);
      }
    EXPECT_EQ(pictures.size(), 16u) << "column " << first;
  }
  // The two liveries differ in every heading.
  for (int r = 0; r < 8; ++r) {
    EXPECT_NE(cell(1, r), cell(3, r));
    EXPECT_NE(cell(2, r), cell(4, r));
  }
}

TEST(ScreenArt, TankPicturesLeaveNothingBehindAndEndTheirShotAtRest) {
  const Image& s = Built().battleSprites;
  auto cell = [&](int c, int r) {
    std::vector<uint8_t> v;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) v.push_back(s.Get(20 * c + x, 20 * r + y));
    return v;
  };
  // A moving or bumping tank is redrawn only over its own 20 x 20 region, so a pixel in the
  // outer ring of a resting hull or turret (tanks turn on the spot) or of the camouflage
  // would stay on the next cell.
  std::vector<std::pair<int, int>> moving{{1, 8}};
  for (int c = 1; c <= 6; ++c)
    for (int r : {3, 7}) moving.emplace_back(c, r);
  for (auto [c, r] : moving) {
    const std::vector<uint8_t> v = cell(c, r);
    for (int i = 0; i < 20; ++i)
      for (int k : {i, 380 + i, 20 * i, 20 * i + 19}) ASSERT_EQ(v[k], 0) << c << "," << r;
  }
  // The last firing picture of each direction is the resting turret, so the gun does not
  // jump when the shot ends; the first has recoiled.
  const int rest[4][2] = {{6, 7}, {5, 3}, {5, 7}, {6, 3}};
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(cell(7 + d, 9), cell(rest[d][0], rest[d][1])) << d;
    EXPECT_NE(cell(7 + d, 0), cell(rest[d][0], rest[d][1])) << d;
  }
}

TEST(ScreenArt, MenuMapHoldsItemNumbersAndTheLabelLineIsCalm) {
  const Image& map = Built().menuMap;
  std::set<int> values(map.px.begin(), map.px.end());
  for (int v : values) EXPECT_LE(v, 10);
  for (int v = 1; v <= 10; ++v) EXPECT_TRUE(values.count(v)) << v;
  // The label line: no item under it, and a plain field for the text.
  std::set<int> colours;
  for (int y = 15; y <= 28; ++y)
    for (int x = 120; x <= 299; ++x) {
      EXPECT_EQ(map.Get(x, y), 0);
      colours.insert(Built().menu.Get(x, y));
    }
  EXPECT_LE(colours.size(), 2u);
}

TEST(Glyphs, InterfaceSmallLettersStayWholeUnderASecondLabelLine) {
  // Two-line labels of the settings stand 8 pixels apart: the second line's rows 0 and 1
  // cover the first line's rows 8 and 9. Letters and digits end above them; only the ogonki
  // of Ą and Ę reach row 8, and nothing row 9.
  const Image sheet = SheetImage(Sheet::kSmall);
  const uint8_t face = sheet.Get(6 * (100 - 48), 5);
  for (int code = 48; code <= 99; ++code) {
    if (code >= 58 && code <= 64) continue;  // marks, not letters
    for (int row : {8, 9}) {
      bool ink = false;
      for (int x = 0; x < 6; ++x) ink = ink || sheet.Get(6 * (code - 48) + x, row) != face;
      EXPECT_EQ(ink, row == 8 && (code == 91 || code == 93)) << "code " << code << " row " << row;
    }
  }
}

TEST(ScreenArt, TextAreasStayCalm) {
  auto colours = [](const Image& im, int x0, int y0, int x1, int y1) {
    std::set<int> c;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) c.insert(im.Get(x, y));
    return c.size();
  };
  for (int k = 0; k < 4; ++k) EXPECT_LE(colours(Built().banners[k], 20, 55, 299, 145), 4u) << k + 1;
  for (int k = 0; k < 2; ++k) EXPECT_LE(colours(Built().pages[k], 20, 16, 299, 180), 5u) << k + 1;
  EXPECT_LE(colours(Built().editor, 50, 10, 309, 179), 3u);
}

TEST(ScreenArt, ColourRolesHold) {
  const Assets& a = Built();
  // The credits scene fades in: only colours 0..159. Its text shows at once: 160 and up.
  for (uint8_t v : a.credits.px) ASSERT_LT(v, 160);
  for (uint8_t v : a.creditsFont) ASSERT_TRUE(v == 0 || v >= 160) << int(v);
  // The cursor is drawn in colours that are the same on every screen: white in a black
  // outline that closes round it (no face pixel touches a transparent one).
  for (uint8_t v : a.cursor.px) EXPECT_TRUE(v == 0 || v == 254 || v == col::kInkWhite);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 9; ++x) {
      if (a.cursor.Get(x, y) != col::kInkWhite) continue;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        EXPECT_NE(a.cursor.Get(x + dx, y + dy), 0) << x << "," << y;
    }
  // List rows and panel faces are colour 235 where marks and highlights must show.
  EXPECT_EQ(a.interfaceSheet.Get(10 * (187 % 32) + 5, 10 * (187 / 32) + 5), col::kListBg);
  EXPECT_EQ(a.interfaceSheet.Get(10 * (151 % 32) + 5, 10 * (151 / 32) + 5), col::kListBg);
  EXPECT_EQ(a.interfaceSheet.Get(6 * (65 - 48) + 5, 5), col::kListBg);  // beside the small A
}

// The program editor's chooser box and the panels' lists are drawn by different rules (the
// box from the editor's two pictures under the editor's palette, the panels from the
// interface sheet under its own palette, the mark a colour swap), so nothing but the art
// keeps them alike: the same face, the same mark, the same ink and the same edges.
TEST(ScreenArt, ChooserBoxAndPanelListsLookAlike) {
  const Assets& a = Built();
  const std::vector<uint8_t>& f = File();
  constexpr uint32_t kEditorPalette = 0x08E500 + 64000, kInterfacePalette = 0x09E200 + 64000;
  auto rgb = [&](uint32_t palette, uint8_t c) {
    return std::array<uint8_t, 3>{f[palette + 3 * c], f[palette + 3 * c + 1],
                                  f[palette + 3 * c + 2]};
  };
  auto editorRgb = [&](uint8_t c) { return rgb(kEditorPalette, c); };
  auto panelRgb = [&](uint8_t c) { return rgb(kInterfacePalette, c); };
  const Image& sheet = a.interfaceSheet;
  auto cellPixel = [&](int code, int x, int y) {
    return sheet.Get(10 * (code % 32) + x, 10 * (code / 32) + y);
  };
  // The box's entries (cells 11..20, rows 3..15) lie on the list picture and the marked one
  // on the editor's picture: face and mark as the panels' rows show them (235, 233 after the
  // swap). The editor's row line in each cell's last pixel row is left out: the panels' mark
  // is a band of 8 rows.
  for (int y = 30; y < 160; ++y)
    for (int x = 110; x < 210; ++x) {
      ASSERT_EQ(editorRgb(a.editorList.Get(x, y)), panelRgb(col::kListBg)) << x << "," << y;
      if (y % 10 != 9) {
        ASSERT_EQ(editorRgb(a.editor.Get(x, y)), panelRgb(col::kMark)) << x << "," << y;
      }
    }
  // The same ink: the first inked pixel of an A in the box's letters and in the small font.
  auto firstInk = [&](int x0, int y0, int w, int h, uint8_t background) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (sheet.Get(x, y) != background) return sheet.Get(x, y);
    return background;
  };
  EXPECT_EQ(editorRgb(firstInk(10 * ('A' % 32), 10 * ('A' / 32), 10, 10, 0)),
            panelRgb(firstInk(6 * ('A' - 48), 0, 6, 10, col::kListBg)));
  // The same sunken edge round the list, outside in, on its left and its right side: the
  // box's from the list picture, the panels' from the sunken box's side pieces.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(editorRgb(a.editorList.Get(106 + i, 100)), panelRgb(cellPixel(209, 2 + i, 5))) << i;
    EXPECT_EQ(editorRgb(a.editorList.Get(213 - i, 100)), panelRgb(cellPixel(189, 7 - i, 5))) << i;
  }
  // The same raised frame: the box's strip (the editor frame's pieces) and the panel's
  // pieces, outside in, on each side.
  struct Side {
    int box, panel;
    int x, y, dx, dy;  // first pixel from the outside, and the step inward
  };
  const Side sides[] = {{179, 155, 5, 0, 0, 1},
                        {173, 219, 5, 9, 0, -1},
                        {210, 186, 0, 5, 1, 0},
                        {215, 188, 9, 5, -1, 0}};
  for (const Side& s : sides)
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(editorRgb(cellPixel(s.box, s.x + s.dx * i, s.y + s.dy * i)),
                panelRgb(cellPixel(s.panel, s.x + s.dx * i, s.y + s.dy * i)))
          << s.box << " step " << i;
}

}  // namespace
