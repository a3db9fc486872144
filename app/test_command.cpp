// `korvanta test`.
#include "app/test_command.h"

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>

#include "app/arena_inputs.h"
#include "app/duel_story.h"
#include "app/user_files.h"

namespace {

// Runs the tests of .ktest files: TestCommand parses all the files, then fights the duels, prints
// the results and writes a JUnit report if asked. ParseTestFile cuts each test line at its colon;
// ParseDuels reads the left part and ParseExpectation the right into one TestCase. RunCase fights
// one duel a seed and sums them up in an Outcome, with Check judging single duels. Since parsing
// comes first, a bad line in the last file stops the command before the first duel.
constexpr int kMaxSeeds = 100000;  // duels of one line
constexpr size_t kMaxTestFileBytes = 1u << 20;
constexpr int kFailuresShown = 5;
constexpr size_t kMaxLineLength = 500;  // far past any test line; keeps the patterns' work small

// The order is shared: an index here is also the index into Outcome::counts and the value of
// TestExpectation::what for a count, so the three must change together.
const char* const kCountNames[4] = {"wins", "losses", "draws", "aborted"};
// The index of a name becomes TestExpectation::what, with which Check indexes the handler arrays
// of DuelStory; the order must match theirs.
const char* const kHandlerNames[3] = {"RADAR", "SHOT", "SEE"};

// The CR is trimmed too, so lines of a file with CR LF line ends parse like the others.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Digits only: a sign or a blank is refused. Nine digits at most keep stoi from overflowing, as
// 999999999 fits a 32-bit int. Note that v is already written when the range test fails.
bool WholeNumber(const std::string& s, int low, int high, int& v) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  v = std::stoi(s);
  return v >= low && v <= high;
}

// "in every duel", "in at least N duels", "in at least N%" after a per-duel expectation.
bool ParseQuantifier(const std::string& q, TestExpectation& e) {
  static const std::regex kEvery(R"(in every duel)", std::regex::icase);
  static const std::regex kAtLeast(R"(in at least (\d{1,6})( duels?|%))", std::regex::icase);
  std::smatch m;
  // Neither form touches atLeast. RunCase reads a negative atLeast as "every duel", so the caller
  // must hand over an expectation that still has its initial value.
  if (q.empty() || std::regex_match(q, kEvery)) return true;
  if (!std::regex_match(q, m, kAtLeast)) return false;
  e.atLeast = std::stod(m[1]);
  e.atLeastPercent = m[2] == "%";
  return !e.atLeastPercent || e.atLeast <= 100;
}

// regex_match must cover the whole text, and the patterns start with different words, so at most
// one fits. All but the count pattern end in (.*), which collects whatever follows for
// ParseQuantifier to accept or refuse.
bool ParseExpectation(const std::string& text, TestExpectation& e, std::string& error) {
  // A count is already taken over all the duels of the line, so this pattern leaves no room for a
  // quantifier after it.
  static const std::regex kCount(
      R"((wins|losses|draws|aborted) *(>=|<=|==|=|>|<) *(\d{1,6}(\.\d+)?)(%?))", std::regex::icase);
  // Eight digits at most keep stoi in range. A longer number is not cut silently: "by turn
  // 123456789" leaves "9" in the second group, and ParseQuantifier refuses it.
  static const std::regex kFirstShot(R"(first shot by turn (\d{1,8})(.*))", std::regex::icase);
  static const std::regex kMine(R"(never hit by a mine(.*))", std::regex::icase);
  static const std::regex kDestroyed(R"(never destroyed(.*))", std::regex::icase);
  static const std::regex kHandler(R"(handler (radar|shot|see) entered( by turn (\d{1,8}))?(.*))",
                                   std::regex::icase);
  std::smatch m;
  std::string rest;
  if (std::regex_match(text, m, kCount)) {
    e.kind = TestExpectation::kCount;
    for (int i = 0; i < 4; ++i) {
      // The pattern ignores case and the match keeps the spelling of the file, so the comparison
      // has to ignore case too.
      if (strcasecmp(m[1].str().c_str(), kCountNames[i]) == 0) e.what = i;
    }
    e.op = m[2] == "=" ? "==" : m[2].str();
    e.value = std::stod(m[3]);
    e.percent = m[5] == "%";
    if (e.percent && e.value > 100) {
      error = "a share above 100 %";
      return false;
    }
    return true;
  }
  if (std::regex_match(text, m, kFirstShot)) {
    e.kind = TestExpectation::kFirstShotBy;
    e.turn = std::stoi(m[1]);
    rest = m[2];
  } else if (std::regex_match(text, m, kMine)) {
    e.kind = TestExpectation::kNeverMineHit;
    rest = m[1];
  } else if (std::regex_match(text, m, kDestroyed)) {
    e.kind = TestExpectation::kNeverDestroyed;
    rest = m[1];
  } else if (std::regex_match(text, m, kHandler)) {
    e.kind = TestExpectation::kHandlerEntered;
    for (int i = 0; i < 3; ++i) {
      if (strcasecmp(m[1].str().c_str(), kHandlerNames[i]) == 0) e.what = i;
    }
    // Group 2 is the whole optional " by turn N" and group 3 its digits. A turn of 0 stands for no
    // limit, and Check then asks only whether the handler was entered at all.
    e.turn = m[3].matched ? std::stoi(m[3]) : 0;
    rest = m[4];
  } else {
    error = "no such expectation: " + text +
            " (wins|losses|draws|aborted OP N[%], first shot by turn N, never hit by a mine, "
            "never destroyed, handler RADAR|SHOT|SEE entered [by turn N])";
    return false;
  }
  if (!ParseQuantifier(Trim(rest), e)) {
    error = "after the expectation: '" + Trim(rest) +
            "' (in every duel, in at least N duels, in at least N%)";
    return false;
  }
  return true;
}

// "vs OPP [on FIELD] [seeds A..B | seed N] [as tank 1|2] [atoms N] [max-turns N]".
bool ParseDuels(const std::string& text, TestCase& c, std::string& error) {
  std::istringstream in(text);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  if (w.size() < 2 || w[0] != "vs") {
    error = "a test line starts 'vs OPPONENT'";
    return false;
  }
  c.opponent = w[1];
  // Words are taken in pairs of key and value, in any order. A key given twice is not refused: the
  // later one wins, so "seeds 1..9 seed 4" runs seed 4 alone.
  for (size_t i = 2; i < w.size(); i += 2) {
    const std::string& key = w[i];
    if (i + 1 >= w.size()) {
      error = "'" + key + "' wants a value";
      return false;
    }
    const std::string& v = w[i + 1];
    bool ok = true;
    if (key == "on") {
      c.field = v;
    } else if (key == "seed") {
      ok = WholeNumber(v, 0, 999999999, c.firstSeed);
      c.lastSeed = c.firstSeed;
    } else if (key == "seeds") {
      const size_t dots = v.find("..");
      // The difference is compared with <, so a range may hold exactly kMaxSeeds duels: 1..100000
      // has a difference of 99999 and passes, 0..100000 does not.
      ok = dots != std::string::npos && WholeNumber(v.substr(0, dots), 0, 999999999, c.firstSeed) &&
           WholeNumber(v.substr(dots + 2), 0, 999999999, c.lastSeed) && c.firstSeed <= c.lastSeed &&
           c.lastSeed - c.firstSeed < kMaxSeeds;
    } else if (key == "as" && v == "tank" && i + 2 < w.size()) {
      // This option has three words. The extra step below, with the loop's own two, moves past all
      // of them; "as tank" without a number fails the condition above and ends in the error
      // branch.
      ok = WholeNumber(w[i + 2], 1, 2, c.tank);
      ++i;
    } else if (key == "atoms") {
      ok = WholeNumber(v, 0, 254, c.atoms);
    } else if (key == "max-turns") {
      ok = WholeNumber(v, 1, 100000000, c.maxTurns);
    } else {
      ok = false;
    }
    if (!ok) {
      error = "bad '" + key + ' ' + v + "' (on FIELD, seeds A..B of at most " +
              std::to_string(kMaxSeeds) + ", seed N, as tank 1|2, atoms N, max-turns N)";
      return false;
    }
  }
  return true;
}

// One line's duels, from the side of the program under test.
struct Outcome {
  int counts[4] = {};  // wins, losses, draws, aborted
  // Stays 0 for a count expectation, which RunCase judges from counts alone; failures stays empty
  // then as well.
  int passed = 0;      // duels a per-duel expectation held in
  int duels = 0;
  std::vector<std::string> failures;  // "seed N: why"
  bool ok = false;
  std::string summary;
};

// An operator not tested by name falls through to equality, which is how "==" is handled.
bool Compare(double got, const std::string& op, double want) {
  if (op == ">=") return got >= want;
  if (op == "<=") return got <= want;
  if (op == ">") return got > want;
  if (op == "<") return got < want;
  return got == want;
}

// %g drops trailing zeros and keeps six significant digits: 75 prints as "75" and a third of 100
// as "33.3333".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Why a per-duel expectation failed in this duel, or "" when it held.
std::string Check(const TestExpectation& e, const DuelStory& story, int tank,
                  const std::string& name1, const std::string& name2) {
  // Tanks are numbered 1 and 2, the arrays of the story 0 and 1.
  const int k = tank - 1;
  switch (e.kind) {
    case TestExpectation::kFirstShotBy: {
      // The first shot found for this tank decides, so the result relies on the shots standing in
      // the order they were fired. Shots of the other tank are passed over.
      for (const StoryShot& s : story.shots) {
        if (s.tank != tank) continue;
        return s.turn <= e.turn ? "" : "first shot in turn " + std::to_string(s.turn);
      }
      return "no shot in " + std::to_string(story.turns) + " turns";
    }
    case TestExpectation::kNeverMineHit: {
      // An index into blasts, negative when there is none, so the sign must be tested before the
      // lookup. A tank destroyed by a blast that was not on a mine still passes.
      const int b = story.destroyedBy[k];
      if (b < 0 || !story.blasts[b].onMine) return "";
      return "destroyed in turn " + std::to_string(story.destroyedTurn[k]) + " by " +
             CauseOfDestruction(story, tank, name1, name2);
    }
    case TestExpectation::kNeverDestroyed:
      // Turn 0 means the tank was not destroyed.
      if (story.destroyedTurn[k] == 0) return "";
      return "destroyed in turn " + std::to_string(story.destroyedTurn[k]) + " by " +
             CauseOfDestruction(story, tank, name1, name2);
    case TestExpectation::kHandlerEntered: {
      const int n = story.handlerEntries[k][e.what];
      if (n == 0) return "never entered in " + std::to_string(story.turns) + " turns";
      const int first = story.firstHandlerTurn[k][e.what];
      if (e.turn && first > e.turn) return "first entered in turn " + std::to_string(first);
      return "";
    }
    // RunCase skips Check for counts; the case is here so that the switch names each kind.
    case TestExpectation::kCount:
      break;
  }
  return "";
}

Outcome RunCase(const TestCase& c, const ArenaProgram& me, const ArenaProgram& opponent,
                const ArenaField& field) {
  Outcome o;
  // The program under test may sit in either seat. From here on one and two are in seat order, and
  // c.tank tells which of them is under test.
  const ArenaProgram& one = c.tank == 1 ? me : opponent;
  const ArenaProgram& two = c.tank == 1 ? opponent : me;
  for (int seed = c.firstSeed; seed <= c.lastSeed; ++seed) {
    ArenaOptions options;
    options.seed = static_cast<uint32_t>(seed);
    options.atoms = c.atoms;
    options.maxTurns = c.maxTurns;
    const DuelStory story = RunDuelStories(field, one, two, options)[0];
    ++o.duels;
    const DuelEnd won = c.tank == 1 ? DuelEnd::kTank1Won : DuelEnd::kTank2Won;
    const DuelEnd lost = c.tank == 1 ? DuelEnd::kTank2Won : DuelEnd::kTank1Won;
    // The slots follow kCountNames: 0 won, 1 lost, 2 draw. Whatever end is none of these counts as
    // aborted.
    ++o.counts[story.end == won ? 0 : story.end == lost ? 1 : story.end == DuelEnd::kDraw ? 2 : 3];
    if (c.expect.kind == TestExpectation::kCount) continue;
    // The names go in seat order, not as tested program and opponent, to match the tank numbers in
    // the story.
    const std::string why = Check(c.expect, story, c.tank, one.name, two.name);
    if (why.empty()) {
      ++o.passed;
    } else {
      o.failures.push_back("seed " + std::to_string(seed) + ": " + why);
    }
  }
  const TestExpectation& e = c.expect;
  if (e.kind == TestExpectation::kCount) {
    const int n = o.counts[e.what];
    // The share is not rounded before it is compared: 15 wins in 20 duels give exactly 75, but 1
    // in 3 gives 33.33... and does not satisfy "== 33%".
    const double got = e.percent ? 100.0 * n / o.duels : n;
    o.ok = Compare(got, e.op, e.value);
    o.summary = std::string(kCountNames[e.what]) + ' ' + std::to_string(n) + " of " +
                std::to_string(o.duels) + (e.percent ? " (" + Number(got) + " %)" : "");
  } else {
    // The need may be a fraction, which rounds the demand up: 75% of 10 duels is 7.5, so 7 passes
    // are too few and 8 are enough.
    const double need = e.atLeast < 0      ? o.duels
                        : e.atLeastPercent ? e.atLeast * o.duels / 100.0
                                           : e.atLeast;
    o.ok = o.passed >= need;
    o.summary = "held in " + std::to_string(o.passed) + " of " + std::to_string(o.duels) + " duels";
  }
  return o;
}

// Works byte by byte. The cast to unsigned char in the default branch matters where char is
// signed: without it the bytes of a UTF-8 letter would be negative and be dropped as control
// characters.
std::string XmlEscaped(const std::string& s) {
  std::string out;
  for (const char ch : s) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters other than tab and line ends are not allowed in XML 1.0.
        if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t' || ch == '\n') out += ch;
    }
  }
  return out;
}

// c points into the cases of the parsed files, so those vectors must neither change nor go away
// while the report is in use. When error is set, outcome keeps its initial values and says nothing
// about the duels.
struct ReportedCase {
  const TestCase* c;
  Outcome outcome;
  double seconds = 0;
  std::string error;  // a program or field that cannot be loaded
};

struct ReportedFile {
  std::string path;
  std::vector<ReportedCase> cases;
  double seconds = 0;
};

// The totals are counted in a pass of their own because the root element carries them ahead of the
// suites. A case that could not run has ok false as well, so error is tested first and such a case
// counts as an error, not as a failure.
std::string JUnitReport(const std::vector<ReportedFile>& files) {
  int tests = 0, failures = 0, errors = 0;
  for (const ReportedFile& f : files) {
    for (const ReportedCase& r : f.cases) {
      ++tests;
      errors += !r.error.empty();
      failures += r.error.empty() && !r.outcome.ok;
    }
  }
  std::ostringstream x;
  char time[32];
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"korvanta test\" tests=\""
    << tests << "\" failures=\"" << failures << "\" errors=\"" << errors << "\">\n";
  for (const ReportedFile& f : files) {
    int fileFailures = 0, fileErrors = 0;
    for (const ReportedCase& r : f.cases) {
      fileErrors += !r.error.empty();
      fileFailures += r.error.empty() && !r.outcome.ok;
    }
    std::snprintf(time, sizeof time, "%.3f", f.seconds);
    x << "  <testsuite name=\"" << XmlEscaped(f.path) << "\" tests=\"" << f.cases.size()
      << "\" failures=\"" << fileFailures << "\" errors=\"" << fileErrors << "\" time=\"" << time
      << "\">\n";
    for (const ReportedCase& r : f.cases) {
      std::snprintf(time, sizeof time, "%.3f", r.seconds);
      x << "    <testcase classname=\"" << XmlEscaped(f.path) << "\" name=\""
        << XmlEscaped("line " + std::to_string(r.c->line) + ": " + r.c->text) << "\" time=\""
        << time << "\"";
      if (!r.error.empty()) {
        x << ">\n      <error message=\"" << XmlEscaped(r.error) << "\"/>\n    </testcase>\n";
      } else if (!r.outcome.ok) {
        std::string details;
        // Empty for a count expectation, where the summary in the message attribute says it all.
        for (const std::string& why : r.outcome.failures) details += why + "\n";
        x << ">\n      <failure message=\"" << XmlEscaped(r.outcome.summary) << "\">"
          << XmlEscaped(details) << "</failure>\n    </testcase>\n";
      } else {
        x << "/>\n";
      }
    }
    x << "  </testsuite>\n";
  }
  x << "</testsuites>\n";
  return x.str();
}

// The command that shows a failed duel of the line.
std::string DuelHint(const TestCase& c, const std::string& program, const std::string& seedLine) {
  // Relies on the "seed N: why" form that RunCase writes: "seed " is 5 characters, so in "seed 17:
  // ..." the colon is at 7 and the two characters from 5 on are "17".
  const std::string seed = seedLine.substr(5, seedLine.find(':') - 5);
  const std::string& one = c.tank == 1 ? program : c.opponent;
  const std::string& two = c.tank == 1 ? c.opponent : program;
  std::string hint = "korvanta duel " + one + ' ' + two;
  if (!c.field.empty()) hint += " --field " + c.field;
  hint += " --seed " + seed;
  // Atoms of 5 and a limit of 1000 turns are left out of the command, so these two numbers must
  // stay the defaults of the duel command for the hint to show the same duel.
  if (c.atoms != 5) hint += " --atoms " + std::to_string(c.atoms);
  if (c.maxTurns != 1000) hint += " --max-turns " + std::to_string(c.maxTurns);
  return hint + " --explain";
}

}  // namespace

// On failure the error starts with the line number and a colon; TestCommand puts the path and
// another colon in front, giving "path:12: why".
std::optional<TestFile> ParseTestFile(const std::string& text, std::string& error) {
  TestFile file;
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string where = std::to_string(number) + ": ";
    // The raw line is measured, comment included, so that nothing longer reaches the patterns.
    if (raw.size() > kMaxLineLength) {
      error = where + "a line of more than " + std::to_string(kMaxLineLength) + " characters";
      return std::nullopt;
    }
    // Without a '#', find gives npos and substr keeps the whole line.
    const std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    // The bare word is let in too, so that it gets the message about program lines and not the one
    // about test lines.
    if (line == "program" || line.rfind("program ", 0) == 0) {
      // 7 is the length of "program". The name holds for the whole file, also for test lines above
      // it, and a later program line replaces an earlier one.
      file.program = Trim(line.substr(7));
      if (file.program.empty() || file.program.find_first_of(" \t") != std::string::npos) {
        error = where + "'program NAME' names one program";
        return std::nullopt;
      }
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      error = where + "a test line is 'vs OPPONENT ...: EXPECTATION'";
      return std::nullopt;
    }
    TestCase c;
    c.line = number;
    c.text = line;
    std::string why;
    // The second parser runs only when the first succeeds, so why holds the message of the first
    // fault on the line.
    if (!ParseDuels(line.substr(0, colon), c, why) ||
        !ParseExpectation(Trim(line.substr(colon + 1)), c.expect, why)) {
      error = where + why;
      return std::nullopt;
    }
    file.cases.push_back(c);
  }
  return file;
}

int TestCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "A tank's own tests: each line of FILE.ktest names an opponent, a field and seeds, and\n"
      "what must hold over those duels, for example\n"
      "  program HUNTER\n"
      "  vs WILK on WILK.fld seeds 1..20: wins >= 15\n"
      "  vs WILK seeds 1..20 as tank 2: first shot by turn 5\n"
      "  vs SAPER seeds 1..50: never hit by a mine\n"
      "  vs DEMOFOE seeds 1..10: handler RADAR entered in at least 5 duels\n"
      "Counts: wins, losses, draws, aborted with >=, <=, >, <, == and a number or a share\n"
      "(75%). In every duel, or 'in at least N duels' / 'in at least N%': first shot by turn\n"
      "N, never hit by a mine, never destroyed, handler RADAR|SHOT|SEE entered [by turn N].\n"
      "One duel a seed, as `korvanta duel --seed N` fights it. Exit status 0 when every\n"
      "expectation holds, 1 when one fails, 2 for a file that cannot be read or a program or\n"
      "field that cannot be loaded."};
  std::vector<std::string> paths;
  std::string program, junit;
  bool quiet = false;
  app.add_option("files", paths, "the .ktest files")->required();
  app.add_option("--program", program, "the program under test (instead of the file's own)");
  app.add_option("--junit", junit, "write a JUnit XML report to FILE");
  app.add_flag("-q,--quiet", quiet, "print only the failures and the total");
  // A negative status means the command line was dealt with and there is nothing more to do, which
  // counts as success; a positive one is passed on as the exit status.
  if (const int status = ParseArenaCommand(app, "korvanta test", args)) {
    return status < 0 ? kArenaExitOk : status;
  }
  std::vector<TestFile> files;
  for (const std::string& path : paths) {
    // One byte more than allowed is asked for, so that a file of exactly the limit can be told
    // from a longer one without reading all of it.
    const auto bytes = ReadHostPrefix(path, kMaxTestFileBytes + 1);
    if (!bytes) {
      std::cerr << "korvanta test: cannot read " << path << '\n';
      return kArenaExitUsage;
    }
    if (bytes->size() > kMaxTestFileBytes) {
      std::cerr << "korvanta test: " << path << " is too long for a test file\n";
      return kArenaExitUsage;
    }
    std::string error;
    auto file = ParseTestFile(std::string(bytes->begin(), bytes->end()), error);
    if (!file) {
      std::cerr << "korvanta test: " << path << ':' << error << '\n';
      return kArenaExitUsage;
    }
    // Replaces the name before the test for an empty one, so with --program a file needs no
    // program line.
    if (!program.empty()) file->program = program;
    if (file->program.empty()) {
      std::cerr << "korvanta test: " << path
                << ": no program to test (a 'program NAME' line or "
                   "--program)\n";
      return kArenaExitUsage;
    }
    files.push_back(std::move(*file));
  }

  // Each program and field is kept by name after its first load and reused by later lines, also
  // across files.
  std::map<std::string, ArenaProgram> programs;
  std::map<std::string, ArenaField> fields;
  std::vector<ReportedFile> report;
  int passed = 0, failed = 0, broken = 0;
  for (size_t f = 0; f < files.size(); ++f) {
    ReportedFile rf;
    rf.path = paths[f];
    const auto fileStart = std::chrono::steady_clock::now();
    for (const TestCase& c : files[f].cases) {
      ReportedCase rc{&c, {}, 0, ""};
      const auto start = std::chrono::steady_clock::now();
      // A load error is caught for each line, so the remaining lines still run.
      try {
        // The cast gives both pointers the same type, without which the braced list would not
        // compile: files is not const, c is.
        for (const std::string* name :
             {static_cast<const std::string*>(&files[f].program), &c.opponent}) {
          // The right side of the assignment is evaluated before operator[] adds the entry. A load
          // that throws therefore leaves no empty program behind, and the next line that names it
          // tries again.
          if (!programs.count(*name)) programs[*name] = LoadArenaProgram(*name);
        }
        if (!fields.count(c.field)) fields[c.field] = LoadArenaField(c.field);
        rc.outcome = RunCase(c, programs[files[f].program], programs[c.opponent], fields[c.field]);
      } catch (const LoadError& e) {
        rc.error = e.message;
      }
      // Loading is included, so the first line to use a program or field also bears the time of
      // loading it.
      rc.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const std::string head = rf.path + ':' + std::to_string(c.line) + ": ";
      if (!rc.error.empty()) {
        ++broken;
        std::cout << "ERROR " << head << c.text << ": " << rc.error << '\n';
      } else if (rc.outcome.ok) {
        ++passed;
        if (!quiet) std::cout << "ok    " << head << c.text << " (" << rc.outcome.summary << ")\n";
      } else {
        ++failed;
        std::cout << "FAIL  " << head << c.text << " (" << rc.outcome.summary << ")\n";
        const auto& why = rc.outcome.failures;
        for (size_t i = 0; i < why.size() && i < kFailuresShown; ++i) {
          std::cout << "        " << why[i] << '\n';
        }
        if (why.size() > kFailuresShown) {
          std::cout << "        and " << why.size() - kFailuresShown << " more\n";
        }
        // A failed count has no single duel to blame, so it gets no hint. Otherwise the first
        // failing seed is shown.
        if (!why.empty()) {
          std::cout << "        see: " << DuelHint(c, files[f].program, why[0]) << '\n';
        }
      }
      rf.cases.push_back(std::move(rc));
    }
    rf.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - fileStart).count();
    report.push_back(std::move(rf));
  }
  std::cout << passed << " passed, " << failed << " failed";
  if (broken) std::cout << ", " << broken << " could not run";
  std::cout << '\n';
  // Flushed so that the total is out before a message about the report goes to stderr.
  std::cout.flush();
  // A report that cannot be written decides the exit status, even when all expectations held.
  if (!junit.empty() && !WriteHostFileSafely(junit, JUnitReport(report))) {
    std::cerr << "korvanta test: cannot write " << junit << '\n';
    return kArenaExitUsage;
  }
  // Lines that could not run outrank failed ones in the exit status.
  if (broken) return kArenaExitUsage;
  return failed ? kTestExitFailed : kArenaExitOk;
}
