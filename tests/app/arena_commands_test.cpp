// `korvanta duel` (a scenario's too), `korvanta tournament` and `korvanta lint` on a
// scenario, on real files in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/arena_inputs.h"
#include "app/duel_command.h"
#include "app/lint_command.h"
#include "app/tournament_command.h"
#include "field/field_file.h"
#include "lang/code_file.h"
#include "lang/compiler.h"
#include "pc/machine.h"

namespace {

// Assembles the lines as program text, index 0 first, and returns a copy of the records in use,
// since the compiled program itself is freed on return. The compile check is an EXPECT because an
// ASSERT needs a function returning void, so a source that does not compile marks the test failed
// but still hands back whatever records were counted.
std::vector<CodeRecord> Compile(const std::vector<std::string>& lines) {
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < lines.size(); ++i) SetProgramLine(text, static_cast<int>(i), lines[i]);
  auto out = std::make_unique<CompiledProgram>();
  EXPECT_EQ(CompileRecords(text, *out), 0);
  return {out->records, out->records + out->count};
}

// Waits for ever and never fires, so a duel against it ends by what the other tank does or by the
// turn limit.
const std::vector<std::string> kIdle = {"L WAIT", "JMP L"};

// Gives a test its own folder with three compiled programs and makes it the current folder, since
// the commands look up bare names there. The folder is named after the test alone, without its
// suite, so test names must also differ between this fixture and those derived from it.
class ArenaCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(KORVANTA_BINARY_DIR) /
           ("arena-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed leaves its folder behind; without this its files would be found by the
    // lookups under test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The three names differ in case on purpose: the tests ask for SHOOTER, idle and hunter, so a
    // lookup that minded case would fail on a host that does.
    WriteCode("shooter.cod", Compile({"FIRE 1"}));
    WriteCode("IDLE.COD", Compile(kIdle));
    WriteCode("HUNTER.cod",
              Compile({"S RADAR", "JNZ F", "RIGHT 1", "FORWD 2", "JMP S", "F FIRE 2", "JMP S"}));
  }
  // The current folder moves back before the removal, since some systems refuse to delete a folder
  // in use and the next test needs a current folder that exists.
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void WriteCode(const std::string& name, const std::vector<CodeRecord>& code) {
    const std::vector<uint8_t> bytes = EncodeCodeFile(code);
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Runs a command inside the test process and returns its exit status and standard output. The
  // error stream is captured too and dropped, which keeps the messages of expected refusals out of
  // the test log.
  static std::pair<int, std::string> Run(int (*command)(const std::vector<std::string>&),
                                         const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = command(args);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return {status, out};
  }

  std::filesystem::path dir_, old_;
};

// SHOOTER stands on 2,5 facing east and its FIRE 1 bursts on the next cell, near enough to destroy
// itself in turn 1, so IDLE wins without acting. The total line belongs to runs of several duels.
// Two idle tanks never finish, so the second run is broken off at its limit of 3 turns, and a seed
// of 1 is reported though none was given.
TEST_F(ArenaCommand, DuelSummaryLines) {
  auto [status, out] =
      Run(DuelCommand, {"SHOOTER", "idle", "--start1", "2,5,1", "--start2", "7,7", "--duels", "2"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "duel 1: IDLE won in 1 turn\nduel 2: IDLE won in 1 turn\n"
            "total: SHOOTER 0, IDLE 2, draws 0, broken off 0\n");
  std::tie(status, out) = Run(DuelCommand, {"idle", "idle.cod", "--max-turns", "3", "--json"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "{\"tank1\":\"IDLE\",\"tank2\":\"IDLE\",\"field\":null,\"seed\":1,\"duels\":[{\"duel\":"
            "1,\"end\":\"aborted\",\"turns\":3}],\"wins1\":0,\"wins2\":0,\"draws\":0,"
            "\"aborted\":1}\n");
}

// The trace opens with a record of turn 0, the state before anybody has moved, and closes with the
// duel's end. The calls of rfind with position 0 test for a prefix. The length is asserted first
// because the first and last lines are read without a further check.
TEST_F(ArenaCommand, DuelTraceFile) {
  auto [status, out] =
      Run(DuelCommand, {"hunter", "idle", "--seed", "5", "--trace", "t.jsonl", "--max-turns", "4"});
  EXPECT_EQ(status, 0);
  std::ifstream in("t.jsonl");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("{\"duel\":1,\"turn\":0,", 0), 0u);
  EXPECT_EQ(lines.back().rfind("{\"duel\":1,\"end\":", 0), 0u);
}

TEST_F(ArenaCommand, BadInputIsRefused) {
  {
    // Two bytes of a record that takes three (MOV A,1 is 10 70 01), so the file ends inside it.
    std::ofstream("HALF.COD", std::ios::binary).write("\x10\x70", 2);
    // 2601 is 51 times 51: a square field, but one cell wider than the largest side of 50.
    std::ofstream("WIDE.FLD", std::ios::binary) << std::string(2601, '\0');
  }
  // Each row breaks one thing: a program that cannot be had, a missing opponent, a start with
  // direction 4 or with letters, the two damaged files written above, an unknown field, no duels
  // at all, an unknown option. All must end with status 2, the status for input that cannot be
  // used.
  const std::vector<std::vector<std::string>> cases = {
      {"../IDLE", "IDLE"},
      {"NOSUCH", "IDLE"},
      {"IDLE"},
      {"IDLE", "IDLE", "--start1", "1,2,4"},
      {"IDLE", "IDLE", "--start2", "a,b"},
      {"HALF", "IDLE"},
      {"IDLE", "IDLE", "--field", "WIDE"},
      {"IDLE", "IDLE", "--field", "NONE"},
      {"IDLE", "IDLE", "--duels", "0"},
      {"IDLE", "IDLE", "--unknown"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(DuelCommand, args).first, 2) << testing::PrintToString(args);
  }
  EXPECT_EQ(Run(TournamentCommand, {"IDLE"}).first, 2);
}

// One file entered twice makes two entrants, and the second gets the suffix #2 so that the rows of
// the table can be told apart. The newline in front of the searched names ties them to the start
// of a row.
TEST_F(ArenaCommand, TournamentLetsAProgramPlayItself) {
  auto [status, out] = Run(TournamentCommand, {"IDLE", "idle", "--max-turns", "5"});
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("\nIDLE "), std::string::npos) << out;
  EXPECT_NE(out.find("\nIDLE#2 "), std::string::npos) << out;
}

// Entrants meet in both orders, so SHOOTER fights 2 opponents from 2 sides 3 times, which gives
// the 12 duels expected below. The JSON must be the same byte for byte with one worker and with
// four.
TEST_F(ArenaCommand, TournamentTableDoesNotDependOnJobs) {
  const std::vector<std::string> base = {"HUNTER", "IDLE",        "SHOOTER", "--duels",
                                         "3",      "--max-turns", "200",     "--json"};
  std::vector<std::string> one = base, four = base;
  one.insert(one.end(), {"--jobs", "1"});
  four.insert(four.end(), {"--jobs", "4"});
  const auto [s1, out1] = Run(TournamentCommand, one);
  const auto [s4, out4] = Run(TournamentCommand, four);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(out1, out4);
  // SHOOTER destroys itself in every one of its 12 duels.
  EXPECT_NE(out1.find("{\"name\":\"SHOOTER\",\"duels\":12,\"wins\":0,"), std::string::npos) << out1;
  // Without --duels each order is fought once, which is why two entrants show 2 duels apiece.
  const auto [st, table] = Run(TournamentCommand, {"IDLE", "SHOOTER"});
  EXPECT_EQ(st, 0);
  EXPECT_EQ(table,
            "program   duels   wins losses  draws  aborted\n"
            "IDLE          2      2      0      0        0\n"
            "SHOOTER       2      0      2      0        0\n");
}

// Host folders may hold names that differ only in case; the arena must fight the file the
// game would load, whatever order the folder lists them in.
TEST_F(ArenaCommand, TwinNamesPickTheFileTheGameLoads) {
  struct Case {
    std::vector<std::string> files;  // the first is the shooter, the others are idle
    std::string asked;
  };
  // In each row the first file is the one that must be chosen. The files are told apart by their
  // content: the expected one holds FIRE 1 and its twins hold the idle program, so the compiled
  // records show which was opened. This needs a host folder that keeps names differing only in
  // case as separate files.
  const Case cases[] = {
      {{"DEMO.cod", "demo.cod"}, "demo"},
      {{"Demo.COD", "demo.cod", "dEMO.cod"}, "DEMO"},
      // The game opens "DEMO.cod": that name itself comes before "DEMO.COD".
      {{"DEMO.cod", "Demo.cod", "DEMO.COD"}, "demo.cod"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[0]);
    for (const std::string& f : c.files) {
      WriteCode(f, f == c.files[0] ? Compile({"FIRE 1"}) : Compile(kIdle));
    }
    // The game's own reader, on an emulated PC in this folder.
    pc::MachineSettings settings;
    // The game's reader finds its files through the global machine, so one is set up on the
    // current folder. The pointer is cleared right after the read because the machine is destroyed
    // at the end of this round of the loop.
    settings.directory = ".";
    pc::Machine machine(settings);
    pc::SetTheMachine(&machine);
    CodeRecord area[kMaxCodeRecords];
    const int count = ReadCodeFile("DEMO", area);
    pc::SetTheMachine(nullptr);
    // A negative count is taken as 0, since it would otherwise make a range that ends before it
    // begins; the comparison then fails on an empty program.
    EXPECT_EQ(std::vector<CodeRecord>(area, area + std::max(count, 0)), Compile({"FIRE 1"}));
    EXPECT_EQ(LoadArenaProgram(c.asked).code, Compile({"FIRE 1"}));
    // The shooter destroys itself at once.
    const auto [status, out] = Run(DuelCommand, {c.asked, "IDLE", "--start1", "2,5,1"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "duel 1: IDLE won in 1 turn\n");
    // The twins are removed so that the next row's choice is made among its own files.
    for (const std::string& f : c.files) std::filesystem::remove(f);
  }
}

// --- a scenario fought and linted ---

void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps line ends and record bytes as given. The stream is a temporary, closed at
  // the end of the statement, so the file is complete before a command reads it.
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

// Adds to the inherited programs LOBBER, whose shell flies 3 cells, and ROCKY, a field of side 10
// with a single rock at 5,5 that the lint test starts a tank on. The inherited SetUp has to run
// first, as it creates and enters the folder these files go to.
class ScenarioCommand : public ArenaCommand {
 protected:
  void SetUp() override {
    ArenaCommand::SetUp();
    WriteCode("LOBBER.cod", Compile({"FIRE 3"}));
    FieldGrid grid{};
    grid.cell[5][5] = kCellOnGrass + kObstacleRock;
    Write("ROCKY.fld", EncodeFieldFile(grid, 10));
  }
};

// The start keys place both tanks and the atoms key overrides the player's --atoms, as the
// game's scenario menu passes them to the battle.
TEST_F(ScenarioCommand, DuelTakesTheScenariosOpponentFieldStartsAndAtoms) {
  // The small letters place the player's tank and the capitals the opponent's. LOBBER on 1,1 faces
  // east and its FIRE 3 reaches 4,1, just where IDLE stands, so it wins in turn 1 if it has an
  // atom to fire. With a:0 the duel runs to its limit, and with a:1 the single shot is enough.
  WriteText("NOATOMS.scn", ScenarioText("x:1 y:1 d:1 X:4 Y:1 D:3 a:0"));
  WriteText("ONEATOM.scn", ScenarioText("x:1 y:1 d:1 X:4 Y:1 D:3 a:1"));
  WriteText("OPEN.scn", ScenarioText("x:1 y:1 d:1 X:4 Y:1 D:3"));
  auto [status, out] = Run(DuelCommand, {"LOBBER", "--scenario", "NOATOMS", "--max-turns", "5"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "duel 1: broken off after 5 turns\n");
  std::tie(status, out) = Run(DuelCommand, {"LOBBER", "--scenario", "oneatom.scn"});
  EXPECT_EQ(out, "duel 1: LOBBER won in 1 turn\n");
  // Without the key the player's own atoms count.
  std::tie(status, out) =
      Run(DuelCommand, {"LOBBER", "--scenario", "OPEN", "--atoms", "0", "--max-turns", "5"});
  EXPECT_EQ(out, "duel 1: broken off after 5 turns\n");
  // The scenario has been given so far as a bare name and as a file name in another case; this one
  // is a path.
  std::tie(status, out) = Run(DuelCommand, {"LOBBER", "--scenario", "./OPEN.scn"});
  EXPECT_EQ(out, "duel 1: LOBBER won in 1 turn\n");
  std::tie(status, out) = Run(DuelCommand, {"LOBBER", "--json", "--scenario", "OPEN"});
  EXPECT_NE(out.find("\"field\":\"ROCKY\""), std::string::npos) << out;
}

// A scenario already brings the opponent and the starts, so naming either again is refused, as are
// a missing scenario and a malformed name. LOBBER alone shows that one program is enough only
// together with a scenario.
TEST_F(ScenarioCommand, DuelRefusesWhatDoesNotGoWithAScenario) {
  WriteText("OPEN.scn", ScenarioText("x:1 y:1 d:1 X:4 Y:1 D:3"));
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

// Lint's status tells three outcomes apart: 0 with no output for a scenario without findings, 1
// when something in it will not play as written, 2 when the file cannot be read. Every row but
// GOOD is written to bring out the finding named beside it, which is searched for as part of the
// output, so further findings do not disturb the check.
TEST_F(ScenarioCommand, LintSaysWhatWillNotPlayAsWritten) {
  Write("BROKEN.cod", {16, 112});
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
  std::tie(status, out) = Run(LintCommand, {"MISSING.scn"});
  EXPECT_EQ(status, 2);
  std::tie(status, out) = Run(LintCommand, {"--json", "RANGE.scn"});
  EXPECT_NE(out.find("\"file\":\"RANGE.scn\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"line\":13"), std::string::npos) << out;
}

}  // namespace
