// The field editor on a headless machine: input fed one step at a time, each taken before
// the next, against a data file whose tile and glyph sheets tell every picture apart.
#include "editors/field_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/data_file.h"
#include "field/field_rules.h"
#include "pc/machine.h"
#include "settings/config.h"
#include "sys/input.h"
#include "sys/mouse.h"
#include "sys/music.h"
#include "tests/common/halt_code.h"
#include "tests/screen/machine_fixture.h"

namespace {

using testing_common::HaltCode;

constexpr int W = 320;

// Tile sheet: tile (c, r) is 20 x 20 pixels of colour 1 + (16 r + c + 3 y + x) mod 250, with a
// hole of colour 0 at its pixel (10, 10). Interface sheet: pixel (x, y) is 1 + (x + 7 y) mod 251.
uint8_t TilePixel(int c, int r, int x, int y) {
  if (x == 10 && y == 10) return 0;
  return uint8_t(1 + (16 * r + c + 3 * y + x) % 250);
}
uint8_t SheetPixel(int x, int y) { return uint8_t(1 + (x + 7 * y) % 251); }
constexpr uint8_t kUnderColour = 0x55;  // what video memory holds before the editor draws

std::vector<uint8_t> EditorDataFile() {
  std::vector<uint8_t> data = testing_screen::MakeDataFile();
  uint8_t* tiles = data.data() + SlotPosition(kSpriteSlot);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < W; ++x) tiles[y * W + x] = TilePixel(x / 20, y / 20, x % 20, y % 20);
  }
  uint8_t* sheet = data.data() + SlotPosition(kInterfaceSlot);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < W; ++x) sheet[y * W + x] = SheetPixel(x, y);
  }
  return data;
}

// --- the screen as the layout describes it, composed here on its own ---

struct Picture {
  std::vector<uint8_t> px = std::vector<uint8_t>(64000, kUnderColour);
  void Cell(int column, int row, int code) {
    for (int r = 0; r < 10; ++r)
      for (int k = 0; k < 10; ++k)
        px[(10 * row + r) * W + 10 * column + k] =
            SheetPixel(10 * (code % 32) + k, 10 * (code / 32) + r);
  }
  void Cells(int row, std::vector<int> codes, int column = 0) {
    for (int c : codes) Cell(column++, row, c);
  }
  void Small(int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      int c = uint8_t(text[i]);
      if (c < 48 || c > 100) c = 100;
      for (int r = 0; r < 10; ++r)
        for (int k = 0; k < 6; ++k)
          px[(y + r) * W + x + 6 * int(i) + k] = SheetPixel(6 * (c - 48) + k, r);
    }
  }
  void Tile(int x, int y, CellTile t, bool skipZero) {
    for (int r = 0; r < 20; ++r)
      for (int k = 0; k < 20; ++k) {
        const uint8_t v = TilePixel(t.column, t.row, k, r);
        if (v || !skipZero) px[(y + r) * W + x + k] = v;
      }
  }
  void Dark(int x, int y) {
    for (int r = 0; r < 20; ++r)
      for (int k = 0; k < 20; ++k) px[(y + r) * W + x + k] = 0;
  }
};

std::vector<int> Repeat(int first, int middle, int n, int last) {
  std::vector<int> v{first};
  v.insert(v.end(), n, middle);
  v.push_back(last);
  return v;
}

void ComposePanel(Picture& p, int selected) {
  p.Cells(0, Repeat(154, 155, 10, 156));
  for (int k = 0; k < 4; ++k) {
    const bool on = selected % 4 == k;
    p.Cells(4 * k + 1, {186, 204, 205, 157, on && selected < 4 ? 212 : 211, 187, 187,
                        on && selected >= 4 ? 212 : 211, 204, 205, 157, 188});
    p.Cells(4 * k + 2, {186, 209, 151, 189, on && selected < 4 ? 214 : 213, 187, 187,
                        on && selected >= 4 ? 214 : 213, 209, 151, 189, 188});
    p.Cells(4 * k + 3, {186, 146, 147, 221, 187, 187, 187, 187, 146, 147, 221, 188});
    p.Cells(4 * k + 4, Repeat(186, 187, 10, 188));
  }
  p.Cells(17, {186, 187, 187, 187, 187, 154, 155, 155, 155, 155, 156, 188});
  p.Cells(18, {186, 187, 187, 187, 187, 218, 219, 219, 219, 219, 220, 188});
  p.Cells(19, Repeat(218, 219, 10, 220));
  for (int k = 0; k < 4; ++k) {
    p.Tile(15, 40 * k + 15, CellTiles[k], false);
    p.Tile(85, 40 * k + 15, CellTiles[4 + k], false);
  }
  p.Small(7, 37, "1:TRAWA");
  p.Small(7, 77, "2:SKA^A");
  p.Small(7, 117, "3:BECZKA");
  p.Small(7, 157, "4:DRZEWO");
  p.Small(71, 37, "5:GA^[b");
  p.Small(77, 77, "6:WODA");
  p.Small(77, 117, "7:cWIR");
  p.Small(71, 157, "8:PIACH");
  p.Small(59, 175, "F1:MENU");
}

void ComposeView(Picture& p, const FieldGrid& grid, int lastIndex, int sx, int sy) {
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) {
      if (sx + i > lastIndex || sy + j > lastIndex) {
        p.Dark(120 + 20 * i, 20 * j);
      } else {
        // Codes without a picture (a damaged file) show grass.
        const CellCode code = grid.cell[sx + i][sy + j];
        p.Tile(120 + 20 * i, 20 * j, CellTiles[code < kCellCodeCount ? code : 0], true);
      }
    }
}

// The message box over the view.
void ComposeBox(Picture& p, const std::string& text) {
  p.Cells(9, Repeat(154, 155, 16, 156), 13);
  p.Cells(10, Repeat(218, 219, 16, 220), 13);
  p.Small(218 - 3 * int(text.size()), 95, text);
}

// The whole editing screen, as it waits for input, drawn over `p`: the view skips colour 0,
// so a tile's holes keep whatever was there before.
Picture EditingScreen(const FieldEditorState& e, int lastIndex, Picture p = {}) {
  ComposePanel(p, e.selectedTile);
  char xy[8];
  std::snprintf(xy, sizeof xy, "%02d:%02d", e.scrollX + e.cursorX, e.scrollY + e.cursorY);
  p.Small(7, 187, xy);
  ComposeView(p, e.grid, lastIndex, e.scrollX, e.scrollY);
  p.Tile(120 + 20 * e.cursorX, 20 * e.cursorY, CellTiles[kCellCursor], true);
  return p;
}

// --- input, one step at a time ---

constexpr uint8_t kEnter = 13, kEsc = 27;
enum Scan : uint8_t {
  F1 = 59,
  F2 = 60,
  F3 = 61,
  F7 = 65,
  Home = 71,
  Up = 72,
  PgUp = 73,
  Left = 75,
  Right = 77,
  End = 79,
  Down = 80,
  PgDn = 81,
  CtrlEnd = 117,
  CtrlPgDn = 118,
  CtrlHome = 119,
  CtrlPgUp = 132,
};

struct Step {
  uint8_t character = 0, scan = 0;
  uint16_t button = 0;  // a click at (x, y)
  int x = 0, y = 0;
  std::function<void()> check;  // run once every earlier step has been taken
};
Step Key(char c) { return {uint8_t(c), 0x10}; }  // the scan code does not matter to the editor
Step Ext(uint8_t scan) { return {0, scan}; }
Step Click(int x, int y, uint16_t button = 1) { return {0, 0, button, x, y}; }
std::vector<Step> Repeated(const Step& s, int n) { return std::vector<Step>(size_t(n), s); }
Step Check(std::function<void()> f) {
  Step s;
  s.check = std::move(f);
  return s;
}

class FieldEditorTest : public testing_screen::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    static const std::vector<uint8_t> data = EditorDataFile();
    testing_screen::WriteFile(dir_ / "korvanta.dat", data);
    config.smoothFades = 0;
    host_.capSeconds = 3000;
    std::fill_n(Vram(), 64000, kUnderColour);
  }

  void Add(std::vector<Step> steps) { steps_.insert(steps_.end(), steps.begin(), steps.end()); }
  void Add(Step s) { steps_.push_back(std::move(s)); }
  // Drops what the editor did not take (it left before the last steps came).
  void ClearSteps() {
    steps_.clear();
    holding_ = false;
    M().SetButtons(0);
    DiscardKeys();
  }

  // Runs the editor with the steps fed to it; false when it did not come back once they were
  // all taken.
  bool Edit() {
    Feed();
    try {
      RunFieldEditor(true, false, false);
    } catch (const testing_common::EmulatedTimeCap&) {
      return false;
    }
    return steps_.empty();
  }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    testing_screen::WriteFile(dir_ / name, bytes);
  }
  std::vector<uint8_t> Get(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(const std::string& name) { return std::filesystem::exists(dir_ / name); }

  // The screen without the mouse cursor on it, against a composed picture.
  void ExpectScreen(const Picture& want, const char* what) {
    const bool shown = mouseState.cursorShown;
    if (shown) HideCursor();
    int wrong = 0, first = -1;
    for (int i = 0; i < 64000; ++i) {
      if (Vram()[i] != want.px[i]) {
        if (first < 0) first = i;
        ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << what << ": first at x " << first % W << ", y " << first / W;
    if (shown) ShowCursor();
  }

 protected:
  void Feed() {
    host_.At(Now() + 0.05, [this](pc::Machine& m) { FeedOne(m); });
  }

 private:
  void FeedOne(pc::Machine& m) {
    const bool keyWaiting = m.Peek16(0x40, pc::kKbdHead) != m.Peek16(0x40, pc::kKbdTail);
    if (holding_) {
      m.SetButtons(0);
      holding_ = false;
    } else if (!keyWaiting && !mouseState.mouseButtons && !steps_.empty()) {
      Step s = std::move(steps_.front());
      steps_.pop_front();
      if (s.check) {
        s.check();
      } else if (s.button) {
        m.SetPointer(s.x, s.y);
        m.SetButtons(s.button);
        holding_ = true;
      } else {
        m.PushKeystroke(s.character, s.scan);
      }
    }
    if (!steps_.empty() || holding_) Feed();
  }

  std::deque<Step> steps_;
  bool holding_ = false;
};

std::vector<uint8_t> Cells(const FieldGrid& g, int side) { return EncodeFieldFile(g, side); }

// --- the editor ---

TEST_F(FieldEditorTest, StartsOnANewGrassFieldOfTheCurrentSizeAndLeavesWithItsName) {
  config.fieldLastIndex = 14;
  Add(Check([this] {
    EXPECT_EQ(fieldEditor.name, "NONAME");
    EXPECT_EQ(fieldEditor.selectedTile, 1);
    EXPECT_EQ(fieldEditor.cursorX, 4);
    EXPECT_EQ(fieldEditor.cursorY, 4);
    EXPECT_FALSE(fieldEditor.modified);
    ExpectScreen(EditingScreen(fieldEditor, 14), "new field");
  }));
  Add(Key(kEsc));  // nothing placed: no question
  ASSERT_TRUE(Edit());
  EXPECT_EQ(NameText(config.fieldName), "NONAME");
  EXPECT_EQ(config.fieldLastIndex, 14);
  for (int x = 0; x < kFieldMaxSide; ++x)
    for (int y = 0; y < kFieldMaxSide; ++y) ASSERT_EQ(fieldEditor.grid.cell[x][y], kCellGrass);
  EXPECT_TRUE(std::all_of(M().Dac(), M().Dac() + 768, [](uint8_t v) { return v == 0; }))
      << "faded out";
}

TEST_F(FieldEditorTest, OpensTheConfiguredFieldWhichSetsTheSize) {
  std::vector<uint8_t> bytes(30 * 30);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = CellCode(i % 27);
  bytes[5 * 30 + 6] = 255;
  Put("ARENA.fld", bytes);
  SetName(config.fieldName, "ARENA");
  Add(Check([this] {
    EXPECT_EQ(config.fieldLastIndex, 29);
    EXPECT_EQ(fieldEditor.grid.cell[3][1], 33 % 27);
    ExpectScreen(EditingScreen(fieldEditor, 29), "opened");
  }));
  Add(Key(kEsc));
  ASSERT_TRUE(Edit());
  EXPECT_EQ(NameText(config.fieldName), "ARENA");
  EXPECT_EQ(Get("ARENA.fld"), bytes);
}

TEST_F(FieldEditorTest, AFieldFileTheBattleRefusesEndsTheGame) {
  for (size_t length : {size_t(99), size_t(2601)}) {
    Put("BAD.fld", std::vector<uint8_t>(length, 0));
    SetName(config.fieldName, "BAD");
    EXPECT_EQ(HaltCode([] { RunFieldEditor(true, false, false); }), 6) << length;
  }
}

TEST_F(FieldEditorTest, KeysMoveTheCursorAndScrollWithinTheField) {
  config.fieldLastIndex = 29;  // 30 x 30, scrolls 0..20
  struct Move {
    Step key;
    int sx, sy, cx, cy;
  };
  const Move moves[] = {
      {Ext(Left), 0, 0, 3, 4},       {Ext(Home), 0, 0, 0, 4},      {Ext(Left), 0, 0, 0, 4},
      {Ext(End), 0, 0, 9, 4},        {Ext(Right), 1, 0, 9, 4},     {Ext(Right), 2, 0, 9, 4},
      {Ext(Left), 2, 0, 8, 4},       {Ext(PgUp), 2, 0, 8, 0},      {Ext(Up), 2, 0, 8, 0},
      {Ext(PgDn), 2, 0, 8, 9},       {Ext(Down), 2, 1, 8, 9},      {Ext(CtrlEnd), 20, 1, 8, 9},
      {Ext(CtrlPgDn), 20, 20, 8, 9}, {Ext(Down), 20, 20, 8, 9},    {Ext(End), 20, 20, 9, 9},
      {Ext(Right), 20, 20, 9, 9},    {Ext(CtrlHome), 0, 20, 9, 9}, {Ext(PgUp), 0, 20, 9, 0},
      {Ext(Up), 0, 19, 9, 0},        {Ext(CtrlPgUp), 0, 0, 9, 0},  {Ext(Home), 0, 0, 0, 0},
      {Ext(Left), 0, 0, 0, 0},       {Ext(Up), 0, 0, 0, 0},
  };
  for (const Move& mv : moves) {
    Add(mv.key);
    Add(Check([mv] {
      EXPECT_EQ(fieldEditor.scrollX, mv.sx);
      EXPECT_EQ(fieldEditor.scrollY, mv.sy);
      EXPECT_EQ(fieldEditor.cursorX, mv.cx);
      EXPECT_EQ(fieldEditor.cursorY, mv.cy);
    }));
  }
  Add(Key(kEsc));
  ASSERT_TRUE(Edit());
}

TEST_F(FieldEditorTest, ScrolledViewOfALargeFieldShowsItsCellsAndTheCursor) {
  std::vector<uint8_t> bytes(30 * 30);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = CellCode((i * 7) % 36);
  Put("BIG.fld", bytes);
  SetName(config.fieldName, "BIG");
  Add({Ext(CtrlEnd), Ext(CtrlPgDn), Ext(Left), Key('7')});
  Add(Check([this] {
    EXPECT_EQ(fieldEditor.scrollX, 20);
    EXPECT_EQ(fieldEditor.scrollY, 20);
    ExpectScreen(EditingScreen(fieldEditor, 29), "scrolled, gravel chosen");
  }));
  Add(Key(kEsc));
  ASSERT_TRUE(Edit());
}

TEST_F(FieldEditorTest, SmallFieldsShowDarkGroundBeyondTheirEdgeAndNeverScroll) {
  Put("TINY.fld", std::vector<uint8_t>(4 * 4 + 1, kCellWater));
  SetName(config.fieldName, "TINY");
  Add({Ext(CtrlEnd), Ext(CtrlPgDn), Ext(End), Ext(Right), Ext(PgDn), Ext(Down)});
  Add(Check([] {
    EXPECT_EQ(fieldEditor.scrollX, 0);
    EXPECT_EQ(fieldEditor.scrollY, 0);
    EXPECT_EQ(fieldEditor.cursorX, 9);
    EXPECT_EQ(fieldEditor.cursorY, 9);
    EXPECT_FALSE(fieldEditor.modified);
  }));
  // Placing beyond the edge changes the grid, not what the view shows, and counts as a change.
  Add(Key(kEnter));
  Add(Check([this] {
    EXPECT_EQ(fieldEditor.grid.cell[9][9], 11);
    EXPECT_TRUE(fieldEditor.modified);
    ExpectScreen(EditingScreen(fieldEditor, 3), "small field");
  }));
  Add({Key(kEsc), Key('n')});
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Get("TINY.fld"), std::vector<uint8_t>(17, kCellWater));
}

TEST_F(FieldEditorTest, TheDigitsChooseATileAndMoveItsMark) {
  for (char key : {'8', '4', '5', '1', '9', '0'}) {
    Add(Key(key));
    const int want = key == '9' || key == '0' ? 0 : key - '1';  // 9 and 0 choose nothing
    Add(Check([this, want] {
      EXPECT_EQ(fieldEditor.selectedTile, want);
      ExpectScreen(EditingScreen(fieldEditor, 9), "mark");
    }));
  }
  Add(Key(kEsc));
  ASSERT_TRUE(Edit());
}

TEST_F(FieldEditorTest, PaintingWithKeysMarksTheFieldChanged) {
  // Rock on water, a tree on it, sand over it; a rock on a mine leaves the mine.
  FieldGrid g{};
  g.cell[4][4] = kCellWater;
  g.cell[5][4] = kCellMineOnGrass;
  Put("PAINT.fld", Cells(g, 10));
  SetName(config.fieldName, "PAINT");
  Add({Key(kEnter)});
  Add(Check([] { EXPECT_EQ(fieldEditor.grid.cell[4][4], 23); }));
  Add({Key('4'), Key(' ')});
  Add(Check([] { EXPECT_EQ(fieldEditor.grid.cell[4][4], 25); }));
  Add({Key('8'), Key(kEnter)});
  Add(Check([] { EXPECT_EQ(fieldEditor.grid.cell[4][4], 7); }));
  Add({Ext(Right), Key('2'), Key(kEnter)});
  Add(Check([this] {
    EXPECT_EQ(fieldEditor.grid.cell[5][4], 27);
    EXPECT_TRUE(fieldEditor.modified);
    ExpectScreen(EditingScreen(fieldEditor, 9), "painted");
  }));
  Add({Key(kEsc), Key('N')});
  ASSERT_TRUE(Edit());
}

TEST_F(FieldEditorTest, ClicksChooseTilesAndPaintTheView) {
  struct TileClick {
    int x, y, tile;
  };
  for (const TileClick& c : {TileClick{10, 10, 0}, TileClick{49, 49, 0}, TileClick{109, 169, 7},
                             TileClick{70, 90, 6}, TileClick{30, 95, 2}}) {
    Add(Click(c.x, c.y));
    Add(Check([c] { EXPECT_EQ(fieldEditor.selectedTile, c.tile) << c.x << "," << c.y; }));
  }
  // Between the tiles nothing happens.
  Add({Click(60, 90), Click(30, 175), Click(115, 100)});
  Add(Check([] { EXPECT_EQ(fieldEditor.selectedTile, 2); }));
  // The view cell under (125, 45) is (0, 2): the cursor goes there and the barrel is placed.
  Add(Click(125, 45));
  Add(Check([this] {
    EXPECT_EQ(fieldEditor.cursorX, 0);
    EXPECT_EQ(fieldEditor.cursorY, 2);
    EXPECT_EQ(fieldEditor.grid.cell[0][2], 12);
    EXPECT_TRUE(fieldEditor.modified);
    ExpectScreen(EditingScreen(fieldEditor, 9), "clicked");
  }));
  Add({Click(311, 190)});
  Add(Check([] {
    EXPECT_EQ(fieldEditor.cursorX, 9);
    EXPECT_EQ(fieldEditor.cursorY, 9);
    EXPECT_EQ(fieldEditor.grid.cell[9][9], 12);
  }));
  // The right button leaves, and the question it asks takes the right button as no.
  Add({Click(200, 100, 2), Click(200, 100, 2)});
  ASSERT_TRUE(Edit());
}

TEST_F(FieldEditorTest, NewFieldAsksFirstAndFillsWithTheGroundChosen) {
  FieldGrid g{};
  g.cell[1][1] = 13;
  Put("KEEP.fld", Cells(g, 12));
  SetName(config.fieldName, "KEEP");
  // F7 with a barrel chosen: all grass; the question after a change ignores keys that are no
  // answer (F7 itself, Space, digits) and Esc declines.
  Add({Ext(Right), Ext(Right), Ext(Right), Ext(Right), Ext(Right), Ext(Right), Ext(Right)});
  Add({Key('3'), Key(kEnter), Ext(F7), Ext(F7), Key(' '), Key('5'), Key('x'), Key(kEsc)});
  Add(Check([this] {
    EXPECT_EQ(fieldEditor.scrollX, 2);
    EXPECT_EQ(fieldEditor.cursorX, 9);
    EXPECT_EQ(fieldEditor.name, "KEEP");
    EXPECT_FALSE(fieldEditor.modified);
    EXPECT_EQ(config.fieldLastIndex, 11);
    for (int x = 0; x < kFieldMaxSide; ++x)
      for (int y = 0; y < kFieldMaxSide; ++y) ASSERT_EQ(fieldEditor.grid.cell[x][y], 0);
    Picture question;
    ComposeBox(question, "ZAPISA\\dKEEPd=T@N>?");
    ExpectScreen(EditingScreen(fieldEditor, 11, question), "after F7");
  }));
  // With water chosen, all water; nothing was changed since, so no question.
  Add({Key('6'), Ext(F7)});
  Add(Check([] {
    for (int x = 0; x < kFieldMaxSide; ++x)
      for (int y = 0; y < kFieldMaxSide; ++y) ASSERT_EQ(fieldEditor.grid.cell[x][y], 5);
  }));
  // Straight after F7 Esc leaves without a question.
  Add(Key(kEsc));
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Get("KEEP.fld"), Cells(g, 12)) << "declined: the file is as it was";
}

TEST_F(FieldEditorTest, RoomRuleRefusesToSaveWithAMessage) {
  // 91 rocks on 10 x 10.
  FieldGrid g{};
  for (int i = 0; i < 91; ++i) g.cell[i % 10][i / 10] = 11;
  Put("FULL.fld", Cells(g, 10));
  SetName(config.fieldName, "FULL");
  auto box = std::make_shared<Picture>();
  Add({Ext(PgDn), Key('5'), Key(kEnter), Ext(F2)});
  Add(Check([this, box] {
    EXPECT_EQ(CountBlockingObstacles(fieldEditor.grid, 9), 91);
    // The view without the cursor, and the box over it.
    *box = EditingScreen(fieldEditor, 9);
    ComposeView(*box, fieldEditor.grid, 9, 0, 0);
    ComposeBox(*box, "ZA MA^O MIEJSCA DO WALKI");
    ExpectScreen(*box, "room rule message");
  }));
  // Any answer closes the message; the field stays unsaved and still changed.
  Add(Key('t'));
  Add(Check([this, box] {
    EXPECT_TRUE(fieldEditor.modified);
    ExpectScreen(EditingScreen(fieldEditor, 9, *box), "message gone");
  }));
  // Leaving asks to save; yes meets the room rule again, so nothing is written and the
  // editor stays; no then leaves.
  Add({Key(kEsc), Key(kEnter), Key(kEnter)});
  Add(Check([] { EXPECT_TRUE(fieldEditor.modified); }));
  Add({Key(kEsc), Key('n')});
  ASSERT_TRUE(Edit());
  EXPECT_EQ(Get("FULL.fld"), Cells(g, 10));
}

TEST_F(FieldEditorTest, FunctionKeyMenuOffersItsThreeButtons) {
  config.fieldLastIndex = 9;
  Add({Key('6'), Key(kEnter), Ext(F1)});
  Add(Check([this] {
    Picture want = EditingScreen(fieldEditor, 9);
    ComposeView(want, fieldEditor.grid, 9, 0, 0);
    want.Cells(0, Repeat(154, 155, 10, 156));
    for (int row = 1; row <= 18; ++row) want.Cells(row, Repeat(186, 187, 10, 188));
    for (int k = 0; k < 3; ++k) {
      want.Cells(5 * k + 4, {186, 187, 154, 155, 155, 155, 155, 155, 155, 156, 187, 188});
      want.Cells(5 * k + 5, {186, 187, 218, 219, 219, 219, 219, 219, 219, 220, 187, 188});
    }
    want.Cells(19, Repeat(218, 219, 10, 220));
    want.Small(33, 45, "F2:ZAPISZ");
    want.Small(33, 95, "F3:OTW`RZ");
    want.Small(39, 145, "F7:NOWY");
    ExpectScreen(want, "function-key menu");
  }));
  // Keys other than F2, F3, F7 and the right button close it and do nothing else.
  Add(Key(kEsc));
  Add(Check([this] {
    EXPECT_FALSE(fieldEditor.quit);
    ExpectScreen(EditingScreen(fieldEditor, 9), "panel back");
  }));
  Add({Click(80, 180), Click(60, 60, 2)});
  // A click on its F7 button asks to save (Esc: no) and makes a new field of water.
  Add({Click(80, 180), Click(97, 157), Key(kEsc)});
  Add(Check([] {
    EXPECT_EQ(fieldEditor.grid.cell[0][0], 5);
    EXPECT_FALSE(fieldEditor.modified);
  }));
  // F7 pressed in the menu does the same; a click beside the buttons does nothing.
  Add({Key('2'), Key(kEnter), Ext(F1), Click(21, 150)});
  Add(Check([] { EXPECT_EQ(fieldEditor.grid.cell[4][4], 23); }));
  Add({Ext(F1), Ext(F7), Key('n')});
  Add(Check([] { EXPECT_EQ(fieldEditor.grid.cell[4][4], 0); }));
  Add(Key(kEsc));
  ASSERT_TRUE(Edit());
}

}  // namespace

// --- saving and opening ---

// The name entry: the old name rubbed out, the new one typed, Enter.
std::vector<Step> TypeName(const std::string& name) {
  std::vector<Step> steps(8, Key(8));
  for (char c : name) steps.push_back(Key(c));
  steps.push_back(Key(kEnter));
  return steps;
}

TEST_F(FieldEditorTest, SavingWritesTheFieldUnderTheNameEntered) {
  config.fieldLastIndex = 11;
  Add({Key('6'), Key(kEnter), Ext(Right), Key('3'), Key(kEnter), Ext(F2)});
  Add(TypeName("pond1"));  // small letters become capitals
  Add(Check([] {
    EXPECT_EQ(fieldEditor.name, "POND1");
    EXPECT_FALSE(fieldEditor.modified);
  }));
  Add(Key(kEsc));  // saved: no question
  ASSERT_TRUE(Edit());
  FieldGrid want{};
  want.cell[4][4] = kCellWater;
  want.cell[5][4] = 12;
  EXPECT_EQ(Get("POND1.fld"), Cells(want, 12));
  EXPECT_EQ(NameText(config.fieldName), "POND1");
}

TEST_F(FieldEditorTest, TheRoomRuleLetsTheLimitBeSaved) {
  struct Case {
    int side, obstacles;
    bool saved;
  };
  for (const Case& c :
       {Case{10, 90, true}, Case{10, 91, false}, Case{50, 2250, true}, Case{50, 2251, false}}) {
    SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.obstacles));
    std::vector<uint8_t> bytes(size_t(c.side * c.side), 14);  // branches never count
    for (int i = 0; i < c.obstacles; ++i) bytes[size_t(i)] = CellCode(kCellInWater + i % 3);
    Put("LIMIT.fld", bytes);
    std::filesystem::remove(dir_ / "COPY.fld");
    SetName(config.fieldName, "LIMIT");
    Add(Ext(F2));
    if (c.saved) {
      Add(TypeName("COPY"));
    } else {
      Add(Key(kEnter));  // the message
    }
    Add(Key(kEsc));
    ASSERT_TRUE(Edit());
    EXPECT_EQ(Has("COPY.fld"), c.saved);
    if (c.saved) {
      EXPECT_EQ(Get("COPY.fld"), bytes);
    }
  }
}

TEST_F(FieldEditorTest, AnEmptyNameSavesNothing) {
  Add({Key(kEnter), Ext(F2), Key(kEsc)});
  Add(Check([] {
    EXPECT_EQ(fieldEditor.name, "NONAME");
    EXPECT_TRUE(fieldEditor.modified);
  }));
  Add({Ext(F2)});
  Add(TypeName(""));
  Add({Key(kEsc), Key('n')});
  ASSERT_TRUE(Edit());
  EXPECT_FALSE(Has("NONAME.fld"));
  EXPECT_FALSE(Has(".fld"));
}

// When the save the question led to does not happen (the room rule refuses it, the name
// entry is cancelled), the changes stay: the editor neither leaves, opens nor starts a new
// field, and asks again; "no" still gives them up.
TEST_F(FieldEditorTest, ASaveThatDidNotHappenKeepsTheChanges) {
  FieldGrid full{};
  for (int i = 0; i < 91; ++i) full.cell[i % 10][i / 10] = 11;
  const struct {
    const char* what;
    Step action;
    bool noRoom;  // else the name entry is cancelled
  } cases[] = {
      {"leave, no room", Key(kEsc), true}, {"open, no room", Ext(F3), true},
      {"new, no room", Ext(F7), true},     {"leave, no name", Key(kEsc), false},
      {"open, no name", Ext(F3), false},   {"new, no name", Ext(F7), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Put("FULL.fld", Cells(full, 10));
    SetName(config.fieldName, c.noRoom ? "FULL" : "");
    // A change the save question asks about: water placed in the corner cell (9, 9).
    auto before = std::make_shared<FieldGrid>();
    Add({Ext(PgDn), Ext(End), Key('6'), Key(kEnter)});
    Add(Check([before] { *before = fieldEditor.grid; }));
    Add({c.action, Key(kEnter)});  // yes, save
    if (c.noRoom) {
      Add(Key('t'));  // closes the room rule's message
    } else {
      Add(TypeName(""));
    }
    Add(Check([before, &c] {
      EXPECT_TRUE(fieldEditor.modified);
      EXPECT_EQ(fieldEditor.name, c.noRoom ? "FULL" : "NONAME");
      EXPECT_EQ(std::memcmp(&fieldEditor.grid, before.get(), sizeof(FieldGrid)), 0);
    }));
    Add({Key(kEsc), Key('n')});
    ASSERT_TRUE(Edit());
    EXPECT_EQ(Get("FULL.fld"), Cells(full, 10));
    EXPECT_FALSE(Has("NONAME.fld"));
  }
}

TEST_F(FieldEditorTest, OverwritingAnExistingFieldIsAskedFirst) {
  // Every answer of both questions: yes overwrites (or saves), anything else lets it be.
  struct Case {
    Step answer;
    bool yes;
  };
  const Case cases[] = {{Key(kEnter), true},     {Key('T'), true},           {Key('t'), true},
                        {Click(200, 100), true}, {Key(kEsc), false},         {Key('N'), false},
                        {Key('n'), false},       {Click(200, 100, 2), false}};
  const std::vector<uint8_t> old(100, kCellSand);
  for (const Case& c : cases) {
    Put("OLD.fld", old);
    config.fieldName = {};
    config.fieldLastIndex = 9;
    Add({Key('8'), Key(kEnter), Ext(F2)});
    Add(TypeName("OLD"));
    Add(Check([this] {
      Picture want = EditingScreen(fieldEditor, 9);
      ComposeView(want, fieldEditor.grid, 9, 0, 0);
      ComposeBox(want, "ZNISZCZY\\dSTARYd=T@N>?");
      // The name entry's box lay under the question's; only the question's shows.
      ExpectScreen(want, "overwrite question");
    }));
    Add(c.answer);
    Add(Check([c] {
      EXPECT_EQ(fieldEditor.name, "OLD") << "the new name stays either way";
      EXPECT_EQ(fieldEditor.modified, !c.yes);
    }));
    // Leaving asks to save a field still changed; the same answer decides again.
    Add(Key(kEsc));
    if (!c.yes) Add(c.answer);
    SCOPED_TRACE(&c - cases);
    ASSERT_TRUE(Edit()) << c.yes;
    FieldGrid want{};
    want.cell[4][4] = kCellSand;
    // Yes: saved at F2. No: the question on leaving is declined too, and Esc ends the editor.
    EXPECT_EQ(Get("OLD.fld"), c.yes ? Cells(want, 10) : old);
    EXPECT_EQ(NameText(config.fieldName), "OLD");
  }
}

TEST_F(FieldEditorTest, OpeningReadsTheChosenFieldAndStartsItsViewAgain) {
  Put("A.fld", std::vector<uint8_t>(100, kCellWater));
  Put("B2.fld", std::vector<uint8_t>(400, kCellGravel));
  // A change first: the question (no), then the chooser; B finds B2, whose size is taken.
  Add({Key(kEnter), Ext(F3), Key('n'), Key('B'), Key(kEnter)});
  Add(Check([this] {
    EXPECT_EQ(fieldEditor.name, "B2");
    EXPECT_EQ(config.fieldLastIndex, 19);
    EXPECT_FALSE(fieldEditor.modified);
    Picture question;
    ComposeBox(question, "ZAPISA\\dNONAMEd=T@N>?");
    ExpectScreen(EditingScreen(fieldEditor, 19, question), "opened");
  }));
  // Esc in the chooser keeps the field and the view where they are.
  Add({Ext(CtrlEnd), Ext(Left), Ext(F3), Key(kEsc)});
  Add(Check([] {
    EXPECT_EQ(fieldEditor.name, "B2");
    EXPECT_EQ(fieldEditor.scrollX, 10);
    EXPECT_EQ(fieldEditor.cursorX, 3);
  }));
  // From the function-key menu's button: A, which is first in the list.
  Add({Ext(F1), Click(50, 100), Key(kEnter)});
  Add(Check([] {
    EXPECT_EQ(fieldEditor.name, "A");
    EXPECT_EQ(config.fieldLastIndex, 9);
    EXPECT_EQ(fieldEditor.scrollX, 0);
    EXPECT_EQ(fieldEditor.cursorX, 4);
    EXPECT_EQ(fieldEditor.cursorY, 4);
    EXPECT_EQ(fieldEditor.grid.cell[9][9], kCellWater);
  }));
  Add(Key(kEsc));
  ASSERT_TRUE(Edit());
  EXPECT_EQ(NameText(config.fieldName), "A");
}

class ScenarioChooserTest : public FieldEditorTest {
 protected:
  std::string Choose(bool allowNew) {
    Feed();
    std::string chosen;
    try {
      chosen = RunFieldEditor(false, allowNew, true);
    } catch (const testing_common::EmulatedTimeCap&) {
      ADD_FAILURE() << "the chooser did not come back";
    }
    EXPECT_TRUE(std::all_of(M().Dac(), M().Dac() + 768, [](uint8_t v) { return v == 0; }));
    return chosen;
  }
};

TEST_F(ScenarioChooserTest, ChoosesAScenarioOrANewOne) {
  Put("S1.scn", {});
  Put("S2.scn", {});
  Put("S3.fld", {});
  struct Case {
    bool allowNew;
    std::vector<Step> steps;
    std::string chosen;
  };
  const Case cases[] = {
      {false, {Ext(Down), Key(kEnter)}, "S2"},
      {false, {Ext(F1), Key(kEsc)}, ""},  // no F1 entry without allowNew
      {true, {Ext(F1)}, "@new@"},
      {true, {Click(50, 185)}, "@new@"},
      {true, {Ext(Down), Ext(Down), Click(200, 100, 2)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::fill_n(Vram(), 64000, kUnderColour);
    Add(Check([this] {
      // The panel stands in the middle of a cleared screen, faded in.
      EXPECT_EQ(Vram()[100 * W + 50], 0);
      EXPECT_EQ(Vram()[100 * W + 250], 0);
      EXPECT_EQ(Vram()[100 * W + 100], SheetPixel(10 * (186 % 32), 10 * (186 / 32)));
      EXPECT_FALSE(std::all_of(M().Dac(), M().Dac() + 768, [](uint8_t v) { return v == 0; }));
    }));
    Add(c.steps);
    musicState.musicFading = false;
    EXPECT_EQ(Choose(c.allowNew), c.chosen);
    // Asked to, a choice lets the music fade out with the screen; Esc keeps it playing.
    EXPECT_EQ(musicState.musicFading, !c.chosen.empty());
  }
}

TEST_F(FieldEditorTest, ClosingTheWindowLeavesByTheEditorsOwnWayOut) {
  config.fieldLastIndex = 9;
  Add({Key(kEnter), Check([this] { M().RequestClose(); })});
  // The question to save comes up and is answered; then the editor is gone.
  Add(Key('t'));
  Add(TypeName("CLOSED"));
  ASSERT_TRUE(Edit());
  EXPECT_TRUE(Has("CLOSED.fld"));
  EXPECT_EQ(NameText(config.fieldName), "CLOSED");
}

TEST_F(FieldEditorTest, RandomKeysKeepTheViewInsideTheField) {
  // Every key the editor knows and a few it does not, questions and dialogs included; the
  // view and the cursor must stay in range and every cell hold a code the editor can make.
  const std::vector<Step> keys = {
      Key(kEnter),  Key(' '),       Key('1'),        Key('2'),      Key('4'),  Key('6'),
      Key('8'),     Key('n'),       Key('t'),        Key('x'),      Ext(Left), Ext(Right),
      Ext(Up),      Ext(Down),      Ext(Home),       Ext(End),      Ext(PgUp), Ext(PgDn),
      Ext(CtrlEnd), Ext(CtrlHome),  Ext(CtrlPgUp),   Ext(CtrlPgDn), Ext(F1),   Ext(F2),
      Ext(F7),      Click(130, 30), Click(300, 180), Click(30, 60)};
  for (int side : {4, 10, 23}) {
    SCOPED_TRACE(side);
    config.fieldName = {};
    config.fieldLastIndex = uint8_t(side - 1);
    uint32_t seed = 12345u + uint32_t(side);
    for (int i = 0; i < 400; ++i) {
      seed = seed * 1103515245u + 12345u;
      Add(keys[(seed >> 16) % keys.size()]);
      Add(Check([side] {
        const int maxScroll = std::max(0, side - 10);
        ASSERT_LE(fieldEditor.scrollX, maxScroll);
        ASSERT_LE(fieldEditor.scrollY, maxScroll);
        ASSERT_LE(fieldEditor.cursorX, 9);
        ASSERT_LE(fieldEditor.cursorY, 9);
      }));
    }
    // Out of whatever dialog the last keys left open, then out of the editor.
    Add(Repeated(Key(kEsc), 4));
    Add(Key('n'));
    Feed();
    try {
      RunFieldEditor(true, false, false);
    } catch (const testing_common::EmulatedTimeCap&) {
      FAIL() << "the editor did not come back";
    }
    for (int x = 0; x < kFieldMaxSide; ++x)
      for (int y = 0; y < kFieldMaxSide; ++y) {
        const CellCode v = fieldEditor.grid.cell[x][y];
        ASSERT_TRUE(v <= 7 || (v >= 11 && v <= 26)) << int(v);
      }
    ClearSteps();
  }
}
