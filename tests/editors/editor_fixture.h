// A headless machine for the program editor, the chooser and the name entry: input fed one
// step at a time (each keystroke only once the game has taken the one before), and a data
// file whose interface sheet tells every glyph apart on the screen.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/data_file.h"
#include "pc/machine.h"
#include "settings/config.h"
#include "tests/common/scripted_host.h"
#include "tests/screen/machine_fixture.h"

namespace testing_lang {

// Cell c of the sheet is colour c, but for a hole of colour 0 at its pixels (4..5, 4..5),
// where the picture under it shows. Small-font glyph c (both copies) has colour c in its
// first column and the list colour 235 elsewhere, so that the panel's mark shows on it.
inline constexpr int kHoleX = 4, kHoleY = 4;
inline constexpr uint8_t kEditorPictureColour = 16 + kEditorSlot;    // slot 9
inline constexpr uint8_t kListPictureColour = 16 + kEditorBackSlot;  // slot 11
inline constexpr uint8_t kInterfacePaletteBase = kInterfaceSlot;

inline std::vector<uint8_t> EditorDataFile() {
  std::vector<uint8_t> data = testing_screen::MakeDataFile();
  uint8_t* sheet = data.data() + SlotPosition(kInterfaceSlot);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 320; ++x) {
      uint8_t v;
      if (y < 10 || y >= 80) {
        const int c = 48 + x / 6;
        v = x % 6 == 0 ? uint8_t(c) : 235;
      } else {
        const int c = (y / 10) * 32 + x / 10;
        const bool hole = (x % 10 == kHoleX || x % 10 == kHoleX + 1) &&
                          (y % 10 == kHoleY || y % 10 == kHoleY + 1);
        v = hole ? 0 : uint8_t(c);
      }
      sheet[y * 320 + x] = v;
    }
  return data;
}

// One step of scripted input.
struct FeedStep {
  enum Kind { kKey, kPress, kRelease, kCall } kind;
  uint8_t character = 0, scan = 0;
  int x = 0, y = 0;
  uint16_t buttons = 0;
  std::function<void(pc::Machine&)> call;
};

// Feeds the steps in order: a keystroke once the keyboard ring is empty (the game has taken
// the last one), a button press and its release a tenth of a second apart (the mouse is
// polled 25 times a second), a call once every keystroke before it has been taken.
class FeedingHost : public testing_common::ScriptedHost {
 public:
  std::deque<FeedStep> steps;

 protected:
  void AfterStep(pc::Machine& m) override {
    if (steps.empty() || m.Now() < readyAt_) return;
    const bool ringEmpty = m.Peek16(0x40, pc::kKbdHead) == m.Peek16(0x40, pc::kKbdTail);
    FeedStep& s = steps.front();
    switch (s.kind) {
      case FeedStep::kKey:
        if (!ringEmpty) return;
        m.PushKeystroke(s.character, s.scan);
        readyAt_ = m.Now() + testing_common::Cycles(0.005);
        break;
      case FeedStep::kPress:
        m.SetPointer(s.x, s.y);
        m.SetButtons(s.buttons);
        readyAt_ = m.Now() + testing_common::Cycles(0.1);
        break;
      case FeedStep::kRelease:
        m.SetButtons(0);
        readyAt_ = m.Now() + testing_common::Cycles(0.1);
        break;
      case FeedStep::kCall: {
        if (!ringEmpty) return;
        auto call = std::move(s.call);
        steps.pop_front();
        call(m);
        return;
      }
    }
    steps.pop_front();
  }

 private:
  uint64_t readyAt_ = 0;
};

class EditorTest : public testing_screen::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    static const std::vector<uint8_t> data = EditorDataFile();
    testing_screen::WriteFile(dir_ / "korvanta.dat", data);
    feeder_.capSeconds = 600;
    M().SetHost(&feeder_);
    // The pointer waits in the bottom right corner, where no screen here draws.
    M().SetPointer(319, 199);
    config.smoothFades = 0;
  }

  // --- input ---
  void Key(uint8_t character, uint8_t scan = 0) {
    feeder_.steps.push_back({FeedStep::kKey, character, scan});
  }
  void Ext(uint8_t scan) { Key(0, scan); }
  // Characters as typed: letters, digits and marks give their own code.
  void Type(const std::string& text) {
    for (char c : text) Key(uint8_t(c), 0x10);
  }
  void Click(int x, int y, uint16_t buttons = 1) {
    feeder_.steps.push_back({FeedStep::kPress, 0, 0, x, y, buttons});
    feeder_.steps.push_back({FeedStep::kRelease});
  }
  void Then(std::function<void(pc::Machine&)> call) {
    FeedStep s{FeedStep::kCall};
    s.call = std::move(call);
    feeder_.steps.push_back(std::move(s));
  }
  bool AllFed() const { return feeder_.steps.empty(); }

  // --- files ---
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  bool Has(const std::string& name) { return std::filesystem::exists(dir_ / name); }
  std::string Get(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // --- the screen, as the fixture's sheet shows it ---
  uint8_t Pixel(int x, int y) { return Vram()[y * 320 + x]; }
  // The code of the cell drawn at (column, row): its most common colour, leaving out what
  // small text, the list mark and the cursor bar put over parts of it.
  uint8_t CellCode(int column, int row) {
    int counts[256] = {};
    for (int r = 0; r < 10; ++r)
      for (int k = 0; k < 10; ++k) ++counts[Pixel(10 * column + k, 10 * row + r)];
    for (int c : {233, 235, 252, 0}) counts[c] = 0;
    int best = 0;
    for (int c = 1; c < 256; ++c) best = counts[c] > counts[best] ? c : best;
    return uint8_t(best);
  }
  uint8_t CellUnder(int column, int row) { return Pixel(10 * column + kHoleX, 10 * row + kHoleY); }
  std::string CellText(int column, int row, int length) {
    std::string s;
    for (int k = 0; k < length; ++k) s += char(CellCode(column + k, row));
    return s;
  }
  // Small-font text from pixel (x, y): each glyph's first column holds its code.
  std::string SmallText(int x, int y, int length) {
    std::string s;
    for (int k = 0; k < length; ++k) s += char(Pixel(x + 6 * k, y));
    return s;
  }

  FeedingHost feeder_;
};

}  // namespace testing_lang
