// The --html pages of duel, replay and tournament as files: when they are written, when they
// are not, and that what they carry is the series the trace describes. What the pages show in
// a browser is checked by tests/html/page_check.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/compile_command.h"
#include "app/duel_command.h"
#include "app/replay_command.h"
#include "app/tool_folders.h"
#include "app/tournament_command.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte, line ends included, so two pages can be compared exactly. A file
// that cannot be opened gives an empty string, not an error.
std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The page's data, as its script reads it.
nlohmann::json PageData(const fs::path& page) {
  // Takes the text between the opening script tag and the next closing one. A page without the tag
  // gives a null value, which the callers catch with ASSERT_TRUE(data.is_object()) before they
  // index into it.
  const std::string text = Contents(page);
  const std::string open = "<script id=\"korvanta-data\" type=\"application/json\">";
  const size_t from = text.find(open);
  if (from == std::string::npos) return nullptr;
  const size_t start = from + open.size();
  return nlohmann::json::parse(text.substr(start, text.find("</script>", start) - start));
}

// Each test runs inside a scratch folder of its own, named after the test, with HUNTER and WALKER
// already compiled there. The tests can therefore use bare file names for programs, traces,
// recordings and pages.
class HtmlPages : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(KORVANTA_BINARY_DIR) /
           ("html-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that was cut short may have left, so that checks for a file's absence
    // start from an empty folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    // ToolDataFolders() hands out a list shared by the whole process. It is saved here and put
    // back in TearDown, so a test may change it freely.
    folders_ = ToolDataFolders();
    ToolDataFolders() = {KORVANTA_BINARY_DIR};
    std::ofstream("HUNTER.prg", std::ios::binary)
        << "S RADAR\r\nJNZ F\r\nRIGHT 1\r\nFORWD 2\r\nJMP S\r\nF FIRE 2\r\nJMP S\r\n";
    std::ofstream("WALKER.prg", std::ios::binary)
        << "IFSHT H\r\nL FORWD 1\r\nFILO 9\r\nLEFT 1\r\nJMP L\r\nH IRET\r\n";
    // This has to come after the change of folder and the writing of the sources, as both are
    // named relative to the scratch folder. A failed ASSERT in SetUp keeps the test body from
    // running.
    ASSERT_EQ(Quiet(CompileCommand, {"HUNTER", "WALKER"}), 0);
  }
  void TearDown() override {
    ToolDataFolders() = folders_;
    // The scratch folder is left before it is removed, because some systems refuse to delete the
    // current folder.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Runs a command with both streams captured. Standard output is dropped and standard error is
  // kept in last_error_, which holds the text of the latest call only, so it must be read before
  // the next one.
  static int Quiet(int (*command)(const std::vector<std::string>&),
                   const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = command(args);
    testing::internal::GetCapturedStdout();
    last_error_ = testing::internal::GetCapturedStderr();
    return status;
  }
  static inline std::string last_error_;
  fs::path dir_, old_;
  std::vector<std::string> folders_;
};

// Every turn of the page's data agrees with the trace: the tanks' values (kept as changes
// from turn to turn), the shells in flight and the field's cells.
TEST_F(HtmlPages, DuelPageCarriesEveryTurnOfTheTrace) {
  ASSERT_EQ(Quiet(DuelCommand, {"HUNTER", "WALKER", "--duels", "2", "--seed", "7", "--max-turns",
                                "80", "--trace", "t.jsonl", "--html", "p.html"}),
            0)
      << last_error_;
  const nlohmann::json data = PageData("p.html");
  ASSERT_TRUE(data.is_object());
  std::ifstream trace("t.jsonl");
  int checked = 0;
  // The running state of both tanks and of the field. Turn 0 sets it whole and later turns only
  // patch it, so the trace lines have to be taken in order; turn 0 of the second duel starts it
  // afresh.
  nlohmann::json tanks[2];
  std::string grid;
  for (std::string line; std::getline(trace, line);) {
    const nlohmann::json r = nlohmann::json::parse(line);
    if (!r.contains("turn")) continue;
    // The trace counts duels from 1 and the page's array from 0. Records are indexed by the turn
    // number itself, turn 0 included.
    const nlohmann::json& duel = data["duels"][r["duel"].get<int>() - 1];
    const int turn = r["turn"];
    const nlohmann::json& record = duel["records"][turn];
    for (int k = 0; k < 2; ++k) {
      const nlohmann::json& t = record["t"][k];
      if (turn == 0) {
        tanks[k] = t;
      } else {
        // After turn 0 a tank's entry is a flat list of index and value pairs: [3, 7, 5, 0] sets
        // value 3 to 7 and value 5 to 0, and all others stay as they were.
        for (size_t i = 0; i < t.size(); i += 2) tanks[k][t[i].get<int>()] = t[i + 1];
      }
      for (size_t i = 0; i < data["tankFields"].size(); ++i) {
        // tankFields gives the name that belongs to each position, and the trace is looked up by
        // that name, so a shift in the page's order would show as a wrong value.
        const std::string name = data["tankFields"][i];
        EXPECT_EQ(tanks[k][i].get<int>(), r["tanks"][k][name].get<int>())
            << "duel " << r["duel"] << " turn " << turn << " tank " << k + 1 << " " << name;
      }
    }
    nlohmann::json shells = nlohmann::json::array();
    // A record without "s" counts as having no shells. The last entry is a number in the page but
    // a boolean in the trace, and JSON values of those two types never compare equal, hence the ==
    // 1.
    for (const auto& s : record.value("s", nlohmann::json::array())) {
      shells.push_back({s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8] == 1});
    }
    nlohmann::json traced = nlohmann::json::array();
    for (const auto& s : r["shells"]) {
      traced.push_back({s["slot"], s["curX"], s["curY"], s["dir"], s["kind"], s["turnNo"],
                        s["lastTurn"], s["endFrame"], s["hit"]});
    }
    EXPECT_EQ(shells, traced) << "turn " << turn;
    if (turn == 0) grid = duel["grid"];
    const nlohmann::json g = record.value("g", nlohmann::json::array());
    // Changed cells also come as pairs, cell then code, and each cell takes two hex digits in the
    // grid string. Cell 12 with code 47 writes '2' at position 24 and 'f' at 25.
    for (size_t i = 0; i < g.size(); i += 2) {
      static constexpr char kHex[] = "0123456789abcdef";
      const int cell = g[i], code = g[i + 1];
      grid[2 * cell] = kHex[code >> 4];
      grid[2 * cell + 1] = kHex[code & 15];
    }
    EXPECT_EQ(grid, r["grid"].get<std::string>()) << "turn " << turn;
    ++checked;
  }
  // Guards against a trace with few or no turn lines, for which the loop above would pass without
  // comparing much.
  EXPECT_GT(checked, 40);
  // Shots, blasts and the handlers entered are marked for the time line.
  int marks = 0;
  for (const auto& duel : data["duels"]) {
    // The marks of all records are or-ed together, so each wanted bit needs to turn up only once
    // in the whole series. A record without "m" adds nothing.
    for (const auto& t : duel["records"]) marks |= t.value("m", 0);
  }
  EXPECT_EQ(marks & (1 | 8), 1 | 8);
}

TEST_F(HtmlPages, PagesAreWrittenWholeOrNotAtAll) {
  std::ofstream("old.html") << "an older page";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // The second case names the scratch folder itself, which exists but cannot be replaced by a
  // page.
  const Case cases[] = {
      {"a folder that is not there",
       {"HUNTER", "WALKER", "--html", "no/such/dir/p.html"},
       2,
       "cannot write"},
      {"a page over a folder", {"HUNTER", "WALKER", "--html", "."}, 2, "cannot write"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quiet(DuelCommand, c.args), c.status) << c.what;
    EXPECT_NE(last_error_.find(c.message), std::string::npos) << c.what << ": " << last_error_;
  }
  EXPECT_EQ(Contents("old.html"), "an older page");
  EXPECT_FALSE(fs::exists("no/such/dir/p.html.part"));

  // Without the data file there are no pictures to put in: nothing is written.
  ToolDataFolders() = {};
  // Here the older page is itself the target, so the check that follows shows that a refused run
  // leaves an existing file as it was. TearDown restores the emptied folder list.
  EXPECT_EQ(Quiet(DuelCommand, {"HUNTER", "WALKER", "--html", "old.html"}), 2);
  EXPECT_NE(last_error_.find("korvanta.dat not found"), std::string::npos) << last_error_;
  EXPECT_EQ(Contents("old.html"), "an older page");
}

TEST_F(HtmlPages, ReplayWritesItsPageOnlyWhenEveryTurnAgrees) {
  ASSERT_EQ(Quiet(DuelCommand, {"HUNTER", "WALKER", "--max-turns", "30", "--record", "a.rep",
                                "--html", "duel.html"}),
            0);
  ASSERT_EQ(Quiet(ReplayCommand, {"a.rep", "--html", "replay.html"}), 0) << last_error_;
  // The recording's page is the duel's own.
  EXPECT_EQ(Contents("replay.html"), Contents("duel.html"));

  std::string text = Contents("a.rep");
  // No --seed was given to the duel, so this also relies on the recording naming seed 1. The
  // replacement has the same seven characters, and only the seed differs from the good recording.
  const size_t seed = text.find("seed 1\n");
  ASSERT_NE(seed, std::string::npos);
  text.replace(seed, 7, "seed 2\n");
  std::ofstream("b.rep", std::ios::binary) << text;
  // With another seed the duel no longer follows the recorded turns. That ends with status 1,
  // apart from the 2 that the refused commands in these tests return.
  EXPECT_EQ(Quiet(ReplayCommand, {"b.rep", "--html", "b.html"}), 1);
  EXPECT_FALSE(fs::exists("b.html"));
}

TEST_F(HtmlPages, TournamentPageHoldsTheTableAndEveryPairing) {
  // HUNTER is entered twice on purpose: entries count by position, not by name, so there are three
  // programs.
  ASSERT_EQ(Quiet(TournamentCommand, {"HUNTER", "WALKER", "HUNTER", "--duels", "3", "--jobs", "2",
                                      "--html", "t.html"}),
            0)
      << last_error_;
  const nlohmann::json data = PageData("t.html");
  ASSERT_TRUE(data.is_object());
  ASSERT_EQ(data["programs"].size(), 3u);
  // Each ordered pair is a series of its own: 3 * 2 = 6.
  EXPECT_EQ(data["pairs"].size(), 6u);
  int wins = 0, duels = 0;
  for (const auto& p : data["programs"]) {
    wins += p["wins"].get<int>();
    duels += p["duels"].get<int>();
    EXPECT_GT(p["margin"].get<double>(), 0) << p;  // ratings even without --ratings
  }
  // Six pairings of 3 duels make 18, and each duel is counted once for both of its programs, which
  // gives 36.
  EXPECT_EQ(duels, 2 * 6 * 3);
  int pairWins = 0;
  for (const auto& p : data["pairs"]) pairWins += p["wins1"].get<int>() + p["wins2"].get<int>();
  // The same wins are summed from the table and from the pairings, so the two parts of the page
  // have to agree.
  EXPECT_EQ(wins, pairWins);
  // A page needs the results: a plan or a single job has none.
  EXPECT_EQ(Quiet(TournamentCommand, {"HUNTER", "WALKER", "--plan", "--html", "x.html"}), 2);
  EXPECT_FALSE(fs::exists("x.html"));
}

}  // namespace
