// The arena's trace as the command line writes it: one JSON object per line, a turn's state
// with its effects and explosions, or the end of a duel.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/arena.h"

// A string as a quoted JSON value, escaped as the JSON library escapes it, for the writers that
// put their summaries together by hand.
std::string JsonString(const std::string& text);

// The field's cells row by row, two hex digits each, as the trace writes them.
std::string GridText(const BattleState& s);

// The trace record of the state after a turn, with the turn's effects and explosion centres.
void AppendTurnRecord(std::string& out, const BattleState& s, int duel,
                      const std::vector<std::pair<int, int>>& effects,
                      const std::vector<std::pair<int, int>>& explosions);
// The record of a duel's end, with the wins of the series so far.
void AppendEndRecord(std::string& out, const BattleState& s, int duel, DuelEnd end, int turns);

// A trace that hands each record to `line` as one JSON line, without its line end.
TraceSink JsonTrace(std::function<void(std::string_view line)> line);
