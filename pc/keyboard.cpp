/*
 * Turns key presses and releases into BIOS keystrokes in emulated memory. KeyDown lets shift, lock
 * and Insert keys change the flag byte, gathers Alt + keypad digits, and hands the rest to
 * Translate, whose result Push stores in the ring. KeyUp clears shift flags and stores a composed
 * code once no Alt is held. Flags and ring live in the BIOS data area, where the program can reach
 * them; what the flag byte cannot express, such as which Ctrl is down, stays in the object.
 * Translate reads the flags as they stand, so KeyDown must update them first.
 */
#include "pc/keyboard.h"

#include <cstring>

namespace pc {

namespace {

// Offsets in the BIOS data area. The ring holds (3Eh - 1Eh) / 2 = 16 words, and kRingEnd is the
// first offset past it.
constexpr uint16_t kHead = 0x1A, kTail = 0x1C, kRingStart = 0x1E, kRingEnd = 0x3E;
constexpr uint16_t kFlags = 0x17;
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08,
                  kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;

// One key's keystroke words (character | scan << 8) unshifted, with Shift, Ctrl and Alt;
// 0 = nothing stored.
struct KeyCodes {
  uint16_t normal, shift, ctrl, alt;
};

// The shift binds tighter than the or: K('a', 0x1E) is 1E61h.
constexpr uint16_t K(uint8_t ch, uint8_t scan) { return uint16_t(ch | scan << 8); }

// Non-letter keys of the main block, by scan code. Letters are computed (Caps Lock).
constexpr KeyCodes MainKey(uint8_t scan) {
  switch (scan) {
    case 0x01:
      return {K(0x1B, 1), K(0x1B, 1), K(0x1B, 1), K(0, 1)};
    case 0x02:
      return {K('1', 2), K('!', 2), 0, K(0, 0x78)};
    case 0x03:
      return {K('2', 3), K('@', 3), K(0, 3), K(0, 0x79)};
    case 0x04:
      return {K('3', 4), K('#', 4), 0, K(0, 0x7A)};
    case 0x05:
      return {K('4', 5), K('$', 5), 0, K(0, 0x7B)};
    case 0x06:
      return {K('5', 6), K('%', 6), 0, K(0, 0x7C)};
    case 0x07:
      return {K('6', 7), K('^', 7), K(0x1E, 7), K(0, 0x7D)};
    case 0x08:
      return {K('7', 8), K('&', 8), 0, K(0, 0x7E)};
    case 0x09:
      return {K('8', 9), K('*', 9), 0, K(0, 0x7F)};
    case 0x0A:
      return {K('9', 0x0A), K('(', 0x0A), 0, K(0, 0x80)};
    case 0x0B:
      return {K('0', 0x0B), K(')', 0x0B), 0, K(0, 0x81)};
    case 0x0C:
      return {K('-', 0x0C), K('_', 0x0C), K(0x1F, 0x0C), K(0, 0x82)};
    case 0x0D:
      return {K('=', 0x0D), K('+', 0x0D), 0, K(0, 0x83)};
    case 0x0E:
      return {K(8, 0x0E), K(8, 0x0E), K(0x7F, 0x0E), K(0, 0x0E)};
    case 0x0F:
      return {K(9, 0x0F), K(0, 0x0F), K(0, 0x94), K(0, 0xA5)};
    case 0x1A:
      return {K('[', 0x1A), K('{', 0x1A), K(0x1B, 0x1A), K(0, 0x1A)};
    case 0x1B:
      return {K(']', 0x1B), K('}', 0x1B), K(0x1D, 0x1B), K(0, 0x1B)};
    case 0x1C:
      return {K(0x0D, 0x1C), K(0x0D, 0x1C), K(0x0A, 0x1C), K(0, 0x1C)};
    case 0x27:
      return {K(';', 0x27), K(':', 0x27), 0, K(0, 0x27)};
    case 0x28:
      return {K('\'', 0x28), K('"', 0x28), 0, K(0, 0x28)};
    case 0x29:
      return {K('`', 0x29), K('~', 0x29), 0, K(0, 0x29)};
    case 0x2B:
      return {K('\\', 0x2B), K('|', 0x2B), K(0x1C, 0x2B), K(0, 0x2B)};
    case 0x33:
      return {K(',', 0x33), K('<', 0x33), 0, K(0, 0x33)};
    case 0x34:
      return {K('.', 0x34), K('>', 0x34), 0, K(0, 0x34)};
    case 0x35:
      return {K('/', 0x35), K('?', 0x35), 0, K(0, 0x35)};
    case 0x37:
      return {K('*', 0x37), K('*', 0x37), K(0, 0x96), K(0, 0x37)};
    case 0x39:
      return {K(' ', 0x39), K(' ', 0x39), K(' ', 0x39), K(' ', 0x39)};
    case 0x4A:
      return {K('-', 0x4A), K('-', 0x4A), K(0, 0x8E), K(0, 0x4A)};
    case 0x4E:
      return {K('+', 0x4E), K('+', 0x4E), K(0, 0x90), K(0, 0x4E)};
    case 0x57:
      return {K(0, 0x85), K(0, 0x87), K(0, 0x89), K(0, 0x8B)};
    case 0x58:
      return {K(0, 0x86), K(0, 0x88), K(0, 0x8A), K(0, 0x8C)};
  }
  return {0, 0, 0, 0};
}

// The cursor block: keypad keys (character 0) and the grey keys (character E0h) share
// their scan codes; the keypad ones give digits with Num Lock or Shift.
struct CursorKey {
  uint8_t scan, digit, ctrlScan, altGreyScan;
};
constexpr CursorKey kCursorKeys[] = {
    {0x47, '7', 0x77, 0x97}, {0x48, '8', 0x8D, 0x98}, {0x49, '9', 0x84, 0x99},
    {0x4B, '4', 0x73, 0x9B}, {0x4C, '5', 0x8F, 0},    {0x4D, '6', 0x74, 0x9D},
    {0x4F, '1', 0x75, 0x9F}, {0x50, '2', 0x91, 0xA0}, {0x51, '3', 0x76, 0xA1},
    {0x52, '0', 0x92, 0xA2}, {0x53, '.', 0x93, 0xA3}};

const CursorKey* FindCursorKey(uint8_t scan) {
  for (const CursorKey& k : kCursorKeys) {
    if (k.scan == scan) return &k;
  }
  return nullptr;
}

// Letters by scan code, the three rows of the US layout.
char LetterOf(uint8_t scan) {
  static constexpr char kRow1[] = "qwertyuiop";  // 10h..19h
  static constexpr char kRow2[] = "asdfghjkl";   // 1Eh..26h
  static constexpr char kRow3[] = "zxcvbnm";     // 2Ch..32h
  // Each row is one run of scan codes, so 20h gives kRow2[2], 'd'. The 0 for other keys lets
  // Translate use the result as a condition.
  if (scan >= 0x10 && scan <= 0x19) return kRow1[scan - 0x10];
  if (scan >= 0x1E && scan <= 0x26) return kRow2[scan - 0x1E];
  if (scan >= 0x2C && scan <= 0x32) return kRow3[scan - 0x2C];
  return 0;
}

}  // namespace

Keyboard::Keyboard(Memory& memory) : memory_(memory) {
  // Equal head and tail mean an empty ring.
  memory_.SetBda16(kHead, kRingStart);
  memory_.SetBda16(kTail, kRingStart);
  memory_.SetBda8(kFlags, 0);
  memory_.SetBda16(0x80, kRingStart);  // the ring's bounds, where the BIOS keeps them
  memory_.SetBda16(0x82, kRingEnd);
}

void Keyboard::SetFlagBit(uint8_t bit, bool on) {
  uint8_t f = Flags();
  memory_.SetBda8(kFlags, on ? f | bit : f & ~bit);
}

bool Keyboard::Push(uint8_t character, uint8_t scan) {
  uint16_t head = memory_.Bda16(kHead);
  uint16_t tail = memory_.Bda16(kTail);
  // The tail lies in memory that a program can write; an odd or outside value would send the two
  // bytes below to the wrong place.
  if (tail < kRingStart || tail >= kRingEnd || (tail & 1)) tail = kRingStart;  // sanity
  // From 3Ch the next slot is 3Eh, which wraps to 1Eh. One slot always stays free, since a ring
  // filled completely would have head equal to tail and look empty; so 15 keystrokes fit.
  uint16_t next = tail + 2 == kRingEnd ? kRingStart : tail + 2;
  if (next == head) return false;  // full
  memory_.SetBda8(tail, character);
  memory_.SetBda8(tail + 1, scan);
  memory_.SetBda16(kTail, next);
  return true;
}

int Keyboard::Translate(uint8_t scan, bool extended) const {
  uint8_t f = Flags();
  bool shift = f & (kLeftShift | kRightShift);
  // Where several are held, Alt wins over Ctrl and Ctrl over Shift, in each branch below.
  bool ctrl = f & kCtrl, alt = f & kAlt;
  if (extended) {
    // Grey Enter and grey slash are not in the cursor table, so they are answered before the
    // lookup.
    if (scan == 0x1C) return alt ? K(0, 0xA6) : ctrl ? K(0x0A, 0xE0) : K(0x0D, 0xE0);
    if (scan == 0x35) return alt ? K(0, 0xA4) : ctrl ? K(0, 0x95) : K('/', 0xE0);
    const CursorKey* k = FindCursorKey(scan);
    if (!k || scan == 0x4C) return -1;
    if (alt) return K(0, k->altGreyScan);
    if (ctrl) return K(0xE0, k->ctrlScan);
    return K(0xE0, scan);
  }
  if (scan >= 0x3B && scan <= 0x44) {  // F1..F10
    // Each shift state has its own run of ten codes. Shift + F3 (3Dh) gives 54h + 3Dh - 3Bh = 56h.
    uint8_t base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return K(0, uint8_t(base + scan - 0x3B));
  }
  if (const CursorKey* k = FindCursorKey(scan)) {
    if (alt) return -1;  // Alt + keypad digits compose a code instead
    if (ctrl) return K(0, k->ctrlScan);
    // Num Lock and Shift cancel each other: with both on, keypad 7 gives 4700h (Home) instead of a
    // digit.
    bool digits = bool(f & kNumLock) != shift;
    if (digits) return K(k->digit, scan);
    return scan == 0x4C ? K(0, 0x4C) : K(0, scan);
  }
  if (char letter = LetterOf(scan)) {
    if (alt) return K(0, scan);
    // Ctrl + C gives 'c' - 'a' + 1 = 3, with the key's scan 2Eh: 2E03h.
    if (ctrl) return K(uint8_t(letter - 'a' + 1), scan);
    bool upper = bool(f & kCapsLock) != shift;
    return K(uint8_t(upper ? letter - 'a' + 'A' : letter), scan);
  }
  KeyCodes codes = MainKey(scan);
  uint16_t word = alt ? codes.alt : ctrl ? codes.ctrl : shift ? codes.shift : codes.normal;
  return word ? word : -1;
}

void Keyboard::KeyDown(uint8_t scan, bool extended) {
  switch (scan) {
    case 0x2A:
    case 0x36:
      // E0 2A / E0 36 are the fake shifts some keyboards send around the grey keys.
      if (!extended) SetFlagBit(scan == 0x2A ? kLeftShift : kRightShift, true);
      return;
    case 0x1D:
      (extended ? rightCtrl_ : leftCtrl_) = true;
      SetFlagBit(kCtrl, true);
      return;
    case 0x38:
      if (!(Flags() & kAlt)) altNumber_ = -1;  // a fresh Alt starts a fresh code
      (extended ? rightAlt_ : leftAlt_) = true;
      SetFlagBit(kAlt, true);
      return;
    case 0x3A:
      if (!capsHeld_) SetFlagBit(kCapsLock, !(Flags() & kCapsLock));
      capsHeld_ = true;
      return;
    case 0x45:
      if (!extended) {
        if (!numHeld_) SetFlagBit(kNumLock, !(Flags() & kNumLock));
        numHeld_ = true;
        return;
      }
      break;
    case 0x46:
      if (!extended) {
        if (!scrollHeld_) SetFlagBit(kScrollLock, !(Flags() & kScrollLock));
        scrollHeld_ = true;
      }
      return;
    case 0x52:
      // Insert toggles only when the key really means Insert: a keypad 0 that types a digit, with
      // either Num Lock or Shift but not both, does not count. Unlike the lock keys it then goes
      // on to store a keystroke.
      if (!(Flags() & (kAlt | kCtrl)) && !insertHeld_ &&
          (extended || !(bool(Flags() & kNumLock) != bool(Flags() & (kLeftShift | kRightShift))))) {
        SetFlagBit(kInsert, !(Flags() & kInsert));
      }
      insertHeld_ = true;
      break;
  }
  if (!extended && (Flags() & kAlt) && !(Flags() & kCtrl)) {
    const CursorKey* k = FindCursorKey(scan);
    if (k && k->digit >= '0' && k->digit <= '9') {
      // Keeps the last three digits: 1, 0, 6, 5 gives 1065 % 1000 = 65. The -1 for "no digit yet"
      // differs from a typed 0, which does store a character.
      altNumber_ = ((altNumber_ < 0 ? 0 : altNumber_) * 10 + (k->digit - '0')) % 1000;
      return;
    }
  }
  int word = Translate(scan, extended);
  if (word >= 0) Push(uint8_t(word), uint8_t(word >> 8));
}

void Keyboard::KeyUp(uint8_t scan, bool extended) {
  switch (scan) {
    case 0x2A:
    case 0x36:
      if (!extended) SetFlagBit(scan == 0x2A ? kLeftShift : kRightShift, false);
      break;
    case 0x1D:
      (extended ? rightCtrl_ : leftCtrl_) = false;
      // The flag stays on while the other Ctrl key is still held.
      SetFlagBit(kCtrl, leftCtrl_ || rightCtrl_);
      break;
    case 0x38:
      (extended ? rightAlt_ : leftAlt_) = false;
      SetFlagBit(kAlt, leftAlt_ || rightAlt_);
      if (!(Flags() & kAlt) && altNumber_ >= 0) {
        // Only the low byte is stored, so 300 gives character 44. The scan half is 0, as no single
        // key stands for it.
        Push(uint8_t(altNumber_), 0);
        altNumber_ = -1;
      }
      break;
    case 0x3A:
      capsHeld_ = false;
      break;
    case 0x45:
      if (!extended) numHeld_ = false;
      break;
    case 0x46:
      if (!extended) scrollHeld_ = false;
      break;
    case 0x52:
      insertHeld_ = false;
      break;
  }
}

}  // namespace pc
