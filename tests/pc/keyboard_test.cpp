// The BIOS keyboard: translation of scan codes, the shift flags and the ring.
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace {

// Drives the emulated keyboard through key-down and key-up calls and checks what lands in the BIOS
// data area at segment 40h. A key press is turned into a character and a code, using the modifiers
// held at that moment, and stored in the ring. Drain plays the part of a program reading the
// keyboard: it empties the ring through the same head and tail words. Modifiers persist in a
// machine until released, so the order of calls within a test matters.
constexpr uint8_t kLShift = 0x2A, kRShift = 0x36, kCtrl = 0x1D, kAlt = 0x38, kCaps = 0x3A;

// Takes every waiting keystroke out of the ring, oldest first.
std::vector<std::pair<int, int>> Drain(pc::Machine& m) {
  // Reads from head up to tail and then stores the new head, which is what frees the slots. Equal
  // pointers mean an empty ring, so the result is then empty.
  std::vector<std::pair<int, int>> keys;
  uint16_t head = m.Peek16(0x40, pc::kKbdHead);
  while (head != m.Peek16(0x40, pc::kKbdTail)) {
    keys.push_back({m.Peek8(0x40, head), m.Peek8(0x40, head + 1)});
    // Two bytes make one slot. The ring starts at 1Eh and has 16 slots, so the step from 3Ch goes
    // back to 1Eh rather than to 3Eh.
    head = head + 2 == pc::kKbdRingEnd ? pc::kKbdRingStart : head + 2;
  }
  m.Poke16(0x40, pc::kKbdHead, head);
  return keys;
}

struct Stroke {
  const char* what;
  std::vector<uint8_t> held;  // modifier scans held down first
  uint8_t scan;
  // Tells apart keys that share a scan code: 48h gives character 0 from the keypad but E0h from
  // the grey cursor keys.
  bool extended;
  // Character 0 means the key has no ASCII value and is known by its code alone.
  int character, code;
};

TEST(Keyboard, TranslatesAsAUsLayoutBios) {
  const Stroke table[] = {
      {"a", {}, 0x1E, false, 'a', 0x1E},
      {"Shift+a", {kLShift}, 0x1E, false, 'A', 0x1E},
      {"right Shift+z", {kRShift}, 0x2C, false, 'Z', 0x2C},
      {"Ctrl+W", {kCtrl}, 0x11, false, 0x17, 0x11},
      {"Ctrl+A", {kCtrl}, 0x1E, false, 0x01, 0x1E},
      {"Alt+X", {kAlt}, 0x2D, false, 0, 0x2D},
      {"1", {}, 0x02, false, '1', 0x02},
      {"Shift+1", {kLShift}, 0x02, false, '!', 0x02},
      {"Shift+=", {kLShift}, 0x0D, false, '+', 0x0D},
      {"Shift+;", {kLShift}, 0x27, false, ':', 0x27},
      {"Shift+/", {kLShift}, 0x35, false, '?', 0x35},
      {"Alt+1", {kAlt}, 0x02, false, 0, 0x78},
      {"Enter", {}, 0x1C, false, 0x0D, 0x1C},
      {"Esc", {}, 0x01, false, 0x1B, 0x01},
      {"Backspace", {}, 0x0E, false, 0x08, 0x0E},
      {"Tab", {}, 0x0F, false, 0x09, 0x0F},
      {"Shift+Tab", {kLShift}, 0x0F, false, 0, 0x0F},
      {"Space", {}, 0x39, false, ' ', 0x39},
      {"F1", {}, 0x3B, false, 0, 0x3B},
      {"F10", {}, 0x44, false, 0, 0x44},
      {"Shift+F1", {kLShift}, 0x3B, false, 0, 0x54},
      {"Ctrl+F2", {kCtrl}, 0x3C, false, 0, 0x5F},
      {"Alt+F10", {kAlt}, 0x44, false, 0, 0x71},
      {"F11", {}, 0x57, false, 0, 0x85},
      {"keypad Up", {}, 0x48, false, 0, 0x48},
      {"keypad Down", {}, 0x50, false, 0, 0x50},
      {"grey Up", {}, 0x48, true, 0xE0, 0x48},
      {"grey PgDn", {}, 0x51, true, 0xE0, 0x51},
      {"grey Del", {}, 0x53, true, 0xE0, 0x53},
      {"keypad Home", {}, 0x47, false, 0, 0x47},
      {"Shift+keypad Home is a digit", {kLShift}, 0x47, false, '7', 0x47},
      {"Ctrl+grey Left", {kCtrl}, 0x4B, true, 0xE0, 0x73},
      {"keypad Enter", {}, 0x1C, true, 0x0D, 0xE0},
      {"keypad /", {}, 0x35, true, '/', 0xE0},
      {"keypad -", {}, 0x4A, false, '-', 0x4A},
  };
  for (const Stroke& s : table) {
    pc::Machine m;
    // The held keys are not released, so each row needs its own machine.
    for (uint8_t h : s.held) m.KeyDown(h);
    m.KeyDown(s.scan, s.extended);
    m.KeyUp(s.scan, s.extended);
    auto keys = Drain(m);
    // Exactly one entry also shows that neither the modifiers nor the release stored anything. The
    // assertion stops the test before keys[0] could read an empty vector.
    ASSERT_EQ(keys.size(), 1u) << s.what;
    EXPECT_EQ(keys[0].first, s.character) << s.what;
    EXPECT_EQ(keys[0].second, s.code) << s.what;
  }
}

TEST(Keyboard, ShiftKeysAndUnassignedCombinationsStoreNothing) {
  pc::Machine m;
  for (uint8_t scan : {kLShift, kRShift, kCtrl, kAlt, kCaps}) m.KeyDown(scan);
  m.KeyDown(0x2A, true);  // the fake shift before a grey key
  // Alt has to go first, because Alt+1 does have a code (78h). Ctrl stays down for the next press.
  m.KeyUp(kAlt);
  m.KeyDown(0x02);  // Ctrl+1 has no code
  EXPECT_TRUE(Drain(m).empty());
}

TEST(Keyboard, FlagsFollowShiftCtrlAltAndCapsLock) {
  pc::Machine m;
  auto flags = [&] { return m.Peek8(0x40, pc::kKbdFlags); };
  m.KeyDown(kLShift);
  EXPECT_EQ(flags(), 0x02);
  m.KeyDown(kRShift);
  EXPECT_EQ(flags(), 0x03);
  m.KeyUp(kLShift);
  EXPECT_EQ(flags(), 0x01);
  m.KeyUp(kRShift);
  m.KeyDown(kCtrl);
  m.KeyDown(kCtrl, true);
  // The two Ctrl keys share flag bit 04h but are tracked apart, so releasing one must not clear
  // the bit while the other is held.
  m.KeyUp(kCtrl);
  EXPECT_EQ(flags(), 0x04) << "the right Ctrl is still down";
  m.KeyUp(kCtrl, true);
  m.KeyDown(kAlt, true);
  EXPECT_EQ(flags(), 0x08);
  m.KeyUp(kAlt, true);
  EXPECT_EQ(flags(), 0x00);

  // Caps Lock toggles once per press, however long it is held.
  m.KeyDown(kCaps);
  // A second key-down without a release is auto-repeat. If it toggled too, the flag would be back
  // at 0 here.
  m.KeyDown(kCaps);
  m.KeyUp(kCaps);
  EXPECT_EQ(flags(), 0x40);
  m.KeyDown(0x10);
  m.KeyDown(kLShift);
  // Shift reverses Caps Lock for letters, so the same scan gives 'Q' before and 'q' now.
  m.KeyDown(0x10);
  m.KeyUp(kLShift);
  m.KeyDown(kCaps);
  m.KeyUp(kCaps);
  EXPECT_EQ(flags(), 0x00);
  EXPECT_EQ(Drain(m), (std::vector<std::pair<int, int>>{{'Q', 0x10}, {'q', 0x10}}));
}

TEST(Keyboard, AltWithKeypadDigitsComposesACode) {
  pc::Machine m;
  m.KeyDown(kAlt);
  for (uint8_t scan : {0x4F, 0x4C, 0x49}) {  // keypad 1 5 9
    m.KeyDown(scan);
    m.KeyUp(scan);
  }
  EXPECT_TRUE(Drain(m).empty());
  // The digits build a decimal number, ((1 * 10) + 5) * 10 + 9 = 159, which is stored with code 0
  // when Alt is released.
  m.KeyUp(kAlt);
  EXPECT_EQ(Drain(m), (std::vector<std::pair<int, int>>{{159, 0}}));
}

TEST(Keyboard, FullRingDropsTheKeyAndWraps) {
  pc::Machine m;
  // A full ring refuses the new key and keeps the old ones: of 20 pushes the first 15 stay, 'a' to
  // 'o'.
  for (int i = 0; i < 20; ++i) m.PushKeystroke(uint8_t('a' + i), uint8_t(i));
  auto keys = Drain(m);
  ASSERT_EQ(keys.size(), 15u) << "16 slots, one always free";
  EXPECT_EQ(keys.front().first, 'a');
  EXPECT_EQ(keys.back().first, 'a' + 14);
  // Now head = tail in the middle of the ring: more keys wrap past its end.
  for (int i = 0; i < 15; ++i) m.PushKeystroke('x', 0x2D);
  // The drain left both pointers at 1Eh + 15 * 2 = 3Ch, so the second 'x' already wrapped to 1Eh.
  // This sixteenth key finds the ring full and is dropped.
  m.PushKeystroke('y', 0x15);
  EXPECT_EQ(Drain(m).size(), 15u);
  EXPECT_EQ(m.Peek16(0x40, pc::kKbdHead), m.Peek16(0x40, pc::kKbdTail));
}

TEST(Keyboard, RingStartsEmptyAndPrinterPortsFollowTheSettings) {
  for (bool lpt1 : {true, false}) {
    pc::MachineSettings s;
    s.lpt1 = lpt1;
    pc::Machine m(s);
    EXPECT_EQ(m.Peek16(0x40, pc::kKbdHead), 0x1E);
    EXPECT_EQ(m.Peek16(0x40, pc::kKbdTail), 0x1E);
    // A base address of 0 tells a program that the port is absent.
    EXPECT_EQ(m.Peek16(0x40, pc::kLptBase1), lpt1 ? 0x378 : 0);
    EXPECT_EQ(m.Peek16(0x40, pc::kLptBase2), 0);
  }
}

}  // namespace
