// `korvanta duel --scenario` and `korvanta lint NAME.scn` on scenario files in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/duel_command.h"
#include "app/lint_command.h"
#include "field/field_file.h"
#include "lang/code_file.h"
#include "lang/compiler.h"

namespace {

namespace fs = std::filesystem;

// Compiles source lines straight to the bytes of a code file, without going through the compile
// command. Only the first count records are encoded. A compile error fails the test but does not
// stop it.
std::vector<uint8_t> Code(const std::vector<std::string>& lines) {
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < lines.size(); ++i) SetProgramLine(text, static_cast<int>(i), lines[i]);
  auto out = std::make_unique<CompiledProgram>();
  EXPECT_EQ(CompileRecords(text, *out), 0);
  return EncodeCodeFile(std::span<const CodeRecord>(out->records, size_t(out->count)));
}

// Binary mode keeps the \r\n line ends as given. The stream is a temporary that closes at the end
// of the statement, so the file is complete before a command reads it.
void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteText(const std::string& name, const std::string& text) {
  Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// A scenario of the opponent IDLE on the field ROCKY, with `keys` on the last line.
std::string ScenarioText(const std::string& keys, const std::string& program = "IDLE",
                         const std::string& field = "ROCKY") {
  std::string text = program + "\r\n" + field + "\r\nA test\r\n";
  for (int i = 0; i < 9; ++i) text += "\r\n";
  return text + keys + "\r\n";
}

// Each test gets its own folder with two programs and one field, all written directly as compiled
// files, and the scenarios refer to them by name.
class ScenarioCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::path(KORVANTA_BINARY_DIR) /
        ("scenario-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    // IDLE only waits and never fires, so a duel against it is decided by what the player does.
    Write("IDLE.cod", Code({"L WAIT", "JMP L"}));
    Write("LOBBER.cod", Code({"FIRE 3"}));
    FieldGrid grid{};
    // The one rock on an otherwise zeroed grid. The ROCK case of the lint test places a tank on
    // exactly this cell, 5,5.
    grid.cell[5][5] = kCellOnGrass + kObstacleRock;
    Write("ROCKY.fld", EncodeFieldFile(grid, 10));
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Returns the status and the output, standard error appended to standard output. A test that
  // compares the whole text therefore also shows that no message came on either stream beyond the
  // expected one.
  static std::pair<int, std::string> Run(int (*command)(const std::vector<std::string>&),
                                         const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = command(args);
    std::string out = testing::internal::GetCapturedStdout();
    out += testing::internal::GetCapturedStderr();
    return {status, out};
  }

  fs::path dir_, old_;
};

// The start keys place both tanks and the atoms key overrides the player's --atoms, as the
// game's scenario menu passes them to the battle.
TEST_F(ScenarioCommand, DuelTakesTheScenariosOpponentFieldStartsAndAtoms) {
  // The three scenarios differ only in the a: key: none allowed, one allowed, or no key. LOBBER
  // wins in its first turn if it has an atom to fire; without one nothing happens, and --max-turns
  // ends the duel.
  WriteText("NOATOMS.scn", ScenarioText("x:1 y:1 d:1 X:4 Y:1 D:3 a:0"));
  WriteText("ONEATOM.scn", ScenarioText("x:1 y:1 d:1 X:4 Y:1 D:3 a:1"));
  WriteText("OPEN.scn", ScenarioText("x:1 y:1 d:1 X:4 Y:1 D:3"));
  auto [status, out] = Run(DuelCommand, {"LOBBER", "--scenario", "NOATOMS", "--max-turns", "5"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "duel 1: broken off after 5 turns\n");
  // The name is given here in lower case and with its extension, while the file is ONEATOM.scn, so
  // the lookup must not depend on case.
  std::tie(status, out) = Run(DuelCommand, {"LOBBER", "--scenario", "oneatom.scn"});
  EXPECT_EQ(out, "duel 1: LOBBER won in 1 turn\n");
  // Without the key the player's own atoms count.
  std::tie(status, out) =
      Run(DuelCommand, {"LOBBER", "--scenario", "OPEN", "--atoms", "0", "--max-turns", "5"});
  EXPECT_EQ(out, "duel 1: broken off after 5 turns\n");
  std::tie(status, out) = Run(DuelCommand, {"LOBBER", "--scenario", "./OPEN.scn"});
  // A path with a folder part is accepted too, and without --atoms the player's default is enough
  // for the shot.
  EXPECT_EQ(out, "duel 1: LOBBER won in 1 turn\n");
  std::tie(status, out) = Run(DuelCommand, {"LOBBER", "--json", "--scenario", "OPEN"});
  EXPECT_NE(out.find("\"field\":\"ROCKY\""), std::string::npos) << out;
}

TEST_F(ScenarioCommand, DuelRefusesWhatDoesNotGoWithAScenario) {
  WriteText("OPEN.scn", ScenarioText("x:1 y:1 d:1 X:4 Y:1 D:3"));
  // In order: an opponent besides the scenario's, no opponent at all, a start option besides the
  // scenario, a scenario that does not exist, and a name that is not valid. All end with status 2.
  const std::vector<std::vector<std::string>> bad = {
      {"LOBBER", "IDLE", "--scenario", "OPEN"},
      {"LOBBER"},
      {"LOBBER", "--scenario", "OPEN", "--start1", "2,2"},
      {"LOBBER", "--scenario", "NOSUCH"},
      {"LOBBER", "--scenario", "BAD/../NAME!"},
  };
  for (const auto& args : bad) {
    EXPECT_EQ(Run(DuelCommand, args).first, 2) << args.back();
  }
}

TEST_F(ScenarioCommand, LintSaysWhatWillNotPlayAsWritten) {
  // Two bytes are too few for a whole record, which is what the DAMAGED case needs.
  Write("BROKEN.cod", {16, 112});
  // Each text has one flaw and is otherwise playable with the files from SetUp. In BLANK, the
  // space after the colon leaves the key X: without a number.
  const struct {
    const char* name;
    std::string text;
    const char* finding;  // nullptr: clean
  } cases[] = {
      {"GOOD", ScenarioText("x:1 y:1 d:1 X:8 Y:8 D:3 a:5"), nullptr},
      {"NOPROG", ScenarioText("x:1 y:1", "GHOST"), "GHOST.cod not found"},
      {"BADNAME", ScenarioText("x:1 y:1", "a b"), "is no program name"},
      {"DAMAGED", ScenarioText("x:1 y:1", "BROKEN"), "BROKEN.cod ends inside a record"},
      {"NOFIELD", ScenarioText("x:1 y:1", "IDLE", "GONE"), "GONE.fld not found"},
      {"RANGE", ScenarioText("x:12 y:1"), "x: is not a number in 0..9"},
      {"BLANK", ScenarioText("X: 5 Y:5"), "X: is not a number in 0..9"},
      {"ATOMS", ScenarioText("a:101"), "a: is not a number in 0..100"},
      {"HALF", ScenarioText("x:3"), "only one of the column and the row of your tank"},
      {"ROCK", ScenarioText("X:5 Y:5"), "the opponent starts on 5,5, where no tank can stand"},
      {"SAME", ScenarioText("x:2 y:2 X:2 Y:2"), "both tanks start on the same cell"},
  };
  for (const auto& c : cases) {
    WriteText(std::string(c.name) + ".scn", c.text);
    const auto [status, out] = Run(LintCommand, {std::string(c.name) + ".scn"});
    // A clean scenario must print nothing at all, while a finding is only searched for, so the
    // file and line in front of it are left open.
    if (!c.finding) {
      EXPECT_EQ(status, 0) << c.name << ": " << out;
      EXPECT_EQ(out, "") << c.name;
    } else {
      EXPECT_EQ(status, 1) << c.name;
      EXPECT_NE(out.find(c.finding), std::string::npos) << c.name << ": " << out;
    }
  }
  // Keys on an earlier line do nothing.
  WriteText("EARLY.scn", "IDLE\r\nROCKY\r\nx:1 y:1\r\n");
  auto [status, out] = Run(LintCommand, {"EARLY.scn"});
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("EARLY.scn:3: warning: x: here does nothing"), std::string::npos) << out;
  // A file that cannot be found gives 2, distinct from the 1 for findings.
  std::tie(status, out) = Run(LintCommand, {"MISSING.scn"});
  EXPECT_EQ(status, 2);
  // Uses RANGE.scn as the loop above left it, so it has to come after that loop.
  std::tie(status, out) = Run(LintCommand, {"--json", "RANGE.scn"});
  EXPECT_NE(out.find("\"file\":\"RANGE.scn\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"line\":13"), std::string::npos) << out;
}

}  // namespace
