// The second settings page: values with their key pairs, the music list and its position line.
#include "shell/values_page.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/data_file.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "settings/config.h"
#include "shell/settings_panels.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"
#include "sys/music.h"

// Runs the second settings page as a loop of drawing, waiting and acting. RunValuesPage builds the
// music list once, paints the page, then lets ValuesPageInput turn clicks into the same key codes
// the keyboard gives, so one chain of tests serves both. Values are reached through a table of
// pointers to members of config, and the steps change config directly. The selection lives in
// listTop and listRow, which both the input routine and the main loop move, and the mark must be
// taken off while listRow still names the marked line.
int listTop = 1;
// The line within the window, 1 to 7; the selected piece, counted from 1, is listTop + listRow -
// 1. With listTop 4 and listRow 3 that is piece 6, list[5].
int listRow = 1;
bool showPosition = false;

namespace {

using namespace scan_code;
using namespace char_code;
// Stands for no key of the page: ValuesPageInput returns it after it has itself moved listTop or
// listRow, and RunValuesPage then draws the list afresh.
constexpr uint8_t kListChanged = 127;
constexpr int kVisibleLines = 7;
constexpr int kNameLength = 20;
constexpr uint8_t kBlankCode = 100;
constexpr uint8_t kMarkedColour = 233;
constexpr uint8_t kListColour = 235;

constexpr std::array<Label, 6> kLabels = {{
    {3, 2, -2, 2, "G^OaNOa\\dMUZYKI"},
    {3, 7, -5, 2, "G^OaNOa\\dEFEKT`W"},
    {2, 13, 1, 2, "ILOa\\dATOM`WEK"},
    {12, 13, 1, 2, "ILEdPOJEDYNK`W"},
    {22, 15, 9, -1, "F10:STRONA"},
    {22, 16, 9, -1, "POPRZEDNIA"},
}};

// A value, its cell, its range and step, and the numbers of its two keys (F-lower, F-raise).
struct Value {
  uint8_t ConfigRecord::*setting;
  int column, row;
  int low, high, step;
  int lowerKey;
};
// The order matters: ChangeValue finds an entry from the scan code alone, so entry i must keep
// lowerKey at 2i + 1.
constexpr std::array<Value, 4> kValues = {{
    {&ConfigRecord::musicVolume, 4, 4, 10, 100, 5, 1},
    {&ConfigRecord::effectsVolume, 4, 9, 10, 100, 5, 3},
    {&ConfigRecord::defaultAtoms, 3, 15, 0, 100, 1, 5},
    {&ConfigRecord::duelCount, 13, 15, 1, 99, 1, 7},
}};

// Padding to a fixed width lets a shorter number cover a longer one, as " 95" after "100". A
// number wider than the field is kept whole.
std::string RightAligned(int number, size_t width) {
  std::string text = std::to_string(number);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The key box of a value: a raised bar of two glyph rows with its two key names at the ends
// and the number between them.
void DrawKeyBox(const Value& v) {
  DrawRaisedBox(v.column, v.row, v.column + 7, v.row + 1);
  DrawSmallText(v.column, v.row, "F" + std::to_string(v.lowerKey), -3, 0);
  DrawSmallText(v.column + 6, v.row, "F" + std::to_string(v.lowerKey + 1), -3, 0);
}

void DrawValues() {
  for (const Value& v : kValues)
    DrawSmallText(v.column + 2, v.row, RightAligned(config.*v.setting, 3), 4, 0);
}

void DrawValuesPage() {
  DrawSettingsBackground();
  DrawSunkenBox(2, 2, 13, 6);
  DrawSunkenBox(2, 7, 13, 11);
  DrawSunkenBox(1, 13, 11, 17);
  DrawSunkenBox(12, 13, 21, 17);
  // The list, with its arrow buttons, and the box of the position line under it.
  DrawSunkenBox(17, 2, 29, 9);
  DrawSunkenBox(17, 10, 29, 11);
  DrawCell(15, 3, 160);
  DrawCell(16, 3, 161);
  DrawCell(15, 4, 192);
  DrawCell(16, 4, 193);
  DrawCell(15, 9, 162);
  DrawCell(16, 9, 163);
  DrawCell(15, 10, 194);
  DrawCell(16, 10, 195);
  DrawRaisedBox(23, 15, 29, 17);
  DrawLabels(kLabels);
  for (const Value& v : kValues) DrawKeyBox(v);
  DrawValues();
}

void DrawList(const std::vector<MusicListEntry>& list) {
  for (int line = 1; line <= kVisibleLines; ++line) {
    const size_t entry = size_t(listTop + line - 2);
    const std::string name = entry < list.size() ? list[entry].name : std::string(kNameLength, ' ');
    DrawSmallText(17, line + 1, name, -2, -2);
  }
}

// The selected line's band: its list colour turns to the mark's, or back.
void SetMark(bool marked) {
  // Works on the pixels already drawn, so it must follow DrawList. Only pixels of exactly the one
  // colour change, which leaves the letters alone.
  uint8_t* vram = pc::TheMachine().Vram();
  const uint8_t from = marked ? kListColour : kMarkedColour;
  const uint8_t to = marked ? kMarkedColour : kListColour;
  const int top = 15 + 10 * listRow;
  for (int y = top + 1; y <= top + 8; ++y) {
    for (int x = 176; x <= 293; ++x) {
      if (vram[y * 320 + x] == from) vram[y * 320 + x] = to;
    }
  }
}

struct PositionShown {
  int order = -1, row = -1;
};

void DrawPositionLine(PositionShown& shown) {
  // MusicTimerWork takes these before it advances the player, so they name the row whose tick is
  // being sent.
  const int order = musicState.orderSnapshot, row = musicState.rowSnapshot;
  // The wait loop calls this on each pass; only a change is drawn. The -1 starting values force
  // the first drawing.
  if (order == shown.order && row == shown.row) return;
  // The letter d has code 100, the same as kBlankCode, and serves as a blank here.
  const std::string text = "dORDER:" + RightAligned(order, 2) + "@" +
                           RightAligned(musicState.lastOrder, 2) + "dROW:" + RightAligned(row, 2) +
                           "d";
  // Text drawn under a standing cursor would be overwritten by its saved background at the next
  // move.
  HideCursor();
  DrawSmallText(16, 9, text, 8, 8);
  ShowCursor();
  shown = {order, row};
}

uint8_t ValuesPageInput(const std::vector<MusicListEntry>& list, PositionShown& shown) {
  pc::Machine& m = pc::TheMachine();
  const int count = int(list.size());
  ShowCursor();
  PageInput click;
  struct Area {
    int16_t x1, x2, y1, y2;
    uint8_t scan;
  };
  static constexpr Area kKeys[] = {
      {41, 58, 47, 56, 59},     {101, 118, 47, 56, 60},   {41, 58, 97, 106, 61},
      {101, 118, 97, 106, 62},  {31, 48, 157, 168, 63},   {91, 108, 157, 168, 64},
      {131, 148, 157, 168, 65}, {191, 208, 157, 168, 66}, {232, 297, 152, 177, kF10},
  };
  while (!KeyWaiting() && !click.seen) {
    if (showPosition) DrawPositionLine(shown);
    for (const Area& a : kKeys) {
      if (!click.seen && ClickInRect(a.x1, a.x2, a.y1, a.y2)) click = ExtendedInput(a.scan);
    }
    if (!click.seen && ClickInRect(175, 294, 25, 94)) {
      const int line = (mouseState.mouseY - 15) / 10;
      if (line != listRow) {
        // A line past the last piece holds nothing to select.
        if (listTop + line - 1 <= count) {
          listRow = line;
          click = CharacterInput(kListChanged);
        }
      } else {
        click = CharacterInput(kEnter);
      }
    }
    if (!click.seen && ClickInRect(152, 167, 32, 47) && listTop > 1) {
      --listTop;
      click = CharacterInput(kListChanged);
    }
    // The last allowed listTop is count - 6, which fills all seven lines: 13 pieces stop at 7,
    // showing 7 to 13.
    if (!click.seen && ClickInRect(152, 167, 92, 107) && count > 5 && listTop < count - 6) {
      ++listTop;
      click = CharacterInput(kListChanged);
    }
    if (!click.seen && (mouseState.mouseButtons & kRightButton)) click = CharacterInput(kEsc);
    // The mouse state is refreshed from inside the machine's waits, so without this the loop would
    // never see a new click.
    if (!click.seen) m.Idle();
  }
  return FinishPageInput(click);
}

void ChangeValue(uint8_t scan) {
  // F4 is scan code 62: 3 / 2 picks entry 1, the effects volume, and the odd remainder means
  // raise.
  const Value& v = kValues[(scan - kF1) / 2];
  uint8_t& value = config.*v.setting;
  const bool raise = (scan - kF1) % 2 == 1;
  // The limit is tested before the step, so staying in range relies on the value lying a whole
  // number of steps from it: 95 goes to 100 and stops there.
  if (raise && value < v.high) value = uint8_t(value + v.step);
  if (!raise && value > v.low) value = uint8_t(value - v.step);
}

}  // namespace

std::string MusicDisplayName(const uint8_t (&title)[28]) {
  std::string name = " ";
  for (int i = 0; i < 18 && title[i] != 0; ++i) {
    uint8_t c = title[i];
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    const bool shown = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    name += char(shown ? c : kBlankCode);
  }
  // One leading blank and at most 18 characters leave at least one blank at the end, and the equal
  // lengths let names overwrite each other in the list.
  name.resize(kNameLength, ' ');
  return name;
}

std::vector<MusicListEntry> BuildMusicList() {
  std::vector<MusicListEntry> list;
  for (const MusicGroup& group : musicState.musicTable) {
    // A group with a count of 0 adds no line; the count must not exceed the pieces array.
    for (int piece = 0; piece < group.count; ++piece) {
      uint8_t title[28];
      const uint32_t position = group.pieces[size_t(piece)].position;
      ReadDataFile(position, title, sizeof title);
      list.push_back({position, MusicDisplayName(title)});
    }
  }
  return list;
}

bool RunValuesPage() {
  const std::vector<MusicListEntry> list = BuildMusicList();
  const int count = int(list.size());
  DrawValuesPage();
  listTop = 1;
  listRow = 1;
  showPosition = config.musicEnabled != 0;
  PositionShown shown;
  for (;;) {
    DrawList(list);
    SetMark(true);
    for (bool redraw = false; !redraw;) {
      // Repeated before each wait so that a changed volume reaches the player, whose NoteOut reads
      // it for the next notes it sends.
      musicState.musicWorkVolume = config.musicVolume;
      const uint8_t key = ValuesPageInput(list, shown);
      if (key == kEsc) return true;
      if (key == kEnter) {
        const int entry = listTop + listRow - 1;
        // Also covers an empty list, where entry is 1 and count 0.
        if (entry <= count) {
          // StartMusic only clears the playing flag; this call is what silences the voices of the
          // old piece.
          StopMusic();
          showPosition = true;
          StartMusic("korvanta.dat", list[size_t(entry - 1)].position);
        }
      } else if (key == kListChanged) {
        SetMark(false);
        redraw = true;
      } else if (key == 0 && extendedScan == kF10) {
        return false;
      } else if (key == 0 && extendedScan == kUp) {
        // Must come before listRow changes, since SetMark finds the band through it.
        SetMark(false);
        if (listRow > 1) {
          --listRow;
        } else if (listTop > 1) {
          --listTop;
          DrawList(list);
        }
        SetMark(true);
      } else if (key == 0 && extendedScan == kDown) {
        SetMark(false);
        // The selection stays on the pieces there are.
        if (listTop + listRow - 1 < count) {
          if (listRow < kVisibleLines) {
            ++listRow;
          } else if (listTop < count - 6) {
            ++listTop;
            DrawList(list);
          }
        }
        SetMark(true);
      } else if (key == 0 && extendedScan >= kF1 && extendedScan <= kF8) {
        ChangeValue(extendedScan);
        DrawValues();
      }
    }
  }
}
