#include "battle/last_duel.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "rules/replay_file.h"
#include "rules/results.h"
#include "settings/config.h"

namespace {

// The duel on screen as it is fought, for the last-duel record.
ReplayRecorder lastDuel;
bool recordingDuel = false;

// The last duel as a replay in the play folder, written as every save of the game is (a
// temporary renamed into place on close), so a failed write keeps the older record. It is
// a convenience: a failure to write it is no reason to end the game.
void WriteLastDuel(const BattleState& s) {
  Replay& r = lastDuel.replay;
  lastDuel.End(DuelOutcome(s), s.turnCount);
  auto name = [](std::string_view n) {
    std::string upper(n.substr(0, 8));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  };
  r.program1.name = name(NameText(config.tankProgramA));
  r.program2.name = name(NameText(config.tankProgramB));
  r.fieldName = name(NameText(config.fieldName));
  r.options.maxTurns = std::max(s.turnCount, 1);
  const std::string text = FormatReplay(r);
  pc::Machine& m = pc::TheMachine();
  uint16_t handle;
  if (m.DosCreate(kLastDuelFile, handle) != pc::kDosOk) return;
  uint32_t done = 0;
  m.DosWrite(handle, text.data(), uint32_t(text.size()), done);
  m.DosClose(handle);
}

}  // namespace

bool keepLastDuel = true;

void NoteLastDuelTurn(const BattleState& s) {
  if (recordingDuel) lastDuel.Turn(s);
}

void NoteLastDuelKey() {
  if (recordingDuel) ++lastDuel.replay.keysRead;
}

void BeginLastDuel(const BattleState& s) {
  recordingDuel = keepLastDuel;
  if (recordingDuel) lastDuel.Begin(s);
}

void EndLastDuel(const BattleState& s) {
  if (recordingDuel) WriteLastDuel(s);
  recordingDuel = false;
}
