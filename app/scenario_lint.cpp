// The checks of a scenario file for `korvanta lint`.
#include "app/scenario_lint.h"

#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/scenario_duel.h"
#include "rules/setup.h"

namespace {

// Loads a scenario and turns whatever would not play as written into findings, each with a file
// line, a severity and a message. LintScenario judges the opponent's program and the field, then
// passes the duel to CheckKeys, which judges the start keys in the description. Both append to one
// vector, so findings come out in the order of the checks and not by line number. They end up
// either on stdout or as one entry in the caller's JSON report.
struct Finding {
  int line;  // of the file: 1 the program, 2 the field, 3..13 the description
  bool error;
  std::string message;
};

// The stored length is clamped to the size of the array, so a larger length cannot carry the view
// past its end. The view borrows the line's bytes and must not outlive the line.
std::string_view LineText(const TextPageLine& line) {
  return {reinterpret_cast<const char*>(line.chars),
          size_t(std::min<int>(line.length, sizeof line.chars))};
}

struct Key {
  char letter;
  const char* meaning;
  int max;
};
// Case tells the tanks apart: small letters are yours, capitals the opponent's. The 9 bounds only
// what a key may say; a smaller field is checked against its own side in CheckKeys.
const Key kKeys[] = {{'x', "your tank's column", 9},
                     {'y', "your tank's row", 9},
                     {'d', "your tank's direction", 3},
                     {'X', "the opponent's column", 9},
                     {'Y', "the opponent's row", 9},
                     {'D', "the opponent's direction", 3},
                     {'a', "the atoms", 100}};

void CheckKeys(const ScenarioDuel& duel, std::vector<Finding>& out) {
  const TextPageLine& last = duel.scenario.lines[kDescriptionLines - 1];
  const std::string_view text = LineText(last);
  for (const Key& k : kKeys) {
    const char key[2] = {k.letter, ':'};
    // StartKey answers 255 when it has no usable value, so the key must first be found in the
    // text; otherwise a key left out would be reported as a bad number.
    if (text.find(std::string_view(key, 2)) == std::string_view::npos) continue;
    if (StartKey(last, k.letter, k.max) == 255) {
      out.push_back({13, true,
                     std::string(key, 2) + " is not a number in 0.." + std::to_string(k.max) +
                         " (a blank or a comma right after the colon counts too): " + k.meaning +
                         " is chosen as if the key were not there"});
    }
  }
  for (int i = 0; i + 1 < kDescriptionLines; ++i) {
    const std::string_view line = LineText(duel.scenario.lines[i]);
    for (const Key& k : kKeys) {
      const char key[2] = {k.letter, ':'};
      // Only a key with a usable value is reported here, so prose that merely contains "x:" stays
      // unreported. The break below keeps it to one warning a line.
      if (line.find(std::string_view(key, 2)) != std::string_view::npos &&
          StartKey(duel.scenario.lines[i], k.letter, k.max) != 255) {
        out.push_back({3 + i, false,
                       std::string(key, 2) +
                           " here does nothing: the start keys count only on the last line of "
                           "the description (line 13)"});
        break;
      }
    }
  }
  const StartValues v = StartValuesOf(last);
  const struct {
    uint8_t x, y;
    const char* whose;
  } starts[] = {{v.x1, v.y1, "your tank"}, {v.x2, v.y2, "the opponent"}};
  for (const auto& s : starts) {
    // 255 marks a coordinate not given. With x:4 and no row there is no cell to test, so the
    // warning is followed by continue.
    if ((s.x == 255) != (s.y == 255)) {
      out.push_back({13, false,
                     std::string("only one of the column and the row of ") + s.whose +
                         " is given: both are chosen"});
      continue;
    }
    if (s.x == 255) continue;
    const std::string cell = std::to_string(s.x) + "," + std::to_string(s.y);
    // This test must come before the grid lookup in the next branch, as it keeps both indices
    // inside the field. On a field of side 8, a start on 8,3 is reported here and never looked up.
    if (s.x >= duel.field.side || s.y >= duel.field.side) {
      out.push_back({13, true,
                     s.whose + std::string(" starts on ") + cell + ", outside the " +
                         std::to_string(duel.field.side) + " x " + std::to_string(duel.field.side) +
                         " field"});
    } else if (!IsStartGround(duel.field.grid.cell[s.x][s.y])) {
      out.push_back({13, true,
                     s.whose + std::string(" starts on ") + cell +
                         ", where no tank can stand (a rock, a barrel or a tree)"});
    }
  }
  // Without the tests against 255, two tanks with no start given would count as sharing a cell.
  if (v.x1 != 255 && v.y1 != 255 && v.x1 == v.x2 && v.y1 == v.y2) {
    out.push_back({13, true, "both tanks start on the same cell"});
  }
}

}  // namespace

int LintScenario(const std::string& given, nlohmann::ordered_json* report) {
  ScenarioDuel duel;
  try {
    duel = LoadScenarioDuel(given);
  } catch (const LoadError& e) {
    std::cerr << e.message << '\n';
    return 2;
  }
  const std::string file = duel.name + ".scn";
  std::vector<Finding> findings;
  const Scenario& s = duel.scenario;
  if (!duel.damage.empty()) {
    findings.push_back(
        {duel.opponentFound ? 2 : 1, true, duel.damage + ": the game stops with its file error"});
  } else {
    // The order matters: an unusable name is reported as such before the test for a missing file,
    // and emptiness is judged only for a program that was found.
    if (SafeFileName(s.program).empty()) {
      findings.push_back({1, true,
                          "'" + s.program +
                              "' is no program name (1..8 letters and digits): the "
                              "opponent gets an empty program and never acts"});
    } else if (!duel.opponentFound) {
      findings.push_back({1, true, s.program + ".cod not found: the opponent never acts"});
    } else if (duel.opponent.code.empty()) {
      findings.push_back({1, true, s.program + ".cod is empty: the opponent never acts"});
    }
    if (s.field.empty()) {
      findings.push_back({2, false, "no field named: the duel is fought on grass"});
    } else if (SafeFileName(s.field).empty()) {
      findings.push_back({2, true,
                          "'" + s.field +
                              "' is no field name (1..8 letters and digits): the duel "
                              "is fought on grass"});
    } else if (!duel.fieldFound) {
      findings.push_back({2, true, s.field + ".fld not found: the duel is fought on grass"});
    }
  }
  CheckKeys(duel, findings);
  if (report) {
    // A scenario without findings still gets its entry, with an empty diagnostics list. The column
    // is 0 because a Finding knows only its line.
    nlohmann::ordered_json entry = {{"file", file}, {"loader", nlohmann::ordered_json::array()}};
    entry["diagnostics"] = nlohmann::ordered_json::array();
    for (const Finding& f : findings) {
      entry["diagnostics"].push_back({{"line", f.line},
                                      {"column", 0},
                                      {"severity", f.error ? "error" : "warning"},
                                      {"message", f.message},
                                      {"hint", ""}});
    }
    report->push_back(entry);
  } else {
    for (const Finding& f : findings) {
      std::printf("%s:%d: %s: %s\n", file.c_str(), f.line, f.error ? "error" : "warning",
                  f.message.c_str());
    }
  }
  // Warnings count as well: a scenario that merely names no field returns 1.
  return findings.empty() ? 0 : 1;
}
