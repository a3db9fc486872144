// The player's documents hold what the game does: every tank program in the language
// reference and the tutorial compiles (and every one shown as wrong does not), those that
// say what they do are fought and checked turn by turn, every instruction has its entry and
// an example, and `korvanta help` prints the entries.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/language_help.h"
#include "app/scenario_duel.h"
#include "lang/compiler.h"
#include "lang/instructions.h"
#include "tests/rules/duel_fixture.h"

namespace {

// Reads the Markdown documents as test data, so that text and game cannot drift apart. Examples()
// collects the fenced tank programs with the check note before each; Compiles() tells whether one
// is valid, and RunCheck() fights it as its note says and compares tank values or cells
// afterwards. Other tests look up each instruction's entry through the help functions and in the
// man page made by the build, which must exist before they run.
const std::string kDocs = std::string(KORVANTA_SOURCE_DIR) + "/docs/";

// One fenced program of a document; wrong is set when its fence is tank-error, and check stays
// empty when no note applies to it.
struct Example {
  std::string where;  // file:line, for the messages
  bool wrong = false;
  std::vector<std::string> lines;
  std::string check;  // the note before it: what it does
};

// Walks the file once, keeping the last check note until a program takes it or other text cancels
// it. The line number is carried through the inner loop too, so that where names the opening
// fence's line.
std::vector<Example> Examples(const std::string& file) {
  std::ifstream in(kDocs + file);
  EXPECT_TRUE(in) << file;
  std::vector<Example> examples;
  std::string line, note;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.rfind("<!-- check:", 0) == 0) {
      // The prefix "<!-- check:" is 11 characters long, so this keeps what stands between it and
      // the closing mark.
      note = line.substr(11, line.rfind("-->") - 11);
      // Skips the clearing at the end of the loop, which would drop the note just read.
      continue;
    }
    if (line == "```tank" || line == "```tank-error") {
      Example e{file + ":" + std::to_string(number), line == "```tank-error", {}, note};
      while (std::getline(in, line) && line != "```") {
        ++number;
        e.lines.push_back(line);
      }
      ++number;
      examples.push_back(e);
    }
    // Blank lines may stand between a note and its program, but any other line ends the note's
    // reach. After a program, line holds the closing fence, so a note serves one program only.
    if (!line.empty()) note.clear();
  }
  return examples;
}

// Lays the lines out as the editor's fixed rows, padded with spaces; characters past column 26 and
// lines past the last row are dropped. A program without any record counts as not compiling, even
// when the compiler reports no error.
bool Compiles(const std::vector<std::string>& lines) {
  ProgramText text;
  for (auto& row : text) row.fill(' ');
  for (size_t i = 0; i < lines.size() && i < text.size(); ++i) {
    std::copy(lines[i].begin(), lines[i].begin() + std::min<size_t>(lines[i].size(), 26),
              text[i].begin());
  }
  CompiledProgram program;
  return CompileRecords(text, program) == 0 && program.count > 0;
}

// The opponents a checked example may fight.
const std::map<std::string, std::vector<std::string>> kFoes = {
    {"WAIT", {"IDLE     WAIT", "         JMP IDLE"}},
    {"SHOOT", {"SHOOT    FILO 9", "         JMP SHOOT"}},
    {"RADAR", {"SWEEP    RADAR", "         JMP SWEEP"}},
};

// Reads "X,Y,D", as "1,5,1". Malformed text fails the test without stopping it, and the fields not
// read stay 0.
Start ParseStart(const std::string& text) {
  Start s{};
  EXPECT_EQ(std::sscanf(text.c_str(), "%d,%d,%d", &s.x, &s.y, &s.dir), 3) << text;
  return s;
}

// Looks a value up by the name used in a note. Case matters: x and X are different entries. Flags
// such as alive come out as 1 or 0.
int TankValue(const TankState& t, const std::string& name) {
  const std::map<std::string, int> values = {{"x", t.x},
                                             {"y", t.y},
                                             {"hullDir", t.hullDir},
                                             {"turretDir", t.turretDir},
                                             {"atoms", t.atoms},
                                             {"alive", t.alive},
                                             {"camouflaged", t.camouflaged},
                                             {"X", t.X},
                                             {"Y", t.Y},
                                             {"A", t.A},
                                             {"B", t.B},
                                             {"C", t.C},
                                             {"D", t.D},
                                             {"E", t.E},
                                             {"zero", t.zero},
                                             {"carry", t.carry}};
  const auto it = values.find(name);
  EXPECT_NE(it, values.end()) << "no tank value " << name;
  return it == values.end() ? -1000 : it->second;
}

// "scenario=NAME wins=N": the program wins at least N of 20 duels of the bundled scenario, as
// the game's scenario menu prepares it.
void RunScenarioCheck(const Example& e, const std::string& scenario, int wins) {
  const ScenarioDuel duel =
      LoadScenarioDuel(std::string(KORVANTA_BINARY_DIR) + "/demo/" + scenario + ".scn");
  ArenaOptions o;
  o.duels = 20;
  ApplyScenarioStarts(duel.scenario, o);
  // The example is passed first, so it is tank 1 and wins1 counts its wins.
  const ArenaSeries series =
      RunArenaSeries(duel.field, {"EXAMPLE", Compile(e.lines)}, duel.opponent, o);
  EXPECT_GE(series.wins1, wins) << scenario;
}

// "start1=X,Y,D start2=X,Y,D foe=NAME atoms=N cell=X,Y,C after=N" and then what holds after
// that many turns: "1:A=5" (tank 1's A), "2:alive=0", "@X,Y=CODE" (a cell's code).
void RunCheck(const Example& e) {
  SCOPED_TRACE(e.where + ": " + e.check);
  if (e.check.find("scenario=") != std::string::npos) {
    // %15s below leaves the sixteenth place for the terminating zero.
    char name[16] = {};
    int wins = 0;
    ASSERT_EQ(std::sscanf(e.check.c_str(), " scenario=%15s wins=%d", name, &wins), 2);
    RunScenarioCheck(e, name, wins);
    return;
  }
  // These values hold for whatever the note leaves out: the WAIT opponent, 5 atoms, one turn and
  // an empty field of ten rows of ten.
  Start start1{1, 1, 1}, start2{8, 8, 0};
  std::string foe = "WAIT";
  int atoms = 5, after = 1;
  std::vector<std::string> rows(10, std::string(10, '.'));
  std::vector<std::string> expectations;
  std::istringstream words(e.check);
  for (std::string w; words >> w;) {
    // Splits at the first equals sign. A word without one becomes the key whole, lands among the
    // expectations and fails there.
    const size_t eq = w.find('=');
    const std::string key = w.substr(0, eq),
                      value = eq == std::string::npos ? "" : w.substr(eq + 1);
    if (key == "start1") {
      start1 = ParseStart(value);
    } else if (key == "start2") {
      start2 = ParseStart(value);
    } else if (key == "foe") {
      foe = value;
    } else if (key == "atoms") {
      atoms = std::stoi(value);
    } else if (key == "after") {
      after = std::stoi(value);
    } else if (key == "cell") {
      int x = 0, y = 0;
      char c = '.';
      ASSERT_EQ(std::sscanf(value.c_str(), "%d,%d,%c", &x, &y, &c), 3) << w;
      // Rows come first: cell=3,5,C puts C in the sixth row, fourth column.
      rows[size_t(y)][size_t(x)] = c;
    } else {
      // Anything that is not a setting is taken as an expectation, so a mistyped setting such as
      // atom=5 fails the form check below instead of being ignored.
      expectations.push_back(w);
    }
  }
  ASSERT_TRUE(kFoes.count(foe)) << "no opponent " << foe;
  // A note holding only settings would otherwise pass without checking anything.
  ASSERT_FALSE(expectations.empty()) << "the note says nothing to check";
  // Built only after the whole note is read, so its words may come in any order.
  Duel duel(e.lines, start1, kFoes.at(foe), start2, rows, atoms);
  duel.Turns(after);
  for (const std::string& x : expectations) {
    const size_t eq = x.find('=');
    ASSERT_NE(eq, std::string::npos) << x;
    const int want = std::stoi(x.substr(eq + 1));
    if (x[0] == '@') {
      int cx = 0, cy = 0;
      ASSERT_EQ(std::sscanf(x.c_str(), "@%d,%d", &cx, &cy), 2) << x;
      EXPECT_EQ(int(duel.cell(cx, cy)), want) << x;
    } else {
      ASSERT_TRUE(x.size() > 2 && (x[0] == '1' || x[0] == '2') && x[1] == ':') << x;
      const TankState& t = x[0] == '1' ? duel.t1() : duel.t2();
      // In "1:hullDir=3" the equals sign is at index 9, so 7 characters from index 2 give hullDir.
      EXPECT_EQ(TankValue(t, x.substr(2, eq - 2)), want) << x;
    }
  }
}

TEST(DocsTest, EveryProgramCompilesAndDoesWhatItsNoteSays) {
  for (const char* file : {"language.md", "tutorial.md"}) {
    const std::vector<Example> examples = Examples(file);
    EXPECT_FALSE(examples.empty()) << file;
    for (const Example& e : examples) {
      for (const std::string& line : e.lines) {
        // Compiles() cuts lines at this width, so an overlong line could still compile there; this
        // check is what reports it.
        EXPECT_LE(line.size(), 26u) << e.where << ": the editor's lines have 26 columns";
      }
      EXPECT_EQ(Compiles(e.lines), !e.wrong) << e.where;
      // The fatal assertions inside RunCheck leave only that function, so the remaining examples
      // are still tried.
      if (!e.check.empty()) RunCheck(e);
    }
  }
}

TEST(DocsTest, EveryInstructionHasItsEntryAndAnExample) {
  std::set<std::string> used;
  for (const Example& e : Examples("language.md")) {
    // A program shown as a mistake does not count as an example of its instructions.
    if (e.wrong) continue;
    for (const std::string& line : e.lines) {
      std::istringstream words(line);
      // Words are split at white space only, so a mnemonic counts when it stands by itself on the
      // line.
      for (std::string w; words >> w;) used.insert(w);
    }
  }
  // Opcodes index the table directly and start at 1, so the last one is kInstructionCount itself.
  for (int op = 1; op <= kInstructionCount; ++op) {
    const std::string name(InstructionTable[op].mnemonic);
    SCOPED_TRACE(name);
    EXPECT_TRUE(used.count(name)) << "no example uses it";
    const std::string entry = LanguageEntry(name);
    EXPECT_NE(entry.find(name), std::string::npos);
    // The entry is the instruction's own, not the whole reference.
    EXPECT_LT(entry.size(), 3000u);
  }
}

TEST(DocsTest, HelpFindsEntriesAndTopicsInAnyCase) {
  const std::string filo = LanguageEntry("filo");
  // rfind with position 0 tests the beginning only: the entry must open with its own heading.
  EXPECT_EQ(filo.rfind("FILO v\n", 0), 0u) << filo;
  EXPECT_NE(filo.find("    "), std::string::npos) << "the example is indented";
  EXPECT_EQ(filo.find("<!--"), std::string::npos);
  EXPECT_EQ(filo.find("FIRE v"), std::string::npos) << "the next entry is not in it";
  EXPECT_NE(LanguageEntry("events").find("IRET"), std::string::npos);
  EXPECT_EQ(LanguageEntry("frob"), "");
  // An object constant by either of its names: its row of the table, under the table's head.
  EXPECT_EQ(LanguageEntry("czolg"),
            "| Constant | Polish | Matches |\n| TANK | CZOLG | the enemy, unless it carries a "
            "branch |\n");
  EXPECT_NE(LanguageEntry("EMPTY").find("| EMPTY | PUSTO |"), std::string::npos);
  EXPECT_EQ(LanguageEntry("v"), "") << "an operand's letter is no entry";
  const std::string all = LanguageReference();
  EXPECT_NE(all.find("TANKS AND TURNS"), std::string::npos);
  EXPECT_EQ(all.find("```"), std::string::npos);
}

// The man page is made from the same document at build time.
TEST(DocsTest, TheManPageHoldsEveryEntry) {
  std::ifstream in(std::string(KORVANTA_BINARY_DIR) + "/korvanta-language.7");
  ASSERT_TRUE(in);
  const std::string man{std::istreambuf_iterator<char>(in), {}};
  // The first line tells man to run the table preprocessor, and it works only as the very first
  // line of the page.
  EXPECT_EQ(man.rfind("'\\\" t\n.TH KORVANTA-LANGUAGE 7", 0), 0u);
  std::string headings;
  std::istringstream lines(man);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SS ", 0) != 0) continue;
    // Quotes and commas become spaces, so each name in a heading that lists several stands between
    // spaces.
    for (char& c : line) c = c == '"' || c == ',' ? ' ' : c;
    headings += line + " \n";
  }
  for (int op = 1; op <= kInstructionCount; ++op) {
    const std::string name(InstructionTable[op].mnemonic);
    // The spaces around the name keep RET from being found inside IRET; the one added at each
    // line's end serves the last name of a heading.
    EXPECT_NE(headings.find(" " + name + " "), std::string::npos) << name;
  }
}

}  // namespace
