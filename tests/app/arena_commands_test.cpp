// `korvanta duel` and `korvanta tournament` on real files in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/arena_inputs.h"
#include "app/duel_command.h"
#include "app/tournament_command.h"
#include "lang/code_file.h"
#include "lang/compiler.h"
#include "pc/machine.h"

namespace {

// Line i of the list goes in at index i of the program text. The check is an EXPECT because a
// fatal ASSERT may only stand in a function returning void. The records are copied out, as the
// compiled program is freed on return.
std::vector<CodeRecord> Compile(const std::vector<std::string>& lines) {
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < lines.size(); ++i) SetProgramLine(text, static_cast<int>(i), lines[i]);
  auto out = std::make_unique<CompiledProgram>();
  EXPECT_EQ(CompileRecords(text, *out), 0);
  return {out->records, out->records + out->count};
}

// Waits in a loop that has no end of its own, so a duel between two of these ends only at the turn
// limit.
const std::vector<std::string> kIdle = {"L WAIT", "JMP L"};

// Each test runs inside a scratch folder of its own, made the working directory, so the commands
// find programs by bare name and leave their output there.
class ArenaCommand : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(KORVANTA_BINARY_DIR) /
           ("arena-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that died before TearDown may have left.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The file names mix upper and lower case on purpose: the tests ask for SHOOTER or idle, so
    // finding them also exercises lookup without regard to case.
    WriteCode("shooter.cod", Compile({"FIRE 1"}));
    WriteCode("IDLE.COD", Compile(kIdle));
    WriteCode("HUNTER.cod",
              Compile({"S RADAR", "JNZ F", "RIGHT 1", "FORWD 2", "JMP S", "F FIRE 2", "JMP S"}));
  }
  void TearDown() override {
    // Step out of the folder before deleting it: some hosts refuse to remove the current
    // directory, and the next test needs a valid one to start from.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void WriteCode(const std::string& name, const std::vector<CodeRecord>& code) {
    const std::vector<uint8_t> bytes = EncodeCodeFile(code);
    // Binary mode keeps a code byte of 0Ah from being widened to a line end on some hosts. The
    // temporary stream closes at the semicolon, so the file is complete for whoever reads it next.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  static std::pair<int, std::string> Run(int (*command)(const std::vector<std::string>&),
                                         const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = command(args);
    std::string out = testing::internal::GetCapturedStdout();
    // The captured error text is dropped, but it has to be fetched all the same, since that is
    // what ends the capture.
    testing::internal::GetCapturedStderr();
    return {status, out};
  }

  std::filesystem::path dir_, old_;
};

TEST_F(ArenaCommand, DuelSummaryLines) {
  auto [status, out] =
      Run(DuelCommand, {"SHOOTER", "idle", "--start1", "2,5,1", "--start2", "7,7", "--duels", "2"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "duel 1: IDLE won in 1 turn\nduel 2: IDLE won in 1 turn\n"
            "total: SHOOTER 0, IDLE 2, draws 0, broken off 0\n");
  // Two idle programs reach the limit of three turns, which counts as aborted and not as a draw.
  // The names come out as IDLE whether typed with or without the extension.
  std::tie(status, out) = Run(DuelCommand, {"idle", "idle.cod", "--max-turns", "3", "--json"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "{\"tank1\":\"IDLE\",\"tank2\":\"IDLE\",\"field\":null,\"seed\":1,\"duels\":[{\"duel\":"
            "1,\"end\":\"aborted\",\"turns\":3}],\"wins1\":0,\"wins2\":0,\"draws\":0,"
            "\"aborted\":1}\n");
}

TEST_F(ArenaCommand, DuelTraceFile) {
  auto [status, out] =
      Run(DuelCommand, {"hunter", "idle", "--seed", "5", "--trace", "t.jsonl", "--max-turns", "4"});
  EXPECT_EQ(status, 0);
  std::ifstream in("t.jsonl");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Fatal, because lines[0] and lines.back() below need a line to exist. Three is the least a
  // trace can hold here: turn 0, one played turn and the end.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("{\"duel\":1,\"turn\":0,", 0), 0u);
  EXPECT_EQ(lines.back().rfind("{\"duel\":1,\"end\":", 0), 0u);
}

TEST_F(ArenaCommand, BadInputIsRefused) {
  {
    // A code record takes three bytes, so two bytes are a record cut short. The field's 2601 bytes
    // are 51 x 51, one past the largest side of 50.
    std::ofstream("HALF.COD", std::ios::binary).write("\x10\x70", 2);
    std::ofstream("WIDE.FLD", std::ios::binary) << std::string(2601, '\0');
  }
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

TEST_F(ArenaCommand, TournamentLetsAProgramPlayItself) {
  auto [status, out] = Run(TournamentCommand, {"IDLE", "idle", "--max-turns", "5"});
  EXPECT_EQ(status, 0);
  // The space after the name keeps IDLE#2 from passing for IDLE, and the leading newline ties the
  // match to the start of a table row.
  EXPECT_NE(out.find("\nIDLE "), std::string::npos) << out;
  EXPECT_NE(out.find("\nIDLE#2 "), std::string::npos) << out;
}

TEST_F(ArenaCommand, TournamentTableDoesNotDependOnJobs) {
  const std::vector<std::string> base = {"HUNTER", "IDLE",        "SHOOTER", "--duels",
                                         "3",      "--max-turns", "200",     "--json"};
  std::vector<std::string> one = base, four = base;
  one.insert(one.end(), {"--jobs", "1"});
  four.insert(four.end(), {"--jobs", "4"});
  const auto [s1, out1] = Run(TournamentCommand, one);
  const auto [s4, out4] = Run(TournamentCommand, four);
  EXPECT_EQ(s1, 0);
  // The whole JSON text is compared, so the order of the entries must not depend on which job
  // finishes first either. The 12 duels below are 2 opponents x 2 sides x 3 duels.
  EXPECT_EQ(out1, out4);
  // SHOOTER destroys itself in every one of its 12 duels.
  EXPECT_NE(out1.find("{\"name\":\"SHOOTER\",\"duels\":12,\"wins\":0,"), std::string::npos) << out1;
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
  // In byte order capitals come before small letters, which puts Demo.COD ahead of its twins. By
  // that order alone DEMO.COD would win the third case, yet DEMO.cod is expected. The cases need a
  // host folder that tells names apart by case.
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
    settings.directory = ".";
    pc::Machine machine(settings);
    pc::SetTheMachine(&machine);
    CodeRecord area[kMaxCodeRecords];
    const int count = ReadCodeFile("DEMO", area);
    // Unhooked before the local machine dies at the end of this pass, and before the arena's
    // loader runs, which thus has to work without an emulated PC.
    pc::SetTheMachine(nullptr);
    // A negative count becomes an empty list, which fails the comparison instead of forming a
    // range that ends before it starts.
    EXPECT_EQ(std::vector<CodeRecord>(area, area + std::max(count, 0)), Compile({"FIRE 1"}));
    EXPECT_EQ(LoadArenaProgram(c.asked).code, Compile({"FIRE 1"}));
    // The shooter destroys itself at once.
    const auto [status, out] = Run(DuelCommand, {c.asked, "IDLE", "--start1", "2,5,1"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "duel 1: IDLE won in 1 turn\n");
    // The next case must not see these twins: a DEMO.cod left from the first would compete with
    // the second case's Demo.COD.
    for (const std::string& f : c.files) std::filesystem::remove(f);
  }
}

}  // namespace
