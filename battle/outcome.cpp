/*
 * Turns the result kept in BattleState into three text lines and a picture number, which a thin
 * wrapper hands to ShowBanner. Making a banner's content is separate from showing it, so the text
 * can be built without drawing.
 */
#include "battle/outcome.h"

#include <algorithm>
#include <string_view>

#include "rules/results.h"
#include "screen/pictures.h"
#include "settings/config.h"

namespace {

void Show(const OutcomeBanner& b) { ShowBanner(b.line1, b.line2, b.line3, b.kind); }

}  // namespace

OutcomeBanner DuelOutcomeBanner(const BattleState& s) {
  const std::string a(NameText(config.tankProgramA)), b(NameText(config.tankProgramB));
  switch (DuelOutcome(s)) {
    case DuelEnd::kTank1Won:
      return {a, "POKONAc", b, 2};
    case DuelEnd::kTank2Won:
      // Program A stays on the first line even when tank 2 won; the middle line states the result
      // from its side.
      return {a, "PRZEGRAc Z", b, 2};
    case DuelEnd::kDraw:
      return {a, "ZREMISOWAc Z", b, 3};
    case DuelEnd::kBrokenOff:
      break;
  }
  return {"WALKA", "ZOSTAcA", "PRZERWANA", 4};
}

OutcomeBanner SeriesScoreBanner(const BattleState& s) {
  return {std::string(NameText(config.tankProgramA)),
          std::to_string(s.wins1) + ":" + std::to_string(s.wins2),
          std::string(NameText(config.tankProgramB)), 3};
}

void ShowDuelOutcome(const BattleState& s) { Show(DuelOutcomeBanner(s)); }

void ShowSeriesScore(const BattleState& s) { Show(SeriesScoreBanner(s)); }
