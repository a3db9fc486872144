#include "battle/battle_loop.h"

#include <algorithm>
#include <string>

#include "battle/battle_sound.h"
#include "battle/display.h"
#include "battle/last_duel.h"
#include "pc/machine.h"
#include "rules/interpreter.h"
#include "rules/results.h"
#include "rules/turn.h"
#include "screen/fonts.h"
#include "screen/palette.h"
#include "settings/config.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"
#include "sys/music.h"
#include "sys/sound.h"
#include "sys/timer.h"

namespace {

using namespace char_code;
using namespace scan_code;

// The mode buttons' click boxes, in screen pixels.
struct Box {
  int x1, x2, y1, y2;
};
constexpr Box kModeButtons[3] = {{215, 237, 178, 187}, {249, 271, 178, 187}, {283, 305, 178, 187}};

// The tick last seen by the frame pacing.
int8_t lastTick = 0;
// A click made while a turn was being shown, carried out at the end of the turn: a click is
// shorter than a turn and would otherwise be lost.
BattleCommand clickDuringTurn = BattleCommand::kNone;

bool AnyButton() { return (mouseState.mouseButtons & (kLeftButton | kRightButton)) != 0; }

void WaitNextTick() {
  pc::Machine& m = pc::TheMachine();
  const int8_t start = timerState.tickCount;
  while (timerState.tickCount == start) m.Idle();
}

void RedrawView(const BattleState& s) {
  DrawField(s);
  // A destroyed tank stays off the view: its explosion has taken its place.
  if (s.tank1.alive) DrawTank(s, s.tank1, 1);
  if (s.tank2.alive) DrawTank(s, s.tank2, 2);
}

// --- the hooks ---

void TraceHook(BattleState&, const TankState& t, int number) { ShowTrace(t, number); }

void PollInputHook(BattleState& s) {
  // A fast turn waits for nothing; once a turn the machine goes on with its time, its
  // interrupts and the user's keys, or a key could never come in to end fast mode.
  if (s.displayMode == kFastMode) pc::TheMachine().Idle();
  while (clickDuringTurn != BattleCommand::kNone || KeyWaiting() || AnyButton()) {
    HandleBattleInput(s);
  }
  // The window is being closed: its Escape may have gone to an earlier wait.
  if (pc::TheMachine().CloseRequested()) CarryOutCommand(s, BattleCommand::kEndSeries);
}

void SeedHook(BattleState& s) {
  const pc::DosTime t = pc::TheMachine().DosGetTime();
  SeedRandom(
      s, static_cast<uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths));
}

void ChooseStartCellHook(BattleState& s, const TankState&, int number, int16_t& x, int16_t& y) {
  PlaceTankInteractively(s, number, x, y);
}

void BeginFrameHook(BattleState& s, int frame) {
  // Everything the turn computes is done before its first frame; each frame then waits for
  // its own tick, so a turn lasts twenty ticks.
  if (frame == 0) lastTick = timerState.tickCount;
  if (s.displayMode != kFastMode) {
    pc::Machine& m = pc::TheMachine();
    while (timerState.tickCount == lastTick) m.Idle();
    lastTick = timerState.tickCount;
    if (clickDuringTurn == BattleCommand::kNone) {
      clickDuringTurn = MouseCommand(mouseState.mouseButtons, mouseState.mouseX, mouseState.mouseY);
    }
  }
  ComposeTurnFrame(s, frame);
}

void ShowShellHook(BattleState& s, int slot, int frame) { ShowShellFrame(s, slot, frame); }

void ShowExplosionHook(BattleState& s, int x, int y, int picture) {
  ShowExplosionCell(s, x, y, picture);
}

void FinishPassHook(BattleState&) { WaitNextTick(); }

BattleHooks MakeScreenHooks() {
  BattleHooks h;
  SetBattleSoundHooks(h);
  h.showTrace = TraceHook;
  h.stepWait = HandleBattleInput;
  h.pollInput = PollInputHook;
  h.keyHit = [](BattleState& s, int16_t value) {
    const bool hit = BiosKeyBufferHit(s, value);
    if (hit) NoteLastDuelKey();
    return hit;
  };
  h.seedRandom = SeedHook;
  h.chooseStartCell = ChooseStartCellHook;
  h.beginFrame = BeginFrameHook;
  h.showShell = ShowShellHook;
  h.showExplosion = ShowExplosionHook;
  h.finishPass = FinishPassHook;
  h.turnEnded = [](BattleState& s) { NoteLastDuelTurn(s); };
  return h;
}

std::string_view ProgramName(int number) {
  return NameText(number == 2 ? config.tankProgramB : config.tankProgramA);
}

}  // namespace

const BattleHooks& ScreenHooks() {
  static const BattleHooks hooks = MakeScreenHooks();
  return hooks;
}

BattleCommand KeyCommand(uint8_t character, uint8_t scan) {
  if (character == kEnter) return BattleCommand::kEndDuel;
  if (character == kEsc) return BattleCommand::kEndSeries;
  if (character != 0) return BattleCommand::kNone;
  switch (scan) {
    case kF1:
      return BattleCommand::kStepMode;
    case kF2:
      return BattleCommand::kNormalMode;
    case kF3:
      return BattleCommand::kFastMode;
    default:
      return BattleCommand::kNone;
  }
}

BattleCommand MouseCommand(uint16_t buttons, int x, int y) {
  if (buttons & kRightButton) return BattleCommand::kEndSeries;
  if (!(buttons & kLeftButton)) return BattleCommand::kNone;
  static constexpr BattleCommand kModes[3] = {BattleCommand::kStepMode, BattleCommand::kNormalMode,
                                              BattleCommand::kFastMode};
  for (int i = 0; i < 3; ++i) {
    const Box& b = kModeButtons[i];
    if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) return kModes[i];
  }
  return BattleCommand::kEndDuel;
}

void CarryOutCommand(BattleState& s, BattleCommand command) {
  const uint8_t before = s.displayMode;
  switch (command) {
    case BattleCommand::kStepMode:
      s.displayMode = kStepMode;
      break;
    case BattleCommand::kNormalMode:
      s.displayMode = kNormalMode;
      break;
    case BattleCommand::kFastMode:
      s.displayMode = kFastMode;
      break;
    case BattleCommand::kEndDuel:
      s.abortDuel = true;
      break;
    case BattleCommand::kEndSeries:
      s.abortDuel = true;
      s.duelsLeft = 1;
      break;
    case BattleCommand::kNone:
      break;
  }
  if (before == kFastMode && s.displayMode != kFastMode) RedrawView(s);
}

void HandleBattleInput(BattleState& s) {
  pc::Machine& m = pc::TheMachine();
  // A click made during the turn's frames is the command, as if the button were still held.
  BattleCommand command = clickDuringTurn;
  clickDuringTurn = BattleCommand::kNone;
  while (command == BattleCommand::kNone && !KeyWaiting()) {
    command = MouseCommand(mouseState.mouseButtons, mouseState.mouseX, mouseState.mouseY);
    if (command != BattleCommand::kNone) break;
    m.Idle();
  }
  WaitButtonsUp();
  // A key takes the place of the click.
  if (KeyWaiting()) {
    const uint8_t c = GetKey();
    command = KeyCommand(c, extendedScan);
  }
  CarryOutCommand(s, command);
}

void RunDuel(BattleState& s) {
  clickDuringTurn = BattleCommand::kNone;
  RunDuelTurns(s, 0);
  if (s.displayMode == kFastMode) {
    s.displayMode = kNormalMode;
    RedrawView(s);
  }
  DiscardKeys();
  HideCursor();
  SetMouseRange(0, kMouseXMax, 0, kMouseYMax);
  FinishExplosions(s);
  s.duelsLeft = static_cast<uint8_t>(s.duelsLeft - 1);
  if (s.duelsLeft == 0) musicState.musicFading = true;
  // From the colours on screen, which are grey when the display is set to grey.
  Palette shown;
  std::copy_n(pc::TheMachine().Dac(), shown.size(), shown.begin());
  FadeToWhite(shown);
  if (s.duelsLeft == 0) {
    StopMusic();
    if (timerState.sampleMode) LeaveSampleMode();
  }
  CountDuel(s);
}

void PlaceTankInteractively(BattleState& s, int number, int16_t& x, int16_t& y) {
  pc::Machine& m = pc::TheMachine();
  HideCursor();
  DrawCellText(5, 9, " !!!!!!!!%");
  DrawCellText(5, 10, "899999999=");
  DrawSmallText(5, 9, "USTAW " + std::string(ProgramName(number)), 0, -2);
  ShowCursor();
  while (!KeyWaiting() && !AnyButton()) m.Idle();
  DiscardKeys();
  WaitButtonsUp();
  HideCursor();
  // The field view only: the tanks are drawn once both are placed.
  DrawField(s);

  int cx = 4, cy = 4;
  for (bool confirmed = false; !confirmed;) {
    HideCursor();
    DrawOnScreen(s, kCellPixels * cx, kCellPixels * cy, kStartCursorPicture);
    ShowCursor();
    int nx = cx, ny = cy;
    for (bool input = false; !input;) {
      if (KeyWaiting()) {
        input = true;
        const uint8_t c = GetKey();
        if (c == kEnter || c == kEsc) {
          confirmed = true;
        } else if (c == 0) {
          if (extendedScan == kLeft) nx = std::max(cx - 1, 0);
          if (extendedScan == kRight) nx = std::min(cx + 1, kViewCells - 1);
          if (extendedScan == kUp) ny = std::max(cy - 1, 0);
          if (extendedScan == kDown) ny = std::min(cy + 1, kViewCells - 1);
        }
      } else if ((mouseState.mouseButtons & kLeftButton) && mouseState.mouseX < kViewPixels &&
                 mouseState.mouseY < kViewPixels) {
        input = confirmed = true;
        nx = mouseState.mouseX / kCellPixels;
        ny = mouseState.mouseY / kCellPixels;
      } else if (mouseState.mouseButtons & kRightButton) {
        // The right button counts as Escape.
        input = confirmed = true;
      } else {
        m.Idle();
      }
    }
    // The cursor leaves its cell.
    HideCursor();
    DrawOnScreen(s, kCellPixels * cx, kCellPixels * cy, TerrainPicture(CellAt(s, cx, cy)));
    cx = nx;
    cy = ny;
  }
  WaitButtonsUp();
  HideCursor();
  DrawField(s);
  x = static_cast<int16_t>(cx);
  y = static_cast<int16_t>(cy);
}

bool BiosKeyBufferHit(BattleState&, int16_t value) {
  pc::Machine& m = pc::TheMachine();
  uint16_t p = m.Peek16(0x40, pc::kKbdHead);
  const uint16_t tail = m.Peek16(0x40, pc::kKbdTail);
  // The ring holds 32 bytes; a damaged head or tail must not make this spin.
  for (int n = 0; n < pc::kKbdRingEnd - pc::kKbdRingStart && p != tail; ++n) {
    if (p < pc::kKbdRingStart || p >= pc::kKbdRingEnd) return false;
    const uint8_t b = m.Peek8(0x40, p);
    const bool hit = (b >= 'a' && b <= 'z') ? b - 32 == value : b % 100 == value;
    if (hit) return true;
    ++p;
    if (p == pc::kKbdRingEnd) p = pc::kKbdRingStart;
  }
  return false;
}
