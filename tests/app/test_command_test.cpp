// `korvanta test`: the .ktest lines it reads and refuses, what it says and exits with, its
// JUnit report, and the README's own examples run as written.
#include "app/test_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/compile_command.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TestFile, ReadsEachKindOfLine) {
  std::string error;
  const auto file = ParseTestFile(
      "# a comment\n"
      "program HUNTER   # the tank under test\n"
      "vs WILK on WILK.fld seeds 1..20: wins >= 15\n"
      "vs WILK seed 7 as tank 2 atoms 3 max-turns 500: first shot by turn 5\n"
      "vs SAPER seeds 1..50: never hit by a mine in at least 90%\n"
      "vs DEMOFOE seeds 3..4: handler RADAR entered by turn 40 in at least 1 duel\r\n"
      "vs DEMOFOE seeds 3..4: losses < 50%\n"
      "vs DEMOFOE: never destroyed\n",
      error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->program, "HUNTER");
  ASSERT_EQ(file->cases.size(), 6u);
  const TestCase& wins = file->cases[0];
  EXPECT_EQ(wins.line, 3);
  EXPECT_EQ(wins.opponent, "WILK");
  EXPECT_EQ(wins.field, "WILK.fld");
  EXPECT_EQ(wins.firstSeed, 1);
  EXPECT_EQ(wins.lastSeed, 20);
  EXPECT_EQ(wins.expect.kind, TestExpectation::kCount);
  EXPECT_EQ(wins.expect.op, ">=");
  EXPECT_EQ(wins.expect.value, 15);
  const TestCase& shot = file->cases[1];
  EXPECT_EQ(shot.firstSeed, 7);
  EXPECT_EQ(shot.lastSeed, 7);
  EXPECT_EQ(shot.tank, 2);
  EXPECT_EQ(shot.atoms, 3);
  EXPECT_EQ(shot.maxTurns, 500);
  EXPECT_EQ(shot.expect.kind, TestExpectation::kFirstShotBy);
  EXPECT_EQ(shot.expect.turn, 5);
  EXPECT_LT(shot.expect.atLeast, 0) << "in every duel";
  EXPECT_EQ(file->cases[2].expect.kind, TestExpectation::kNeverMineHit);
  EXPECT_EQ(file->cases[2].expect.atLeast, 90);
  EXPECT_TRUE(file->cases[2].expect.atLeastPercent);
  const TestExpectation& radar = file->cases[3].expect;
  EXPECT_EQ(radar.kind, TestExpectation::kHandlerEntered);
  EXPECT_EQ(radar.what, 0);
  EXPECT_EQ(radar.turn, 40);
  EXPECT_EQ(radar.atLeast, 1);
  EXPECT_FALSE(radar.atLeastPercent);
  EXPECT_EQ(file->cases[4].expect.what, 1);
  EXPECT_TRUE(file->cases[4].expect.percent);
  EXPECT_EQ(file->cases[5].expect.kind, TestExpectation::kNeverDestroyed);
}

TEST(TestFile, RefusesWhatItCannotRead) {
  const struct {
    std::string text;
    const char* error;  // the start of the message
  } cases[] = {
      {"vs WILK seeds 1..20 wins >= 15", "1: a test line is"},
      {"\nversus WILK: wins >= 1", "2: a test line starts"},
      {"vs WILK seeds 20..1: wins >= 1", "1: bad 'seeds 20..1'"},
      {"vs WILK seeds 1..200000: wins >= 1", "1: bad 'seeds 1..200000'"},
      {"vs WILK as tank 3: wins >= 1", "1: bad 'as tank'"},
      {"vs WILK on: wins >= 1", "1: 'on' wants a value"},
      {"vs WILK colour red: wins >= 1", "1: bad 'colour red'"},
      {"vs WILK: wins >= 120%", "1: a share above 100 %"},
      {"vs WILK: wins about 3", "1: no such expectation"},
      {"vs WILK: handler FIRE entered", "1: no such expectation"},
      {"vs WILK: never destroyed mostly", "1: after the expectation: 'mostly'"},
      {"program\n", "1: 'program NAME'"},
      {"program A B\n", "1: 'program NAME'"},
      {"vs WILK: never destroyed" + std::string(100000, ' ') + "x", "1: a line of more than"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseTestFile(c.text, error)) << c.text.substr(0, 80);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text.substr(0, 80) << " -> " << error;
  }
}

class TestCommandRun : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(KORVANTA_BINARY_DIR) /
           ("ktest-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void Put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  struct Output {
    int status;
    std::string out, err;
  };
  static Output Run(int (*command)(const std::vector<std::string>&),
                    const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = command(args);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {status, out, err};
  }
  fs::path dir_, old_;
};

TEST_F(TestCommandRun, PassesFailsAndReportsInJUnit) {
  // IDLE never fires, so never loses; SHOOTER's FIRE 1 lands on the next cell and takes
  // itself with it.
  Put("IDLE.prg", "L WAIT\r\nJMP L\r\n");
  Put("SHOOTER.prg", "FIRE 1\r\n");
  ASSERT_EQ(Run(CompileCommand, {"IDLE", "SHOOTER"}).status, 0);
  Put("idle.ktest",
      "program IDLE\n"
      "vs SHOOTER seeds 1..10: losses == 0\n"
      "vs SHOOTER seeds 1..10: first shot by turn 5\n"
      "vs SHOOTER seeds 1..10 as tank 2: never destroyed in at least 50%\n");
  Put("shooter.ktest",
      "vs IDLE seeds 1..4: first shot by turn 1\n"
      "vs IDLE seeds 1..4: never destroyed\n");
  Output r = Run(TestCommand, {"idle.ktest", "--junit", "report.xml"});
  EXPECT_EQ(r.status, kTestExitFailed) << r.err;
  EXPECT_NE(r.out.find("ok    idle.ktest:2: vs SHOOTER seeds 1..10: losses == 0 (losses 0 of 10)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("FAIL  idle.ktest:3: vs SHOOTER seeds 1..10: first shot by turn 5 (held in "
                       "0 of 10 duels)\n        seed 1: no shot in 1 turn"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("        and 5 more\n        see: korvanta duel IDLE SHOOTER --seed 1 "
                       "--explain\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("2 passed, 1 failed\n"), std::string::npos) << r.out;
  const std::string xml = Slurp("report.xml");
  EXPECT_NE(xml.find("<testsuite name=\"idle.ktest\" tests=\"3\" failures=\"1\" errors=\"0\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("name=\"line 2: vs SHOOTER seeds 1..10: losses == 0\" time=\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<failure message=\"held in 0 of 10 duels\">seed 1: no shot"),
            std::string::npos)
      << xml;
  EXPECT_EQ(std::count(xml.begin(), xml.end(), '<'), std::count(xml.begin(), xml.end(), '>'));

  // The program named on the command line; every expectation held.
  r = Run(TestCommand, {"shooter.ktest", "--program", "SHOOTER", "-q"});
  EXPECT_EQ(r.status, kTestExitFailed);
  EXPECT_NE(
      r.out.find("never destroyed (held in 0 of 4 duels)\n        seed 1: destroyed in turn 1 "
                 "by its own FIRE shell fired in turn 1"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("ok "), std::string::npos) << "--quiet prints only the failures";
  Put("good.ktest", "program SHOOTER\nvs IDLE seeds 1..4: first shot by turn 1\n");
  EXPECT_EQ(Run(TestCommand, {"good.ktest"}).status, 0);

  // What cannot run is status 2, and a report is still written for what did.
  for (const auto& [text, why] : std::vector<std::pair<std::string, std::string>>{
           {"vs IDLE: wins >= 1\n", "no program to test"},
           {"program IDLE\nvs IDLE: wins >= x\n", "no such expectation"},
       }) {
    Put("bad.ktest", text);
    r = Run(TestCommand, {"bad.ktest"});
    EXPECT_EQ(r.status, 2) << text;
    EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
  }
  Put("missing.ktest", "program IDLE\nvs NOSUCH: wins >= 1\nvs SHOOTER: losses == 0\n");
  r = Run(TestCommand, {"missing.ktest", "--junit", "report.xml"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("ERROR missing.ktest:2:"), std::string::npos) << r.out;
  EXPECT_NE(Slurp("report.xml").find("errors=\"1\""), std::string::npos);
  EXPECT_EQ(Run(TestCommand, {"nosuch.ktest"}).status, 2);
}

// Every ```ktest block of the README runs in a folder of the demo programs and fields, and
// every expectation in it holds.
TEST_F(TestCommandRun, ReadmeExamplesHold) {
  const std::string readme = Slurp(fs::path(KORVANTA_SOURCE_DIR) / "README.md");
  for (const auto& entry : fs::directory_iterator(fs::path(KORVANTA_BINARY_DIR) / "demo")) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cod" || ext == ".fld") fs::copy_file(entry.path(), entry.path().filename());
  }
  const std::regex block("```ktest\n([^`]*)```");
  int examples = 0;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), block);
       it != std::sregex_iterator(); ++it) {
    const std::string name = "example" + std::to_string(++examples) + ".ktest";
    Put(name, (*it)[1]);
    const Output r = Run(TestCommand, {name});
    EXPECT_EQ(r.status, 0) << (*it)[1] << r.out << r.err;
  }
  EXPECT_GT(examples, 0) << "the README shows korvanta test";
}

}  // namespace
