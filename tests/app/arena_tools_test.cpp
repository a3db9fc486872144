// The arena's tools on real files in a scratch folder: replays, the A/B test, tournaments cut
// into jobs, korvanta test, field making, and what compile says about a source the loader
// changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/compile_command.h"
#include "app/stats.h"
#include "app/duel_command.h"
#include "app/field_command.h"
#include "app/field_maker.h"
#include "app/replay_command.h"
#include "app/test_command.h"
#include "app/tool_folders.h"
#include "app/tournament_command.h"
#include "app/tournament_jobs.h"
#include "app/versus_command.h"
#include "debug/debugger.h"
#include "field/field_rules.h"
#include "field/field_file.h"
#include "lang/code_file.h"
#include "lang/compiler.h"
#include "rules/replay_file.h"

namespace fs = std::filesystem;

namespace {

// Reads a whole file as raw bytes. One that cannot be opened reads as an empty string, so a
// comparison with expected content fails instead of throwing.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the file's whole content. Binary mode keeps \r\n as written, and the temporary stream
// is closed before the next statement runs.
void Put(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The two streams are kept apart because results and messages are checked separately; JSON and CSV
// in particular must reach standard output with nothing mixed in.
struct Output {
  int status;
  std::string out, err;
};

// Works like the fixture of the command tests but starts from sources and compiles them with the
// compile command, so each program is there both as .prg and as .cod. Tests rely on the pair: the
// profile matches the source against the compiled program, and some tests rewrite a source and
// compile it again.
class ArenaTools : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(KORVANTA_BINARY_DIR) /
           ("tools-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    // The current folder has already moved to the scratch folder, so the scripts are reached
    // through the source folder's own path.
    const fs::path scripts = fs::path(KORVANTA_SOURCE_DIR) / "tests" / "scripts";
    fs::copy_file(scripts / "SNIPER.prg", "SNIPER.prg");
    fs::copy_file(scripts / "SITTER.prg", "SITTER.prg");
    Put("IDLE.prg", "L WAIT\r\nJMP L\r\n");
    Put("HUNTER.prg", "S RADAR\r\nJNZ F\r\nRIGHT 1\r\nFORWD 2\r\nJMP S\r\nF FIRE 2\r\nJMP S\r\n");
    Put("SHOOTER.prg", "FIRE 1\r\n");
    // An ASSERT failing in SetUp keeps the test body from running, so a broken compiler shows up
    // once here and not as missing programs in every check.
    ASSERT_EQ(Run(CompileCommand, {"SNIPER", "SITTER", "IDLE", "HUNTER", "SHOOTER"}).status, 0);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Both captures are started before the command and both are collected after it; a capture left
  // open would make the next call's fail.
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

// --- replays ---

TEST_F(ArenaTools, RecordedReplayVerifiesAndAnEditFailsAtItsTurn) {
  // Neither duel is decided within 60 turns. A record holds turn 0 as well, so each duel has 61
  // states and the two together give the 122 turns expected below.
  ASSERT_EQ(Run(DuelCommand, {"SNIPER", "HUNTER", "--duels", "2", "--seed", "4", "--max-turns",
                              "60", "--record", "a.rep"})
                .status,
            0);
  Output r = Run(ReplayCommand, {"a.rep"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("122 turns of 2 duels verified"), std::string::npos) << r.out;

  const std::string text = Slurp("a.rep");
  // Each hand edit and what the check must say of it.
  struct Edit {
    const char* what;
    std::string from, to;
    const char* says;
  };
  // The text searched for is 10 characters long, so this is where the 16 hex digits of the hash
  // begin.
  const size_t hashAt = text.find("turn 2 17 ") + 10;
  std::string hash = text.substr(hashAt, 16);
  std::string otherHash = hash;
  // Swapping 0 and 1, or putting 0 for anything else, is certain to change the digit and leaves it
  // a valid hex digit, so the record still parses and the difference has to be found by replaying.
  otherHash[0] = otherHash[0] == '0' ? '1' : '0';
  // A whole state kept at turn 20 of duel 2: its register A edited as if the rules had
  // changed it, with the turn's hash to match.
  const std::string state = text.substr(text.find("state 2 20 "));
  // The state is one line. It is kept whole since it serves below as the text to be replaced.
  const std::string stateLine = state.substr(0, state.find('\n'));
  std::string editedState = stateLine;
  // One digit is overwritten, the one after the 6 characters of the key. The replayed value is 0,
  // so writing 7 gives the message expected in the table.
  editedState.replace(editedState.find(" t1.A=") + 6, 1, "7");
  // 26 characters are the 10 of the line's beginning and the 16 of its hash.
  const std::string turn20 = text.substr(text.find("turn 2 20 "), 26);
  const std::string refused = "were changed after recording";
  // Three kinds of edit get three kinds of answer. A changed result (hash, state, end) is reported
  // at its duel and turn by fighting the battle again. A changed input (seed, program, turn limit)
  // is refused as altered after recording. For the lone hash the message adds that the whole state
  // kept at turn 20 agrees, which points to the hash and not to the battle.
  const Edit edits[] = {
      {"a turn's hash", "turn 2 17 " + hash, "turn 2 17 " + otherHash,
       "duel 2 turn 17: the state differs from the recording (the next whole state kept, of turn 20, agrees)"},
      {"a whole state", stateLine, editedState, "duel 2 turn 20: tank 1 register A is 0, recorded 7"},
      {"the seed", "seed 4\n", "seed 5\n", refused.c_str()},
      {"tank 1's first instruction becomes WAIT", "program1 SNIPER 0c460a",
       "program1 SNIPER 2c0000", refused.c_str()},
      {"fewer turns", "max-turns 60\n", "max-turns 50\n", refused.c_str()},
      {"a duel's end", "end 1 aborted 60", "end 1 tank1 60", "duel 1: the recorded end"},
  };
  for (const Edit& e : edits) {
    std::string edited = text;
    const size_t at = edited.find(e.from);
    // Without this check an edit whose text is no longer in the record would make replace throw,
    // and the message would not say which edit it was.
    ASSERT_NE(at, std::string::npos) << e.what;
    edited.replace(at, e.from.size(), e.to);
    // The hash covers the words after the duel and the turn, so that beginning is cut off first.
    // The turn's line then gets the hash of the edited words: the record agrees with itself, and
    // only the battle fought again can contradict it.
    if (std::string(e.what) == "a whole state") {
      // The run's own hash of the edited state, as a record made by other rules would hold.
      std::string words = editedState.substr(std::string("state 2 20 ").size());
      // 16 hex digits and the closing zero.
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(StateHash(words)));
      edited.replace(edited.find(turn20), turn20.size(), "turn 2 20 " + std::string(hex));
    }
    Put("b.rep", edited);
    r = Run(ReplayCommand, {"b.rep"});
    // Status 1 means the record was read and does not hold; a record that cannot be read gives 2.
    EXPECT_EQ(r.status, 1) << e.what << ": " << r.out;
    EXPECT_NE(r.err.find(e.says), std::string::npos) << e.what << ": " << r.err;
  }
}

// A duel on screen whose program found keys with ISKEY says so when its run parts from it.
TEST_F(ArenaTools, AReplayPartingWhereKeysWereReadSaysSo) {
  ASSERT_EQ(Run(DuelCommand, {"SNIPER", "HUNTER", "--max-turns", "20", "--record", "a.rep"}).status,
            0);
  std::string text = Slurp("a.rep");
  // Finds the end of the line with the inputs' hash and puts the new line right after it. The
  // first replay still verifies, so a count of keys read is not among the inputs which that hash
  // guards.
  const size_t inputs = text.find('\n', text.find("inputs ")) + 1;
  text.insert(inputs, "keys-read 2\n");
  Put("b.rep", text);
  Output r = Run(ReplayCommand, {"b.rep"});
  EXPECT_EQ(r.status, 0) << r.err;  // the keys changed nothing here
  // The searched text has 9 characters, the turn being a single digit here; the first digit of the
  // hash is then changed to another valid one.
  const size_t hash = text.find("turn 1 7 ") + 9;
  text[hash] = text[hash] == '0' ? '1' : '0';
  Put("b.rep", text);
  r = Run(ReplayCommand, {"b.rep"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("duel 1 turn 7: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("found 2 keys pressed during the battle with ISKEY"), std::string::npos)
      << r.err;
}

// Every byte of either program and every cell of the field is guarded by the record's hash
// of its inputs, whether or not the change would alter the battle.
TEST_F(ArenaTools, ReplayRefusesAnyChangeOfItsInputs) {
  // The limit of 3 turns keeps each replay short, as one is run for every digit collected below.
  ASSERT_EQ(Run(DuelCommand, {"SNIPER", "IDLE", "--max-turns", "3", "--record", "a.rep"}).status, 0);
  const std::string text = Slurp("a.rep");
  // Collects the position of each hex digit of both programs and of the field, from the end of the
  // key to the end of its line. The field has no name, written as a dash, and a side of 10.
  std::vector<size_t> digits;
  for (const char* key : {"program1 SNIPER ", "program2 IDLE ", "field - 10 "}) {
    const size_t from = text.find(key) + std::string(key).size();
    for (size_t i = from; text[i] != '\n'; ++i) digits.push_back(i);
  }
  // The field alone gives 200 digits, 2 for each of its 100 cells, so more than 200 shows that the
  // programs' digits were collected too.
  ASSERT_GT(digits.size(), 200u);
  for (size_t i : digits) {
    std::string edited = text;
    // The replacement is again a hex digit and the length stays the same, so the record remains
    // well formed and must be refused by the hash of its inputs, not by the parser.
    edited[i] = edited[i] == '0' ? '1' : '0';
    Put("b.rep", edited);
    const Output r = Run(ReplayCommand, {"b.rep"});
    // An ASSERT stops at the first digit that slips through, where an EXPECT could repeat the same
    // failure hundreds of times.
    ASSERT_EQ(r.status, 1) << "hex digit at " << i;
    ASSERT_NE(r.err.find("were changed after recording"), std::string::npos) << r.err;
  }
}

// A record cut anywhere is said to be truncated, not taken for a shorter battle.
TEST_F(ArenaTools, TruncatedReplaysAreSaidToBe) {
  ASSERT_EQ(Run(DuelCommand, {"SNIPER", "HUNTER", "--max-turns", "30", "--record", "a.rep"}).status,
            0);
  const std::string text = Slurp("a.rep");
  // The cuts fall before the inputs' hash, between two turns, 4 digits into a hash (10 characters
  // of beginning and 4 more), before the duel's end and before the closing marker. The second and
  // the last leave whole lines only, so the loss shows by what is absent, not by a broken line.
  for (const size_t cut : {text.find("inputs"), text.find("turn 1 12 "), text.find("turn 1 12 ") + 14,
                           text.find("end 1"), text.find("end-of-replay")}) {
    Put("b.rep", text.substr(0, cut));
    const Output r = Run(ReplayCommand, {"b.rep"});
    // Status 2, as for any file that cannot be read, not the 1 of a battle that differs.
    EXPECT_EQ(r.status, 2) << cut;
    EXPECT_NE(r.err.find("truncated"), std::string::npos) << cut << ": " << r.err;
  }
}

// A record of the first format (hashes of the trace's records, no hash of its inputs) is
// still checked, with a word that its inputs are not guarded.
TEST_F(ArenaTools, OldReplaysStillVerify) {
  // The old record of a run: its inputs as a new record holds them, a hash of each line of
  // the run's trace.
  ASSERT_EQ(Run(DuelCommand, {"SHOOTER", "IDLE", "--max-turns", "2", "--record", "n.rep",
                              "--trace", "t.jsonl"})
                .status,
            0);
  // Builds an old record out of a new one: the lines naming the inputs are copied, while the
  // inputs' hash, the whole states and the new hashes of the turns are left out.
  std::string record = "korvanta-replay 1\n";
  std::istringstream fresh(Slurp("n.rep"));
  for (std::string line; std::getline(fresh, line);) {
    // The keys are beginnings of lines, so program takes both program1 and program2. None of them
    // is the beginning of another, so no line is copied twice.
    for (const char* key : {"rules", "program", "field", "seed", "duels", "atoms", "max-turns",
                            "start"}) {
      if (line.starts_with(key)) record += line + "\n";
    }
  }
  std::istringstream traced(Slurp("t.jsonl"));
  for (std::string line; std::getline(traced, line);) {
    // Each line of the trace is a JSON object. The one with an end becomes the end line, and any
    // other becomes a turn line with the hash of the line's exact text, without its newline. The
    // duel number can be fixed at 1 because a single duel was recorded.
    const auto j = nlohmann::json::parse(line);
    if (j.contains("end")) {
      record += "end 1 " + j["end"].get<std::string>() + " " + std::to_string(int(j["turns"])) + "\n";
      continue;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(StateHash(line)));
    record += "turn 1 " + std::to_string(int(j["turn"])) + " " + hex + "\n";
  }
  Put("old.rep", record);
  Output r = Run(ReplayCommand, {"old.rep"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("duels verified"), std::string::npos) << r.out;
  // The warning goes to the error stream and the status stays 0: an old record that holds is still
  // a success.
  EXPECT_NE(r.err.find("an older record (format 1)"), std::string::npos) << r.err;
  // The record built here has no closing marker, so the cut must be noticed by the missing end
  // line.
  Put("old.rep", record.substr(0, record.find("end 1")));
  r = Run(ReplayCommand, {"old.rep"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("truncated"), std::string::npos) << r.err;
}

// The debugger opened on duel N of a record plays that duel, turn for turn as recorded (what
// `replay --debug` opens at a difference).
TEST_F(ArenaTools, ReplayDuelIsTheRecordedDuel) {
  ASSERT_EQ(Run(DuelCommand, {"SNIPER", "HUNTER", "--duels", "3", "--seed", "9", "--max-turns",
                              "40", "--record", "a.rep"})
                .status,
            0);
  std::string path = "a.rep";
  // Loading may print messages; they are captured so that they do not reach the test log.
  testing::internal::CaptureStderr();
  const std::optional<Replay> replay = LoadReplayFile("test", path, false);
  testing::internal::GetCapturedStderr();
  // The replay is dereferenced from here on, so a failed load has to end the test.
  ASSERT_TRUE(replay);
  for (int duel = 1; duel <= 3; ++duel) {
    // A debugger holds one duel, so each gets its own. Duels count from 1 and the list of ends
    // from 0, hence the index one lower.
    Debugger d(ReplayDuel(*replay, duel));
    EXPECT_EQ(d.timeline().turns(), replay->ends[duel - 1].turns) << duel;
    for (const ReplayTurn& t : replay->turns) {
      // The turns of all three duels stand in one list, so those of the others are passed over.
      if (t.duel != duel) continue;
      d.SeekTurn(t.turn);
      // The hash is taken from the state the debugger shows after the jump to that turn, so this
      // checks both that the duel is the recorded one and that seeking rebuilds it exactly.
      ASSERT_EQ(StateHash(ReplayStateText(d.state(), replay->field)), t.hash)
          << "duel " << duel << " turn " << t.turn;
    }
  }
}

// `replay --last` takes the game's last duel from this folder, else from the play folder.
TEST_F(ArenaTools, LastDuelFromHereOrThePlayFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // The value is copied because the pointer from getenv may no longer be valid once setenv has
  // run. Afterwards the pointer serves only to tell whether the variable was set.
  const std::string saved = old ? old : "";
  fs::create_directories("xdg/korvanta");
  setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
  // Neither folder holds a last duel yet.
  EXPECT_EQ(Run(ReplayCommand, {"--last"}).status, 2);
  ASSERT_EQ(Run(DuelCommand, {"SNIPER", "IDLE", "--max-turns", "3", "--record",
                              "xdg/korvanta/LASTDUEL.RPL"})
                .status,
            0);
  Output r = Run(ReplayCommand, {"--last"});
  EXPECT_EQ(r.status, 0) << r.err;
  // 4 turns are turn 0 and the 3 that were played; the 6 expected further down come from a limit
  // of 5 in the same way. The differing counts show which of the two files was taken.
  EXPECT_NE(r.out.find("xdg/korvanta/LASTDUEL.RPL: 4 turns"), std::string::npos) << r.out;
  // A last duel in the current folder goes before the one in the play folder, and its name is
  // found in small letters too.
  ASSERT_EQ(Run(DuelCommand, {"SNIPER", "IDLE", "--max-turns", "5", "--record", "lastduel.rpl"})
                .status,
            0);
  r = Run(ReplayCommand, {"--last"});
  EXPECT_NE(r.out.find("lastduel.rpl: 6 turns"), std::string::npos) << r.out;
  // A variable that was not set is removed again, since an empty value is not the same as none.
  if (old) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

TEST_F(ArenaTools, CorruptReplaysAreRefused) {
  ASSERT_EQ(Run(DuelCommand, {"IDLE", "SITTER", "--max-turns", "5", "--record", "a.rep"}).status, 0);
  const std::string text = Slurp("a.rep");
  // Each row damages a fresh copy of the record. The offsets skip the key, 16 characters for
  // program2 SITTER and 11 for the field, so that the damage falls on the first byte of the data.
  // The cut at 12 characters leaves 3 digits of the hash.
  const std::string cases[] = {
      "",
      "not a replay\n",
      text.substr(0, text.find("program2")),                    // cut in the header
      text.substr(0, text.find("turn 1 3 ") + 12),              // cut inside a hash
      std::string(text).replace(text.find("seed 1"), 6, "seed x"),
      std::string(text).replace(text.find("program2 SITTER ") + 16, 2, "zz"),
      std::string(text).replace(text.find("field - 10 ") + 11, 2, ""),  // a cell short
  };
  for (const std::string& c : cases) {
    Put("bad.rep", c);
    EXPECT_EQ(Run(ReplayCommand, {"bad.rep"}).status, 2) << c.substr(0, 80);
  }
  EXPECT_EQ(Run(ReplayCommand, {"missing.rep"}).status, 2);
  EXPECT_EQ(Run(ReplayCommand, {}).status, 2);
  // A record that cannot be written fails and leaves the old file whole.
  EXPECT_EQ(Run(DuelCommand, {"IDLE", "SITTER", "--record", "no/such/dir/x.rep"}).status, 2);
  EXPECT_EQ(Slurp("a.rep"), text);
}

// --- A/B testing ---

TEST_F(ArenaTools, VersusStopsEarlyOnAClearlyBetterVersion) {
  // 2000 pairs are an upper limit. SNIPER is so much better than IDLE, which never fires, that the
  // run must decide long before it. The first program named is the new one and the second the old
  // one.
  Output r = Run(VersusCommand, {"SNIPER", "IDLE", "--gauntlet", "HUNTER", "SITTER", "SHOOTER",
                                 "--duels", "2000", "--json", "--jobs", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_TRUE(j["stoppedEarly"]);
  EXPECT_EQ(j["verdict"], "new");
  // The other way round the old one is named, after the same number of pairs, and the run
  // fails for a CI job.
  Output back = Run(VersusCommand, {"IDLE", "SNIPER", "--gauntlet", "HUNTER", "SITTER", "SHOOTER",
                                    "--duels", "2000", "--jobs", "1"});
  // A worse new version has a status of its own. The number of pairs is taken from the first run,
  // which used 3 workers where this one uses 1, so the stopping point must depend neither on the
  // order of the programs nor on the workers.
  EXPECT_EQ(back.status, kVersusExitWorse);
  EXPECT_NE(back.out.find("verdict: SNIPER (old) is better, stopped early after " +
                          std::to_string(j["pairs"].get<int>()) + " pairs"),
            std::string::npos)
      << back.out;
}

TEST_F(ArenaTools, VersusFindsNoDifferenceBetweenIdenticalPrograms) {
  // The same bytes under another name. Both versions fight the same duels of a pair, so each pair
  // differs by exactly 0 and the interval shrinks to a point. Any other figure would mean that the
  // two sides of a pair were not fought under equal conditions.
  fs::copy_file("HUNTER.cod", "HUNTER2.cod");
  Output r = Run(VersusCommand, {"HUNTER", "HUNTER2", "--gauntlet", "SNIPER", "SITTER", "SHOOTER",
                                 "--duels", "60", "--seed", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("difference HUNTER - HUNTER2: +0.000 (95 % CI +0.000 .. +0.000)"),
            std::string::npos)
      << r.out;
  // A difference of 0 must not count as a decision, so all 60 pairs are used up.
  EXPECT_NE(r.out.find("verdict: no significant difference, after all 60 pairs"),
            std::string::npos)
      << r.out;
  // Not better is not good enough when progress is required.
  EXPECT_EQ(Run(VersusCommand, {"HUNTER", "HUNTER2", "--gauntlet", "SNIPER", "--duels", "20",
                                "--require-better"})
                .status,
            kVersusExitWorse);
}

// Mirror images (every turn the other way, left and right swapped) are equally strong, so
// the A/B test must find a true null: its intervals over many seeds cover 0 about 95 % of
// the time and its z-scores look standard normal, whatever the seed.
const std::vector<std::string> kMirrorGauntlet = {"--gauntlet", "SAPER",    "SAPERM", "WLOCZEGA",
                                                  "WLOCZM",     "ZASADZKA", "ZASADM"};

// Brings the two contestants and the six opponents of the gauntlet, which come in mirrored pairs
// so that a liking for one side cancels out. An ASSERT in here returns from this function alone,
// so after a failed compile the calling test goes on and fails at its own checks.
void CompileMirrorPrograms() {
  const fs::path mirror = fs::path(KORVANTA_SOURCE_DIR) / "tests" / "app" / "mirror";
  const std::vector<std::string> names = {"SNAJPER", "SNAJPERM", "SAPER",    "SAPERM",
                                          "WLOCZEGA", "WLOCZM",  "ZASADZKA", "ZASADM"};
  for (const std::string& n : names) fs::copy_file(mirror / (n + ".prg"), n + ".prg");
  testing::internal::CaptureStdout();
  const int status = CompileCommand(names);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0);
}

// Puts the gauntlet right after the two programs, so the arguments must begin with them. The
// options that follow start with dashes, which ends the list of opponents.
std::vector<std::string> Versus(std::vector<std::string> args) {
  args.insert(args.begin() + 2, kMirrorGauntlet.begin(), kMirrorGauntlet.end());
  return args;
}

// Runs the same comparison under 12 seeds and looks at the spread of the results. With --fixed all
// 5000 duels are fought every time, because stopping as soon as a difference shows would favour
// large differences and spoil the statistic.
TEST_F(ArenaTools, VersusIsUnbiasedOnMirrorImagePrograms) {
  CompileMirrorPrograms();
  std::vector<double> z;
  int excluding = 0;
  for (int seed = 1; seed <= 12; ++seed) {
    Output r = Run(VersusCommand, Versus({"SNAJPER", "SNAJPERM", "--fixed", "--duels", "5000",
                                          "--seed", std::to_string(seed * 7919), "--json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    const double low = j["ciLow"], high = j["ciHigh"], mean = j["difference"];
    // Adds 1 when the interval lies wholly above or wholly below 0.
    excluding += low > 0 || high < 0;
    // The interval reaches kZ95 standard errors to each side, so its width divided by twice that
    // gives the standard error. For example, with kZ95 at 1.96, a difference of 0.01 and an
    // interval 0.0392 wide give an error of 0.01 and a z of 1.
    z.push_back(mean / ((high - low) / (2 * kZ95)));
  }
  // Mean and sample deviation of the 12 scores; the division by one less than their number is the
  // usual correction for a mean taken from the same values.
  double zMean = 0, squares = 0;
  for (double v : z) zMean += v / z.size();
  for (double v : z) squares += (v - zMean) * (v - zMean);
  const double zSd = std::sqrt(squares / (z.size() - 1));
  // About 0.6 of 12 intervals at 95 % miss the true value by chance, so up to 2 are let pass. The
  // mean of 12 standard normal scores has a deviation of about 0.29, which puts the limit of 0.8
  // near 2.8 deviations; both leave room for chance but not for a steady bias.
  EXPECT_LE(excluding, 2);
  EXPECT_LT(std::fabs(zMean), 0.8) << testing::PrintToString(z);
  EXPECT_LT(zSd, 1.5) << testing::PrintToString(z);
}

TEST_F(ArenaTools, VersusFindsAClearlyStrongerProgramWithinAFewDozenPairs) {
  CompileMirrorPrograms();
  // WLOCZEGA never fires.
  for (const char* seed : {"1", "2", "3", "4", "5"}) {
    // Early stopping stays on here, as the number of pairs needed is the thing measured. Five
    // seeds guard against one lucky run.
    Output r = Run(VersusCommand, Versus({"SNAJPER", "WLOCZEGA", "--seed", seed, "--json"}));
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["verdict"], "new") << seed;
    EXPECT_LE(j["pairs"], 60) << seed;
  }
}

// Checks the report against itself and against other commands: the interval is computed again from
// the pairs, one pair is fought again with the duel command, and the CSV of an equal run must
// carry the same figures.
TEST_F(ArenaTools, VersusOutputsRecomputeAndReplay) {
  Output r = Run(VersusCommand, {"SNIPER", "HUNTER", "--gauntlet", "HUNTER", "SHOOTER", "--fixed",
                                 "--duels", "40", "--seed", "9", "--json", "--max-turns", "300"});
  const nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["pairResults"].size(), 40u);
  // The interval from the pairs themselves.
  std::vector<double> d;
  int tankOne = 0;
  for (const auto& p : j["pairResults"]) {
    d.push_back(p["difference"]);
    // The comparison counts as 1 when the program under test was tank 1 in that pair.
    tankOne += p["tank"] == 1;
  }
  EXPECT_EQ(tankOne, 20) << "each side equally often";
  // The values are compared as doubles, so the JSON must give the differences in full precision
  // and not rounded for reading.
  const PairedDifference again = DifferenceInterval(d);
  EXPECT_DOUBLE_EQ(again.low, j["ciLow"].get<double>());
  EXPECT_DOUBLE_EQ(again.high, j["ciHigh"].get<double>());
  EXPECT_EQ(r.status, j["exitStatus"].get<int>());
  // A pair's duel fought again from its seed and starts gives its score.
  bool replayed = false;
  for (const auto& p : j["pairResults"]) {
    // A pair in which both versions scored alike would say little about which duel was fought
    // again, so the first pair with a difference is taken.
    if (p["difference"] == 0) continue;
    const bool first = p["tank"] == 1;
    const std::string opponent = p["opponent"];
    // The program goes back to the side it had in the pair. The seed, both starts and the turn
    // limit must all be those of the original, or another battle would be fought.
    Output duel = Run(DuelCommand, {first ? "SNIPER" : opponent, first ? opponent : "SNIPER",
                                    "--seed", std::to_string(p["seed"].get<uint32_t>()),
                                    "--start1", p["start1"], "--start2", p["start2"], "--max-turns",
                                    "300", "--json"});
    const nlohmann::json dj = nlohmann::json::parse(duel.out);
    const std::string end = dj["duels"][0]["end"];
    // Scored from the tested program's side: 1 for its win, a half for a draw or a duel broken
    // off, 0 for a loss.
    const double score = end == (first ? "tank1" : "tank2")    ? 1
                         : end == "draw" || end == "aborted" ? 0.5
                                                             : 0;
    EXPECT_EQ(score, p["newScore"].get<double>()) << p.dump();
    replayed = true;
    break;
  }
  // If all pairs had been equal, the loop would have compared nothing and the test would pass
  // without having fought anything again.
  EXPECT_TRUE(replayed);
  // The CSV carries the same difference, interval and verdict.
  Output csv = Run(VersusCommand, {"SNIPER", "HUNTER", "--gauntlet", "HUNTER", "SHOOTER", "--fixed",
                                   "--duels", "40", "--seed", "9", "--csv", "--max-turns", "300"});
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "opponent,pairs,new_score,old_score,difference,ci_low,ci_high,verdict");
  // The CSV rounds to four decimals, so the expected row is made from the JSON figures in the same
  // format. A run with the same seed gives the same figures, which makes the exact text
  // comparable.
  char total[160];
  std::snprintf(total, sizeof total, "total,40,%.4f,%.4f,%.4f,%.4f,%.4f,%s",
                j["newScore"].get<double>(), j["oldScore"].get<double>(),
                j["difference"].get<double>(), j["ciLow"].get<double>(),
                j["ciHigh"].get<double>(), j["verdict"].get<std::string>().c_str());
  EXPECT_NE(csv.out.find(total), std::string::npos) << csv.out;
}

TEST_F(ArenaTools, VersusRefusesBadInput) {
  // One fault to a row. A delta of 0.6 is out of its range, and two output formats at once are
  // refused, since both would go to standard output.
  const std::vector<std::vector<std::string>> cases = {
      {"SNIPER", "IDLE"},                                    // no gauntlet
      {"SNIPER", "NOSUCH", "--gauntlet", "IDLE"},
      {"SNIPER", "IDLE", "--gauntlet", "IDLE", "--duels", "0"},
      {"SNIPER", "IDLE", "--gauntlet", "IDLE", "--delta", "0.6"},
      {"SNIPER", "IDLE", "--gauntlet", "IDLE", "--fields", "NOFIELD"},
      {"SNIPER", "IDLE", "--gauntlet", "IDLE", "--json", "--csv"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(VersusCommand, args).status, 2) << testing::PrintToString(args);
  }
}

// --- any number of workers ---

// Tournaments and A/B tests print the same bytes and end with the same status whether one
// worker runs them or many; an A/B test that stops early stops at the same pair although
// the other workers have run pairs past it.
TEST_F(ArenaTools, ResultsDoNotDependOnJobs) {
  using Command = int (*)(const std::vector<std::string>&);
  const std::vector<std::string> entrants = {"SNIPER", "HUNTER", "SITTER", "SHOOTER", "IDLE",
                                             "--duels", "40", "--max-turns", "400"};
  const std::vector<std::string> gauntlet = {"--gauntlet", "HUNTER", "SITTER", "SHOOTER",
                                             "--max-turns", "400"};
  // Joins two argument lists into a new one; taking them by value leaves the shared lists
  // unchanged for the next row.
  auto plus = [](std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The last member says whether the run is meant to stop early. It is checked in the loop, so a
  // row meant to cover early stopping cannot turn unnoticed into one that runs to its end.
  const struct {
    Command command;
    std::vector<std::string> args;
    bool stopsEarly;
  } cases[] = {
      {TournamentCommand, plus(entrants, {"--json"}), false},
      {TournamentCommand, plus(entrants, {"--ratings", "--pairings", "--csv"}), false},
      {TournamentCommand, plus(entrants, {"--ratings", "--until-margin", "120", "--max-rounds",
                                          "3", "--json"}),
       false},
      {VersusCommand, plus({"SNIPER", "IDLE"}, plus(gauntlet, {"--duels", "2000", "--json"})),
       true},
      {VersusCommand, plus({"IDLE", "SNIPER"}, plus(gauntlet, {"--duels", "2000"})), true},
      {VersusCommand,
       plus({"SNIPER", "HUNTER"}, plus(gauntlet, {"--duels", "150", "--fixed", "--json"})),
       false},
  };
  for (const auto& c : cases) {
    const Output one = Run(c.command, plus(c.args, {"--jobs", "1"}));
    // Both statuses are proper results: IDLE tested against SNIPER is worse and says so.
    ASSERT_TRUE(one.status == 0 || one.status == kVersusExitWorse) << one.err;
    // The text output and the JSON name an early stop differently, so either form counts.
    EXPECT_EQ(one.out.find("stopped early") != std::string::npos ||
                  one.out.find("\"stoppedEarly\":true") != std::string::npos,
              c.stopsEarly)
        << one.out.substr(0, 300);
    // An uneven split and far more workers than entrants. Text and status must equal those of the
    // single worker.
    for (const char* jobs : {"3", "15"}) {
      const Output many = Run(c.command, plus(c.args, {"--jobs", jobs}));
      EXPECT_EQ(many.status, one.status) << jobs << " jobs: " << testing::PrintToString(c.args);
      EXPECT_EQ(many.out, one.out) << jobs << " jobs: " << testing::PrintToString(c.args);
    }
  }
}

// --- tournaments past one machine ---

TEST_F(ArenaTools, PlannedJobsMergeToTheOneProcessTable) {
  // SNIPER is entered twice, so the merged table has to keep two entrants with the same file
  // apart. Four entrants in ordered pairs make 4 times 3, the 12 jobs expected below.
  const std::vector<std::string> entrants = {"SNIPER", "HUNTER", "SITTER", "SNIPER", "--duels",
                                             "3",      "--max-turns", "200"};
  for (const char* format : {"--ratings", "--json", "--csv"}) {
    std::vector<std::string> args = entrants;
    args.push_back(format);
    const Output one = Run(TournamentCommand, args);
    ASSERT_EQ(one.status, 0);
    // The plan is made from the entrants without the output format, which matters to the merge
    // alone.
    std::vector<std::string> planArgs = entrants;
    planArgs.push_back("--plan");
    const Output plan = Run(TournamentCommand, planArgs);
    ASSERT_EQ(plan.status, 0);
    std::istringstream lines(plan.out);
    std::string results;
    int jobs = 0;
    // Each line of the plan is one job and is passed on as a single argument, as a script on
    // another machine would do. The counter advances with the lines read.
    for (std::string line; std::getline(lines, line); ++jobs) {
      const Output job = Run(TournamentCommand, {"--run-job", line});
      ASSERT_EQ(job.status, 0) << job.err;
      // The newest result goes to the front, so the merge gets them in reverse order.
      results = job.out + results;  // results come back in any order
    }
    EXPECT_EQ(jobs, 12);
    Put("results.txt", results);
    const Output merged = Run(TournamentCommand, {"--merge", "results.txt", format});
    EXPECT_EQ(merged.out, one.out) << format;
  }
}

TEST_F(ArenaTools, MergeRefusesResultsThatAreNotOnePlan) {
  // After the two names come the wins of the first, the wins of the second, the draws and the
  // duels broken off. The rows below miss a job, repeat one, mix two totals, hold a line that is
  // no result, number a job past the total, and hold nothing. The two lines alone are accepted in
  // either order.
  const std::string a = "result 1/2 A B 1 0 0 0\n", b = "result 2/2 B A 0 1 0 0\n";
  const std::string cases[] = {a, a + a + b, a + "result 2/3 B A 0 1 0 0\n", a + "garbage\n",
                               a + "result 3/2 B A 0 1 0 0\n", ""};
  for (const std::string& c : cases) {
    Put("r.txt", c);
    EXPECT_EQ(Run(TournamentCommand, {"--merge", "r.txt"}).status, 2) << c;
  }
  Put("r.txt", b + a);
  EXPECT_EQ(Run(TournamentCommand, {"--merge", "r.txt"}).status, 0);
  EXPECT_EQ(Run(TournamentCommand, {"--merge", "none.txt"}).status, 2);
  // A job line has to be complete: the first lacks most of its keys, and the second has them all
  // but names a program that does not exist.
  EXPECT_EQ(Run(TournamentCommand, {"--run-job", "job 1/1 tank1=IDLE"}).status, 2);
  EXPECT_EQ(Run(TournamentCommand, {"--run-job", "job 1/1 tank1=NOSUCH tank2=IDLE name1=A "
                                                 "name2=B field=- seed=1 duels=1 atoms=5 "
                                                 "max-turns=10"})
                .status,
            2);
  // Planning and merging are separate steps and cannot be asked for at once.
  EXPECT_EQ(Run(TournamentCommand, {"IDLE", "SITTER", "--plan", "--merge", "r.txt"}).status, 2);
}

TEST_F(ArenaTools, MergeRefusesResultsOfTheWrongSizeOrProgram) {
  // Three stand-alone program hashes of 16 hex digits: h1 belongs to A, h2 to B, and h3 plays a B
  // that differs from the plan's.
  const std::string h1 = "0123456789abcdef", h2 = "fedcba9876543210", h3 = "00000000000000aa";
  auto line = [](int job, const char* names, const char* counts, const std::string& tail) {
    return "result " + std::to_string(job) + "/2 " + names + ' ' + counts + tail + '\n';
  };
  // The second job has the sides swapped, so its names and its hashes change places together. Both
  // results add up to 3 duels, as the duels key says.
  const std::string good1 = line(1, "A B", "2 1 0 0", " duels=3 hash1=" + h1 + " hash2=" + h2);
  const std::string good2 = line(2, "B A", "1 1 1 0", " duels=3 hash1=" + h2 + " hash2=" + h1);
  struct Case {
    std::string results;
    const char* why;  // empty: merged
  };
  // The count of duels is checked in two ways. With the key, 2+1+1 is 4 where 3 were ordered.
  // Without it the jobs are compared with each other: the first holds 4, so the second with 3
  // stands out. Old lines without key or hashes are merged as long as they agree.
  const Case cases[] = {
      {good1 + good2, ""},
      {line(1, "A B", "2 1 0 0", "") + line(2, "B A", "1 1 1 0", ""), ""},  // old lines
      {line(1, "A B", "2 1 1 0", " duels=3") + good2,
       "job 1: its result holds 4 duels, the job had 3"},
      {line(1, "A B", "2 1 1 0", "") + line(2, "B A", "1 1 1 0", ""), "job 2: its result holds 3"},
      {good1 + line(2, "B A", "1 1 1 0", " duels=3 hash1=" + h3 + " hash2=" + h1),
       "B ran as two different programs (jobs 1 and 2)"},
      {line(1, "A B", "2 1 0 0", " duels=3 duels=3") + good2, "bad or repeated"},
      {line(1, "A B", "2 1 0 0", " hash1=" + h1) + good2, "both hashes or none"},
      {line(1, "A B", "2 1 0 0", " hash1=XYZ hash2=" + h2) + good2, "bad or repeated"},
  };
  for (const Case& c : cases) {
    Put("r.txt", c.results);
    const Output r = Run(TournamentCommand, {"--merge", "r.txt"});
    // An empty reason stands for a successful merge. Searching for an empty text finds it at
    // position 0, so the next check then passes by itself.
    EXPECT_EQ(r.status, *c.why ? 2 : 0) << c.results << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
  }
}

TEST_F(ArenaTools, AJobRefusesAProgramThatIsNotThePlans) {
  // The job line carries the hashes of both programs as they were when the plan was made.
  const Output plan = Run(TournamentCommand, {"SNIPER", "HUNTER", "--duels", "2", "--plan"});
  const std::string first = plan.out.substr(0, plan.out.find('\n'));
  ASSERT_NE(first.find(" hash1="), std::string::npos) << first;
  Output r = Run(TournamentCommand, {"--run-job", first});
  ASSERT_EQ(r.status, 0) << r.err;
  // The result line passes the duel count and the hashes on, which is what the merge checks them
  // by.
  EXPECT_NE(r.out.find(" duels=2 hash1="), std::string::npos) << r.out;
  // Another HUNTER.cod on this host: one instruction changed.
  Put("HUNTER.prg", "S RADAR\r\nJNZ F\r\nLEFT 1\r\nFORWD 2\r\nJMP S\r\nF FIRE 2\r\nJMP S\r\n");
  ASSERT_EQ(Run(CompileCommand, {"HUNTER"}).status, 0);
  r = Run(TournamentCommand, {"--run-job", first});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("HUNTER is not the program of the plan"), std::string::npos) << r.err;
  // A job line from before the hashes runs as it did.
  r = Run(TournamentCommand, {"--run-job", first.substr(0, first.find(" hash1="))});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ArenaTools, RatingsSortTheTableAndJudgeEachPairing) {
  // A draws B and beats C now and then; B and C split their duels. Fewest wins, best rating.
  Put("r.txt",
      "result 1/6 A B 0 0 10 0\nresult 2/6 A C 2 0 8 0\nresult 3/6 B A 0 0 10 0\n"
      "result 4/6 B C 5 5 0 0\nresult 5/6 C A 0 2 8 0\nresult 6/6 C B 5 5 0 0\n");
  // A has 4 wins and 36 draws in its 40 duels, which is 22 points and no loss, while B has 10 wins
  // but just 20 points. The rating must therefore put A first, and the plain table, sorted by
  // wins, B.
  Output r = Run(TournamentCommand, {"--merge", "r.txt", "--ratings", "--csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The row under the heading starts after the first newline; its first two characters are the
  // name and the comma.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, 2), "A,") << r.out;
  r = Run(TournamentCommand, {"--merge", "r.txt", "--csv"});
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, 2), "B,") << "without ratings, by wins";

  r = Run(TournamentCommand, {"--merge", "r.txt", "--ratings", "--json"});
  const nlohmann::json j = nlohmann::json::parse(r.out);
  std::map<std::string, double> elo;
  for (const auto& p : j["programs"]) elo[p["name"]] = p["rating"];
  for (const auto& p : j["pairs"]) {
    // The usual Elo expectation for tank 1. Equal ratings give 0.5, and 400 points more give
    // 1/(1+0.1), about 0.91.
    const double expected = 1 / (1 + std::pow(10.0, (elo[p["tank2"]] - elo[p["tank1"]]) / 400));
    EXPECT_NEAR(p["expected1"].get<double>(), expected, 1e-12);
    // Duels broken off are left out of the sum; the results above contain none. For A against C
    // this gives (2 + 0.5*8)/10 = 0.6, the score the CSV shows at the end.
    const int duels = p["wins1"].get<int>() + p["wins2"].get<int>() + p["draws"].get<int>();
    EXPECT_DOUBLE_EQ(p["score1"].get<double>(),
                     (p["wins1"].get<int>() + 0.5 * p["draws"].get<int>()) / duels);
    EXPECT_NEAR(p["difference"].get<double>(), p["score1"].get<double>() - expected, 1e-12);
  }
  // Each entrant's problem bot: the opponent it scores furthest below expectation against,
  // both sides together.
  for (const auto& program : j["programs"]) {
    const std::string me = program["name"];
    std::map<std::string, std::pair<double, int>> against;  // score, duels
    for (const auto& p : j["pairs"]) {
      const int duels = p["wins1"].get<int>() + p["wins2"].get<int>() + p["draws"].get<int>();
      const double score1 = p["score1"];
      if (p["tank1"] == me) {
        // Scores are turned back into points before adding, so that the two orders of a pairing
        // weigh by their duels. From the other side of the board the score is its complement to 1.
        against[p["tank2"]].first += score1 * duels;
        against[p["tank2"]].second += duels;
      } else if (p["tank2"] == me) {
        against[p["tank1"]].first += (1 - score1) * duels;
        against[p["tank1"]].second += duels;
      }
    }
    std::string worst;
    // Larger than any difference between a score and an expectation, so the first opponent always
    // replaces it. The comparison is strict, so equal opponents leave the first in name order.
    double least = 2;
    for (const auto& [other, sd] : against) {
      const double expected = 1 / (1 + std::pow(10.0, (elo[other] - elo[me]) / 400));
      const double d = sd.first / sd.second - expected;
      if (d < least) {
        least = d;
        worst = other;
      }
    }
    EXPECT_EQ(program["problemOpponent"], worst) << me;
    EXPECT_NEAR(program["problemDifference"].get<double>(), least, 1e-12) << me;
  }
  r = Run(TournamentCommand, {"--merge", "r.txt", "--ratings", "--pairings", "--csv"});
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "tank1,tank2,duels,wins1,wins2,draws,aborted,score1,expected1,difference");
  EXPECT_NE(r.out.find("\nA,C,10,2,0,8,0,0.6000,"), std::string::npos) << r.out;
}

// Runs the tournament once for its margins, then again with a margin to reach, and checks that the
// extra rounds end with every entrant inside it.
TEST_F(ArenaTools, UntilMarginSpendsDuelsWhereTheIntervalsAreWidest) {
  const std::vector<std::string> entrants = {"SNIPER", "HUNTER", "SITTER", "SHOOTER",
                                             "--duels", "4", "--max-turns", "200", "--json"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = entrants;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const nlohmann::json plain =
      nlohmann::json::parse(Run(TournamentCommand, with({"--ratings"})).out);
  double widest = 0;
  for (const auto& p : plain["programs"]) {
    widest = std::max(widest, p["ratingMargin"].get<double>());
  }
  // 70 % of the widest margin of the plain run, so at least one entrant is outside the goal after
  // the first round and extra duels are needed.
  const double goal = widest * 0.7;
  const std::string margin = std::to_string(goal);
  const Output one = Run(TournamentCommand, with({"--until-margin", margin, "--jobs", "1"}));
  const Output four = Run(TournamentCommand, with({"--until-margin", margin, "--jobs", "4"}));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, four.out) << "the rounds do not depend on --jobs";
  const nlohmann::json j = nlohmann::json::parse(one.out);
  EXPECT_TRUE(j["untilMargin"]["reached"]) << j["untilMargin"];
  EXPECT_GT(j["untilMargin"]["extraDuels"], 0);
  int extra = 0;
  for (const auto& p : j["programs"]) {
    EXPECT_LE(p["ratingMargin"].get<double>(), goal);
    extra += p["duels"].get<int>();
  }
  int before = 0;
  for (const auto& p : plain["programs"]) before += p["duels"].get<int>();
  // Each duel is counted by both of its tanks, so the sum over the entrants grows by 2 for every
  // extra duel.
  EXPECT_EQ((extra - before) / 2, j["untilMargin"]["extraDuels"]);
  // The widest entrant's pairings got the duels: some pairings have more than others.
  std::set<int> sizes;
  for (const auto& p : j["pairs"]) {
    sizes.insert(p["wins1"].get<int>() + p["wins2"].get<int>() + p["draws"].get<int>() +
                 p["aborted"].get<int>());
  }
  EXPECT_GT(sizes.size(), 1u);
  // The extra rounds depend on the results so far, which a plan written before the first duel
  // cannot know.
  EXPECT_EQ(Run(TournamentCommand, with({"--until-margin", "50", "--plan"})).status, 2);
}

TEST(TournamentJobs, LinesReadBackAsWritten) {
  // The fields are chosen to be awkward: a path with a folder, a name with an extension, and an
  // entrant called B#2. The round trip is judged by formatting again, so it needs no comparison of
  // the structures.
  TournamentJob j{3, 12, "dir/A", "B.cod", "A", "B#2", "F1", 77, 4, 9, 300};
  std::string error;
  const auto back = ParseJob(FormatJob(j), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(FormatJob(*back), FormatJob(j));
  const PairOutcome o{3, 12, "A", "B#2", 1, 2, 0, 1};
  const auto outcome = ParseOutcome(FormatOutcome(o), error);
  ASSERT_TRUE(outcome) << error;
  EXPECT_EQ(FormatOutcome(*outcome), FormatOutcome(o));
  // A key given twice is refused and not settled in favour of the last one.
  EXPECT_FALSE(ParseJob(FormatJob(j) + " seed=5", error));
  // With the programs' hashes and the job's duel count.
  j.hash1 = "0123456789abcdef";
  j.hash2 = "00000000000000ff";
  const auto hashed = ParseJob(FormatJob(j), error);
  ASSERT_TRUE(hashed) << error;
  EXPECT_EQ(hashed->hash2, j.hash2);
  PairOutcome full = o;
  // The counts add up to 4 while the duel count says 3, and the line is still read: the reader
  // checks the form, and the merge checks the sums.
  full.duels = 3;
  full.hash1 = j.hash1;
  full.hash2 = j.hash2;
  const auto fullBack = ParseOutcome(FormatOutcome(full), error);
  ASSERT_TRUE(fullBack) << error;
  EXPECT_EQ(FormatOutcome(*fullBack), FormatOutcome(full));
  EXPECT_EQ(fullBack->duels, 3);
}

TEST_F(ArenaTools, DuelExplainTellsTheStoryInTextAndJson) {
  // IDLE stands on the cell next to SHOOTER, to the east. The shell bursts on 3,5, hits IDLE there
  // and takes SHOOTER with it, so one shot ends in a draw with two causes to tell.
  const std::vector<std::string> args = {"SHOOTER", "IDLE", "--start1", "2,5,1",
                                         "--start2", "3,5,0", "--explain"};
  Output r = Run(DuelCommand, args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "duel 1: draw in 1 turn: both were destroyed in turn 1, SHOOTER by its own FIRE shell "
            "fired in turn 1, IDLE by SHOOTER's FIRE shell fired in turn 1\n"
            "  SHOOTER (tank 1): 1 shot (1 FIRE, 0 FILO), 1 hit\n"
            "    shots: turn 1 FIRE east from 2,5 exploded at 3,5, the hit\n"
            "  IDLE (tank 2): no shots\n"
            "duel 1: draw in 1 turn\n");
  std::vector<std::string> json = args;
  json.push_back("--json");
  r = Run(DuelCommand, json);
  const nlohmann::json story = nlohmann::json::parse(r.out)["duels"][0]["story"];
  // The whole object is compared, so a key added to or missing from a shot fails the test, not
  // just a wrong value. The cells are the distance flown.
  EXPECT_EQ(story["shots"][0],
            nlohmann::json({{"tank", 1},
                            {"turn", 1},
                            {"kind", "FIRE"},
                            {"from", {2, 5}},
                            {"dir", "east"},
                            {"landed", "exploded"},
                            {"at", {3, 5}},
                            {"cells", 1},
                            {"hit", true}}));
  EXPECT_EQ(story["destroyed"][1]["cause"], "SHOOTER's FIRE shell fired in turn 1");
  EXPECT_TRUE(r.err.empty()) << r.err;
  // The story and the profile cannot be asked for together.
  EXPECT_EQ(Run(DuelCommand, {"SHOOTER", "IDLE", "--explain", "--profile"}).status, 2);
}

// --- korvanta test ---

TEST_F(ArenaTools, KtestPassesFailsAndReportsInJUnit) {
  // IDLE never fires, so never loses; SHOOTER's FIRE 1 lands on the next cell and takes
  // itself with it.
  Put("idle.ktest",
      "program IDLE\n"
      "vs SHOOTER seeds 1..10: losses == 0\n"
      "vs SHOOTER seeds 1..10: first shot by turn 5\n"
      "vs SHOOTER seeds 1..10 as tank 2: never destroyed in at least 50%\n");
  // This file names no program, so it depends on --program.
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
  // All 10 seeds fail, five are listed one by one and the other five are summed up. The command
  // shown repeats the first failing seed for a closer look.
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
  // A rough check of the report's form: each opening bracket has its closing one.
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
  // The missing opponent spoils its own line alone: the other expectation is still run and the
  // report written, with one error counted, while the status says that not everything could be
  // run.
  Put("missing.ktest", "program IDLE\nvs NOSUCH: wins >= 1\nvs SHOOTER: losses == 0\n");
  r = Run(TestCommand, {"missing.ktest", "--junit", "report.xml"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("ERROR missing.ktest:2:"), std::string::npos) << r.out;
  EXPECT_NE(Slurp("report.xml").find("errors=\"1\""), std::string::npos);
  EXPECT_EQ(Run(TestCommand, {"nosuch.ktest"}).status, 2);
}

// Every ```ktest block of the README runs in a folder of the demo programs and fields, and
// every expectation in it holds.
TEST_F(ArenaTools, KtestReadmeExamplesHold) {
  const std::string readme = Slurp(fs::path(KORVANTA_SOURCE_DIR) / "README.md");
  // The examples name programs and fields of the demo folder, so these are copied next to the
  // example files. The README is read from the source folder, so a change to its text is tested
  // here as well.
  for (const auto& entry : fs::directory_iterator(fs::path(KORVANTA_BINARY_DIR) / "demo")) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cod" || ext == ".fld") fs::copy_file(entry.path(), entry.path().filename());
  }
  // Takes the text between the fences; it may span lines but not contain a backtick. The iterators
  // point into the README's string, which therefore stays alive through the loop.
  const std::regex block("```ktest\n([^`]*)```");
  int examples = 0;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), block);
       it != std::sregex_iterator(); ++it) {
    const std::string name = "example" + std::to_string(++examples) + ".ktest";
    Put(name, (*it)[1]);
    const Output r = Run(TestCommand, {name});
    EXPECT_EQ(r.status, 0) << (*it)[1] << r.out << r.err;
  }
  // Should the fences be written differently one day, the pattern would match nothing and the loop
  // would check nothing; this makes that a failure.
  EXPECT_GT(examples, 0) << "the README shows korvanta test";
}

// --- paths everywhere, totals ---

TEST_F(ArenaTools, DuelTakesPathsAndPrintsTotals) {
  // Programs and fields may be given with a folder and with or without the extension. The output
  // names the tank HUNTER, without folder or extension.
  fs::create_directories("sub");
  fs::copy_file("HUNTER.cod", "sub/HUNTER.cod");
  ASSERT_EQ(Run(FieldCommand, {"new", "sub/F1", "--size", "12"}).status, 0);
  const Output r = Run(DuelCommand, {"sub/HUNTER", "./SITTER.cod", "--field", "sub/F1.fld",
                                     "--duels", "3", "--max-turns", "50"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\ntotal: HUNTER "), std::string::npos) << r.out;
  const Output csv = Run(DuelCommand, {"sub/HUNTER", "SITTER", "--csv", "--max-turns", "5"});
  EXPECT_EQ(csv.out, "duel,tank1,tank2,end,turns\n1,HUNTER,SITTER,aborted,5\n");
}

// --- the execution profile ---

TEST_F(ArenaTools, ProfileCountsLinesTurnsAndHandlers) {
  // SITTER's radar every turn sets off the radar handler of EARS.
  Put("EARS.prg", "IFRAD H\r\nS WAIT\r\nJMP S\r\nH INC A\r\nIRET\r\n");
  ASSERT_EQ(Run(CompileCommand, {"EARS"}).status, 0);
  Output r = Run(DuelCommand, {"EARS", "SITTER", "--profile", "--max-turns", "10"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("     1         1      0  IFRAD H\n"
                       "     2        10     10  S WAIT\n"
                       "     3         9      0  JMP S\n"
                       "     4         9      0  H INC A\n"
                       "     5         9      0  IRET\n"
                       "  handlers fired: radar 9, shot 0, see 0\n"),
            std::string::npos)
      << r.out;
  // With --json the profile is the summary's, per line and per record.
  r = Run(DuelCommand, {"EARS", "SITTER", "--profile", "--max-turns", "10", "--json"});
  nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["profile"][0]["lines"][1],
            nlohmann::json({{"line", 2}, {"runs", 10}, {"turns", 10}, {"text", "S WAIT"}}));
  EXPECT_EQ(j["profile"][0]["records"][3],
            nlohmann::json({{"record", 4}, {"runs", 9}, {"turns", 0}, {"line", 4}}));
  EXPECT_EQ(j["profile"][0]["handlers"]["radar"], 9);
  EXPECT_EQ(j["profile"][1]["name"], "SITTER");
  EXPECT_TRUE(r.err.empty()) << r.err;
  // A source that no longer compiles to the program: records instead of lines.
  Put("EARS.prg", "WAIT\r\n");
  r = Run(DuelCommand, {"EARS", "SITTER", "--profile", "--max-turns", "10", "--csv"});
  // With CSV on standard output the profile moves to the error stream, which keeps the table
  // readable by other programs.
  EXPECT_EQ(r.out.find("profile"), std::string::npos);
  EXPECT_NE(r.err.find("     4         9      0  INC\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("records shown"), std::string::npos);
  r = Run(DuelCommand, {"EARS", "SITTER", "--profile", "--max-turns", "10", "--json"});
  j = nlohmann::json::parse(r.out);
  // The JSON says that no source was matched: the list of lines is empty and a record's line is
  // null, not some number.
  EXPECT_FALSE(j["profile"][0]["bySource"]);
  EXPECT_TRUE(j["profile"][0]["lines"].empty());
  EXPECT_TRUE(j["profile"][0]["records"][0]["line"].is_null());
}

TEST_F(ArenaTools, ProfileColumnsStayApartAtLargeCounts) {
  // BUSY never waits, so each turn ends by using up its instructions: 26 runs of INC A and 25 of
  // JMP. Over 400000 turns that gives counts of eight digits, which must not run into the
  // neighbouring column.
  Put("BUSY.prg", "L INC A\r\nJMP L\r\n");
  ASSERT_EQ(Run(CompileCommand, {"BUSY"}).status, 0);
  Output r = Run(DuelCommand, {"BUSY", "IDLE", "--profile", "--max-turns", "400000"});
  EXPECT_NE(r.out.find("  line      runs   turns  source\n"
                       "     1  10400000  400000  L INC A\n"
                       "     2  10000000       0  JMP L\n"),
            std::string::npos)
      << r.out;
}

// --- fields ---

TEST_F(ArenaTools, GeneratedFieldsHaveRoomStartsAndSymmetry) {
  struct Case {
    int side;
    const char* symmetry;
    const char* density;
  };
  // The rows cover the smallest and the largest side, the greatest density with and without
  // symmetry, and odd sides, where the middle column is its own mirror image.
  const Case cases[] = {{2, "none", "0"},      {7, "mirror", "0.5"}, {16, "rotate", "0.2"},
                        {50, "none", "0.9"},   {31, "rotate", "0.9"}, {9, "mirror", "0.15"}};
  for (const Case& c : cases) {
    const std::string side = std::to_string(c.side);
    // The field command does not overwrite a file unless forced, so the field of the previous row
    // has to go.
    fs::remove("G.fld");
    const Output r = Run(FieldCommand, {"new", "G", "--size", side, "--symmetry", c.symmetry,
                                        "--density", c.density, "--seed", "11"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = Slurp("G.fld");
    ArenaField f;
    f.side = DecodeFieldFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                             f.grid);
    // The side bounds the loops below, so a wrong one ends the test here.
    ASSERT_EQ(f.side, c.side);
    EXPECT_TRUE(HasRoomToFight(f)) << side;
    // The editor's rule takes the last index and not the side, hence one less.
    EXPECT_TRUE(FieldHasRoom(f.grid, f.side - 1)) << side;  // the field editor would save it
    // One cell for each of the two tanks; the next check is that ground fit for a start hangs
    // together, so the tanks can reach each other.
    EXPECT_GE(StartCells(f), 2) << side;
    EXPECT_TRUE(StartGroundConnected(f)) << side;
    for (int x = 0; x < f.side; ++x) {
      for (int y = 0; y < f.side; ++y) {
        // A mirrored field repeats its columns from the other edge. A rotated one turns by half a
        // circle, so its rows are reversed too: on side 31 cell 0,0 matches 30,30, and cell 15,15
        // matches itself.
        const int mx = f.side - 1 - x, my = std::string(c.symmetry) == "rotate" ? f.side - 1 - y : y;
        if (std::string(c.symmetry) != "none") {
          ASSERT_EQ(f.grid.cell[x][y], f.grid.cell[mx][my]) << c.symmetry << " " << x << "," << y;
        }
      }
    }
    const Output shown = Run(FieldCommand, {"show", "G"});
    EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '\n'), c.side);
  }
}

TEST(FieldMaker, RoomRuleAgreesWithTheFieldEditor) {
  // 91 of 100 cells blocked is one too many; branches never count.
  for (const int blocked : {90, 91}) {
    ArenaField f;
    for (int i = 0; i < 100; ++i) {
      // Trees on sand (17), the rest branches on grass (14).
      f.grid.cell[i % 10][i / 10] = static_cast<CellCode>(i < blocked ? 17 : 14);
    }
    EXPECT_EQ(HasRoomToFight(f), blocked == 90);
    EXPECT_EQ(FieldHasRoom(f.grid, 9), blocked == 90);
  }
}

TEST_F(ArenaTools, FieldCommandsRefuseAndOverwriteNothing) {
  ASSERT_EQ(Run(FieldCommand, {"new", "KEEP", "--size", "10"}).status, 0);
  const std::string kept = Slurp("KEEP.fld");
  // The sides 1 and 51 lie just outside the range 2..50, and 0.95 above the greatest density of
  // 0.9. The name in small letters must be recognised as the existing KEEP.fld, also on a host
  // where it would be a second file.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"paint"},
      {"new", "KEEP", "--size", "12"},  // exists
      {"new", "keep.fld", "--size", "12"},
      {"new", "X", "--size", "1"},
      {"new", "X", "--size", "51"},
      {"new", "X", "--size", "10", "--density", "0.95"},
      {"new", "X", "--size", "10", "--symmetry", "spiral"},
      {"new", "BAD-NAME", "--size", "10"},
      {"show", "NOSUCH"},
      {"show", "KEEP", "--png", "no/such/dir/k.png"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(FieldCommand, args).status, 2) << testing::PrintToString(args);
  }
  // Refusing is not enough: the file must be unchanged and no X.fld may be left behind.
  EXPECT_EQ(Slurp("KEEP.fld"), kept);
  EXPECT_FALSE(fs::exists("X.fld"));
  EXPECT_EQ(Run(FieldCommand, {"new", "KEEP", "--size", "12", "--force"}).status, 0);
  // One byte for each cell, 12 times 12, so the forced command did replace the field of side 10.
  EXPECT_EQ(Slurp("KEEP.fld").size(), 144u);
}

// --- what compile says about a source the loader changes ---

TEST_F(ArenaTools, CompileWarnsOfCutDroppedAndTabLinesAndKeepsTheGamesBytes) {
  // The instruction starts after 19 spaces and its last 0 is the 27th character, one more than the
  // loader keeps. The source still compiles, but to another value, so the warning is the only sign
  // of it.
  std::string source = std::string(19, ' ') + "MOV A,10\r\n";  // 27 characters: MOV A,1
  source += "; a tab\there\r\n";
  for (int line = 3; line <= 261; ++line) source += "\r\n";
  source += "FORWD 1\r\nJUNK\r\n";  // lines 262 and 263: never read
  Put("LOADER.prg", source);
  const Output r = Run(CompileCommand, {"LOADER"});
  // Warnings leave the status at 0, as the program does compile.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "LOADER.cod: 1 records\n");
  EXPECT_NE(r.err.find("line 1: cut after column 26"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 2: holds a tab"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 262: 2 lines past line 250 not read"), std::string::npos) << r.err;
  // What the game's loader reads compiles to exactly these bytes.
  EXPECT_EQ(Slurp("LOADER.cod"), std::string("\x10\x70\x01", 3));

  // Both names are cut to the same 8 characters, so the second program replaces the first. The
  // file at the end holds FIRE 1, the program compiled last.
  Put("LONGNAME12.prg", "FORWD 1\r\n");
  Put("LONGNAME13.prg", "FIRE 1\r\n");
  const Output both = Run(CompileCommand, {"LONGNAME12.prg", "LONGNAME13.prg"});
  EXPECT_EQ(both.status, 0);
  EXPECT_NE(both.err.find("LONGNAME13.prg: warning: writes LONGNAME.cod as LONGNAME12.prg does"),
            std::string::npos)
      << both.err;
  EXPECT_EQ(Slurp("LONGNAME.cod"), std::string("\x07\x00\x01", 3));
}

TEST_F(ArenaTools, CompileAllErrorsListsEachWithACaret) {
  // One unknown instruction and one unknown label, which is what the two Polish messages say.
  // Without the option the first error ends the work, with it both are listed; the status and the
  // standard output stay the same.
  Put("BAD.prg", "S MOVV A,1\r\n  JMP T\r\n");
  const Output first = Run(CompileCommand, {"BAD"});
  const Output all = Run(CompileCommand, {"--all-errors", "BAD"});
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.out, first.out);
  // The source line is repeated with 2 spaces in front, so the caret stands after 2 spaces and the
  // column less one: 4 for column 3 and 8 for column 7. The mark covers the whole word in
  // question.
  EXPECT_EQ(all.err,
            "BAD.prg:1:3: error: Nieznany rozkaz (did you mean MOV?)\n"
            "  S MOVV A,1\n"
            "    ^~~~\n"
            "BAD.prg:2:7: error: Nieznana etykieta\n"
            "    JMP T\n"
            "        ^\n");
  EXPECT_FALSE(fs::exists("BAD.cod"));
}

}  // namespace

TEST_F(ArenaTools, TheDataFileIsFoundHereInAnyCaseThenInTheReadOnlyFolders) {
  // The list of folders is shared by the whole process, so it is saved here and put back at the
  // end. The checks between are EXPECTs, which do not leave the test early and so cannot skip the
  // restoring.
  const std::vector<std::string> saved = ToolDataFolders();
  fs::create_directories("installed");
  // The first folder does not exist and must be passed over without an error. As long as the
  // second is empty too, the answer is an empty path.
  ToolDataFolders() = {"missing", "installed"};
  EXPECT_EQ(FindToolDataFile(), "");
  Put("installed/korvanta.dat", "x");
  EXPECT_EQ(FindToolDataFile(), "installed/korvanta.dat");
  // A data file in the current folder goes before an installed one, and the path comes back with
  // the case the folder gives it.
  Put("Korvanta.Dat", "x");
  EXPECT_EQ(FindToolDataFile(), "Korvanta.Dat");
  ToolDataFolders() = saved;
}
