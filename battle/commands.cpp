/*
 * Runs battles from the command line, without the game's screen. Each command parses its options,
 * loads the programs and the field from the current directory, hands them to RunArenaSeries and
 * prints the results as text or JSON. The loaders report trouble by throwing LoadError, which the
 * command turns into a message and exit status 2, so no battle starts before all its input is
 * loaded. A duel is one series, with an optional trace; a tournament shares its pairings out among
 * threads and adds up the results after they have all finished.
 */
#include "battle/commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "lang/code_file.h"
#include "rules/arena.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

// The largest field file whose rounded root still fits the grid: below 50.5 squared.
constexpr uintmax_t kMaxFieldBytes = 2550;
// Records after the 250th are never taken.
constexpr uintmax_t kMaxCodeBytes = 3 * kMaxCodeRecords;

// Thrown by the loaders and caught in both commands, which put the command's name before the
// message on the error stream.
struct LoadError {
  std::string message;
};

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A user file is named by its base name only: 1..8 letters and digits, taken in capitals;
// the extension may be written out. Nothing else may reach a path.
std::optional<std::string> BaseName(std::string_view given, std::string_view extension) {
  std::string name = Upper(given);
  const std::string ext = Upper(extension);
  // Only a name longer than the extension is cut: "tank.cod" becomes TANK, while a bare ".cod"
  // stays whole and is then refused for its dot.
  if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
    name.resize(name.size() - ext.size());
  }
  // The length is tested after the cut, so eight characters plus the extension still pass.
  if (name.empty() || name.size() > 8) return std::nullopt;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return name;
}

// The file of the current directory whose name is `wanted` in any letter case.
std::optional<fs::path> FindUserFile(const std::string& wanted) {
  // With an error code, a directory that cannot be opened gives an empty loop instead of an
  // exception, and the file counts as not found. `wanted` must already be in capitals. If several
  // names differ only in letter case, the first one listed is taken.
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(".", ec)) {
    if (Upper(entry.path().filename().string()) == wanted && entry.is_regular_file(ec)) {
      return entry.path();
    }
  }
  return std::nullopt;
}

// Reads at most `limit` bytes. A shorter file is no error: `ok` turns false only when the file
// cannot be opened or the stream goes bad, not at the end of the file.
std::vector<uint8_t> ReadPrefix(const fs::path& path, uintmax_t limit, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes;
  ok = static_cast<bool>(in);
  if (!ok) return bytes;
  char buf[4096];
  while (bytes.size() < limit && in) {
    const size_t want = std::min<uintmax_t>(sizeof buf, limit - bytes.size());
    in.read(buf, static_cast<std::streamsize>(want));
    // The last read usually comes up short and sets the stream's fail state, but gcount still
    // tells how many bytes arrived, so the tail is kept before the loop ends.
    bytes.insert(bytes.end(), buf, buf + in.gcount());
  }
  ok = !in.bad();
  return bytes;
}

// Goes from name to path to bytes to records and throws at the first step that fails. The program
// keeps its name in capitals and without extension; the tournament relies on that to spot
// duplicates.
ArenaProgram LoadProgram(const std::string& given) {
  const auto name = BaseName(given, ".cod");
  if (!name) throw LoadError{"'" + given + "' is not a program name (1..8 letters and digits)"};
  const auto path = FindUserFile(*name + ".COD");
  if (!path) throw LoadError{*name + ".cod not found in the current directory"};
  bool ok = false;
  const std::vector<uint8_t> bytes = ReadPrefix(*path, kMaxCodeBytes, ok);
  if (!ok) throw LoadError{"cannot read " + path->string()};
  CodeRecord area[kMaxCodeRecords];
  const int count = DecodeCodeFile(bytes, std::span<CodeRecord, kMaxCodeRecords>(area));
  if (count < 0) throw LoadError{path->string() + " ends inside a record"};
  return {*name, std::vector<CodeRecord>(area, area + count)};
}

ArenaField LoadField(const std::string& given) {
  ArenaField field;
  // No name leaves the field as ArenaField sets itself up.
  if (given.empty()) return field;
  const auto name = BaseName(given, ".fld");
  if (!name) throw LoadError{"'" + given + "' is not a field name (1..8 letters and digits)"};
  const auto path = FindUserFile(*name + ".FLD");
  if (!path) throw LoadError{*name + ".fld not found in the current directory"};
  std::error_code ec;
  const uintmax_t size = fs::file_size(*path, ec);
  if (ec) throw LoadError{"cannot read " + path->string()};
  // The size has to be checked before reading: ReadPrefix stops at the limit without complaint, so
  // a larger file would be cut to 2550 bytes and could pass for a whole 50 x 50 field.
  if (size > kMaxFieldBytes) throw LoadError{path->string() + " is larger than a 50 x 50 field"};
  bool ok = false;
  const std::vector<uint8_t> bytes = ReadPrefix(*path, kMaxFieldBytes, ok);
  if (!ok) throw LoadError{"cannot read " + path->string()};
  const int side = DecodeFieldFile(bytes, field.grid);
  if (side < 0) throw LoadError{path->string() + " is not a square field"};
  field.side = side;
  return field;
}

// "X,Y[,D]": a part left empty or out is chosen as the game chooses it.
bool ParseStart(const std::string& text, int16_t (&start)[3], std::string& error) {
  // Splitting keeps empty parts, so that the position tells what each part means: "3,,2" gives
  // column 3, no row and direction 2, stored as 3, -1, 2.
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    parts.push_back(
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (parts.size() > 3) {
    error = "a start is X,Y or X,Y,D";
    return false;
  }
  for (size_t i = 0; i < 3; ++i) {
    // -1 stands for a part left open, whether it is empty or missing at the end.
    start[i] = -1;
    if (i >= parts.size() || parts[i].empty()) continue;
    int v = 0;
    const char* b = parts[i].data();
    const char* e = b + parts[i].size();
    const auto r = std::from_chars(b, e, v);
    // Columns and rows are held to the largest possible field, since the real one is not loaded
    // yet; WarnRefusedStart later compares them with its actual side.
    const int high = i == 2 ? 3 : kFieldMaxSide - 1;
    // from_chars stops at the first character that is no digit, so the end pointer must be
    // compared too, or "3x" would pass as 3.
    if (r.ec != std::errc() || r.ptr != e || v < 0 || v > high) {
      error = i == 2 ? "a start direction is 0 (north), 1 (east), 2 (south) or 3 (west)"
                     : "a start column or row is 0..49";
      return false;
    }
    start[i] = static_cast<int16_t>(v);
  }
  return true;
}

// Options shared by both commands.
struct CommonOptions {
  // The initial values here are the defaults of the options, and the help text shows those
  // captured by capture_default_str.
  std::string field;
  int duels = 1;
  int atoms = 5;
  uint32_t seed = 1;
  int maxTurns = 1000;
  bool json = false;
};

// Binds the options to the fields of `o` by reference, so `o` must live until parsing is done. A
// value outside its range makes the parse fail, so the commands need not test it again.
void AddCommonOptions(CLI::App& app, CommonOptions& o) {
  app.add_option("--field", o.field,
                 "field NAME.fld of the current directory (default: all grass, 10 x 10)");
  app.add_option("--duels", o.duels, "duels in each series")
      ->check(CLI::Range(1, 255))
      ->capture_default_str();
  app.add_option("--atoms", o.atoms, "FIRE shells of each tank")
      ->check(CLI::Range(0, 254))
      ->capture_default_str();
  app.add_option("--seed", o.seed, "seed of the placement and direction draws")
      ->capture_default_str();
  app.add_option("--max-turns", o.maxTurns, "turns after which a duel is broken off")
      ->check(CLI::Range(1, 100000000))
      ->capture_default_str();
  app.add_flag("--json", o.json, "print the summary as one JSON object");
}

// Gives 0 to go on, 2 for a bad command line and -1 when help was printed. The callers leave on
// any value but 0 and turn -1 into success.
int Parse(CLI::App& app, const std::string& command, const std::vector<std::string>& args) {
  // The command word takes the place of argv[0], the program name, which is not parsed as an
  // argument.
  std::vector<std::string> words{command};
  words.insert(words.end(), args.begin(), args.end());
  // These pointers lead into the strings of `words`, which must not be changed or grown from here
  // on.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? -1 : kExitUsage;  // -1: help was printed
  }
  return kExitOk;
}

// Escapes quotes and backslashes only, not control characters. That is enough for names that have
// passed BaseName; other text would need more.
std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Only reports; the start itself is left as it is. A start without both column and row is passed
// over, since there is no full cell to judge.
void WarnRefusedStart(const ArenaField& field, const int16_t (&start)[3], int number) {
  if (start[0] < 0 || start[1] < 0) return;
  const bool outside = start[0] >= field.side || start[1] >= field.side;
  // The cell is read only when it lies inside the loaded field; 0 is a filler for the outside
  // case, which is reported anyway.
  const CellCode c = outside ? 0 : field.grid.cell[start[0]][start[1]];
  // Besides the four plain grounds, every fourth code from 11 to 26 can be started on: 14, 18, 22
  // and 26.
  const bool ground = c == kCellGrass || c == kCellWater || c == kCellGravel || c == kCellSand ||
                      (c >= 11 && c <= 26 && (c - 11) % 4 == 3);
  if (outside || !ground) {
    std::cerr << "warning: tank " << number << " cannot start on " << start[0] << ',' << start[1]
              << "; its cell is chosen\n";
  }
}

}  // namespace

int DuelCommand(const std::vector<std::string>& args) {
  CLI::App app{"A battle of A.cod (tank 1) against B.cod (tank 2) by the rules alone."};
  std::vector<std::string> programs;
  CommonOptions o;
  std::string start1, start2, tracePath;
  app.add_option("programs", programs, "A B: the two programs")->required()->expected(2);
  AddCommonOptions(app, o);
  app.add_option("--start1", start1, "start of tank 1: X,Y[,D] (D: 0 N, 1 E, 2 S, 3 W)");
  app.add_option("--start2", start2, "start of tank 2: X,Y[,D]");
  app.add_option(
      "--trace", tracePath,
      "write a JSON line per turn to FILE, or - for stdout (the summary then goes to stderr)");
  if (const int r = Parse(app, "korvanta duel", args)) return r < 0 ? kExitOk : r;

  ArenaOptions options;
  options.duels = o.duels;
  options.atoms = o.atoms;
  options.seed = o.seed;
  options.maxTurns = o.maxTurns;
  std::string error;
  // A start that was not given skips ParseStart and keeps the default of ArenaOptions.
  if ((!start1.empty() && !ParseStart(start1, options.start1, error)) ||
      (!start2.empty() && !ParseStart(start2, options.start2, error))) {
    std::cerr << "korvanta duel: " << error << '\n';
    return kExitUsage;
  }

  ArenaField field;
  ArenaProgram a, b;
  try {
    a = LoadProgram(programs[0]);
    b = LoadProgram(programs[1]);
    field = LoadField(o.field);
  } catch (const LoadError& e) {
    std::cerr << "korvanta duel: " << e.message << '\n';
    return kExitUsage;
  }
  WarnRefusedStart(field, options.start2, 2);
  WarnRefusedStart(field, options.start1, 1);
  // The tests against zero matter: two starts left open are both -1 and would otherwise count as
  // the same cell.
  if (options.start1[0] >= 0 && options.start1[1] >= 0 && options.start1[0] == options.start2[0] &&
      options.start1[1] == options.start2[1]) {
    std::cerr << "warning: both tanks are given the same cell; tank 1's cell is chosen\n";
  }

  std::ofstream traceFile;
  std::ostream* traceOut = nullptr;
  if (tracePath == "-") {
    traceOut = &std::cout;
  } else if (!tracePath.empty()) {
    // Opening empties an existing file, so it comes after the starts, programs and field have been
    // accepted; a mistake in those leaves an earlier trace untouched.
    traceFile.open(tracePath, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      std::cerr << "korvanta duel: cannot write " << tracePath << '\n';
      return kExitUsage;
    }
    traceOut = &traceFile;
  }
  // The sink may hold a null pointer when no trace is wanted, but it is then not handed to the
  // series and so not called.
  const TraceSink sink = [traceOut](std::string_view line) {
    traceOut->write(line.data(), static_cast<std::streamsize>(line.size()));
    traceOut->put('\n');
  };
  const ArenaSeries series = RunArenaSeries(field, a, b, options, traceOut ? &sink : nullptr);
  // The flush must come before the check, or a failure in the last buffered lines would go
  // unnoticed. The stream keeps its error state, so one check covers the lines written before it
  // too.
  if (traceOut) traceOut->flush();
  if (traceFile.is_open() && !traceFile) {
    std::cerr << "korvanta duel: writing " << tracePath << " failed\n";
    return kExitUsage;
  }

  // A trace on stdout stays pure JSON lines.
  std::ostream& summary = traceOut == &std::cout ? std::cerr : std::cout;
  if (o.json) {
    int draws = 0, aborted = 0;
    // The field appears as the user typed it, in capitals, extension included if given, while the
    // program names are without theirs.
    std::string out = "{\"tank1\":" + JsonString(a.name) + ",\"tank2\":" + JsonString(b.name) +
                      ",\"field\":" + (o.field.empty() ? "null" : JsonString(Upper(o.field))) +
                      ",\"seed\":" + std::to_string(o.seed) + ",\"duels\":[";
    for (size_t i = 0; i < series.duels.size(); ++i) {
      const ArenaDuel& d = series.duels[i];
      // Each comparison adds 0 or 1; draws and broken-off duels are counted here, the wins come
      // from the series.
      draws += d.end == DuelEnd::kDraw;
      aborted += d.end == DuelEnd::kBrokenOff;
      if (i) out += ',';
      out += "{\"duel\":" + std::to_string(i + 1) + ",\"end\":\"" +
             std::string(DuelEndName(d.end)) + "\",\"turns\":" + std::to_string(d.turns) + "}";
    }
    out += "],\"wins1\":" + std::to_string(series.wins1) +
           ",\"wins2\":" + std::to_string(series.wins2) + ",\"draws\":" + std::to_string(draws) +
           ",\"aborted\":" + std::to_string(aborted) + "}";
    summary << out << '\n';
    return kExitOk;
  }
  // A program may fight itself here, and only the tank number then tells the winner.
  const bool sameName = a.name == b.name;
  auto turns = [](int n) { return std::to_string(n) + (n == 1 ? " turn" : " turns"); };
  for (size_t i = 0; i < series.duels.size(); ++i) {
    const ArenaDuel& d = series.duels[i];
    summary << "duel " << i + 1 << ": ";
    switch (d.end) {
      case DuelEnd::kTank1Won:
        summary << a.name << (sameName ? " (tank 1)" : "") << " won in " << turns(d.turns);
        break;
      case DuelEnd::kTank2Won:
        summary << b.name << (sameName ? " (tank 2)" : "") << " won in " << turns(d.turns);
        break;
      case DuelEnd::kDraw:
        summary << "draw in " << turns(d.turns);
        break;
      case DuelEnd::kBrokenOff:
        summary << "broken off after " << turns(d.turns);
        break;
    }
    summary << '\n';
  }
  return kExitOk;
}

namespace {

// One program's row in the table. Each duel raises `duels` and the counter for how it ended.
struct Standing {
  std::string name;
  int duels = 0, wins = 0, losses = 0, draws = 0, brokenOff = 0;
};

// One ordered pair: A against B and B against A are two pairings. The programs are held as indexes
// into the list, and the series is filled in by the worker that takes the pairing.
struct Pairing {
  int first = 0, second = 0;  // tank 1, tank 2
  ArenaSeries series;
};

}  // namespace

int TournamentCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "Every pair of programs on both sides: a table of wins, draws and broken-off "
      "duels."};
  std::vector<std::string> names;
  CommonOptions o;
  // hardware_concurrency may return 0 when the number is unknown; at least one job is needed.
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  app.add_option("programs", names, "two or more programs")->required();
  AddCommonOptions(app, o);
  app.add_option("--jobs", jobs, "series run side by side (default: every core)")
      ->check(CLI::Range(1u, 1024u));
  if (const int r = Parse(app, "korvanta tournament", args)) return r < 0 ? kExitOk : r;

  std::vector<ArenaProgram> programs;
  ArenaField field;
  try {
    for (const std::string& n : names) programs.push_back(LoadProgram(n));
    field = LoadField(o.field);
  } catch (const LoadError& e) {
    std::cerr << "korvanta tournament: " << e.message << '\n';
    return kExitUsage;
  }
  // The loaded names are compared, not the words typed, so "tank" and "TANK.cod" are the same
  // program. Results are listed by name, and two equal rows could not be told apart.
  for (size_t i = 0; i < programs.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (programs[i].name == programs[j].name) {
        std::cerr << "korvanta tournament: " << programs[i].name << " is named twice\n";
        return kExitUsage;
      }
    }
  }
  // The parser only demands that programs are given, so a single one gets this far.
  if (programs.size() < 2) {
    std::cerr << "korvanta tournament: at least two programs are needed\n";
    return kExitUsage;
  }

  std::vector<Pairing> pairings;
  // N programs give N * (N - 1) pairings, so three give six: 0-1, 0-2, 1-0, 1-2, 2-0, 2-1. The
  // place in this list sets the seed, so naming the programs in another order changes the draws.
  for (size_t i = 0; i < programs.size(); ++i) {
    for (size_t j = 0; j < programs.size(); ++j) {
      if (i != j) pairings.push_back({static_cast<int>(i), static_cast<int>(j), {}});
    }
  }
  // Each pairing has its own seed, so the results do not depend on the number of jobs.
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to one worker, which is then the only writer of that pairing, so
    // no lock is needed. The list must not grow while workers run, as they hold references into
    // it.
    for (size_t k; (k = next.fetch_add(1)) < pairings.size();) {
      ArenaOptions options;
      options.duels = o.duels;
      options.atoms = o.atoms;
      options.maxTurns = o.maxTurns;
      // The unsigned arithmetic wraps at 32 bits. With seed 1, pairing 0 gets 1, pairing 1 gets
      // 0x9E3779BA and pairing 2 gets 0x3C6EF373.
      options.seed = o.seed + static_cast<uint32_t>(k) * 0x9E3779B9u;
      Pairing& p = pairings[k];
      p.series = RunArenaSeries(field, programs[p.first], programs[p.second], options);
    }
  };
  // No more workers than pairings. This thread is one of them, so two pairings on eight cores
  // start just one extra thread.
  const unsigned workers = std::min<size_t>(jobs, pairings.size());
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  // The results may be read only after every thread has been joined.
  for (std::thread& t : threads) t.join();

  std::vector<Standing> table(programs.size());
  for (size_t i = 0; i < programs.size(); ++i) table[i].name = programs[i].name;
  // Each duel counts for both sides: three programs with two duels a series play 12 duels, and
  // each row shows 8. The indexes fit the table only until it is sorted.
  for (const Pairing& p : pairings) {
    for (const ArenaDuel& d : p.series.duels) {
      Standing& one = table[p.first];
      Standing& two = table[p.second];
      ++one.duels;
      ++two.duels;
      switch (d.end) {
        case DuelEnd::kTank1Won:
          ++one.wins;
          ++two.losses;
          break;
        case DuelEnd::kTank2Won:
          ++two.wins;
          ++one.losses;
          break;
        case DuelEnd::kDraw:
          ++one.draws;
          ++two.draws;
          break;
        case DuelEnd::kBrokenOff:
          ++one.brokenOff;
          ++two.brokenOff;
          break;
      }
    }
  }
  // The stable sort leaves programs with equal wins in the order they were named.
  std::stable_sort(table.begin(), table.end(),
                   [](const Standing& l, const Standing& r) { return l.wins > r.wins; });

  if (o.json) {
    std::string out = "{\"programs\":[";
    for (size_t i = 0; i < table.size(); ++i) {
      const Standing& s = table[i];
      if (i) out += ',';
      out += "{\"name\":" + JsonString(s.name) + ",\"duels\":" + std::to_string(s.duels) +
             ",\"wins\":" + std::to_string(s.wins) + ",\"losses\":" + std::to_string(s.losses) +
             ",\"draws\":" + std::to_string(s.draws) +
             ",\"aborted\":" + std::to_string(s.brokenOff) + "}";
    }
    out += "],\"pairs\":[";
    for (size_t i = 0; i < pairings.size(); ++i) {
      const Pairing& p = pairings[i];
      int draws = 0, aborted = 0;
      for (const ArenaDuel& d : p.series.duels) {
        draws += d.end == DuelEnd::kDraw;
        aborted += d.end == DuelEnd::kBrokenOff;
      }
      if (i) out += ',';
      // Names come from `programs`, whose order is unchanged; the sorted table no longer matches
      // the pairing indexes.
      out += "{\"tank1\":" + JsonString(programs[p.first].name) +
             ",\"tank2\":" + JsonString(programs[p.second].name) +
             ",\"wins1\":" + std::to_string(p.series.wins1) +
             ",\"wins2\":" + std::to_string(p.series.wins2) +
             ",\"draws\":" + std::to_string(draws) + ",\"aborted\":" + std::to_string(aborted) +
             "}";
    }
    out += "]}";
    std::cout << out << '\n';
    return kExitOk;
  }
  // Names have at most eight characters, so the first column always holds them.
  std::printf("%-8s %6s %6s %6s %6s %8s\n", "program", "duels", "wins", "losses", "draws",
              "aborted");
  for (const Standing& s : table) {
    std::printf("%-8s %6d %6d %6d %6d %8d\n", s.name.c_str(), s.duels, s.wins, s.losses, s.draws,
                s.brokenOff);
  }
  std::fflush(stdout);
  return kExitOk;
}
