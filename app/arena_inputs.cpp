// What the arena's command lines share: the options of a series, the programs and the field
// loaded from the current directory, and the start cells given by hand.
#include "app/arena_inputs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/tool_folders.h"
#include "app/user_files.h"
#include "field/field_file.h"
#include "host/common/safe_write.h"
#include "lang/code_file.h"
#include "rules/replay_file.h"
#include "rules/setup.h"

namespace fs = std::filesystem;

bool arenaVerbose = false;

namespace {

// The largest field file whose rounded root still fits the grid: below 50.5 squared.
constexpr uintmax_t kMaxFieldBytes = 2550;
// Records after the 250th are never taken.
constexpr uintmax_t kMaxCodeBytes = 3 * kMaxCodeRecords;

// `fileName` is the name the game itself opens, so that both resolve it alike: the current
// directory first, then the folders of the installed demos and campaign.
fs::path FindOrFail(const std::string& fileName) {
  // The flag is handed over only for the current directory. Something of that name there that is
  // no regular file ends the search with its own message, so that an installed demo of the same
  // name does not quietly take its place.
  bool unusable = false;
  auto path = FindUserFile(".", fileName, &unusable);
  if (unusable) {
    throw LoadError{fileName +
                    " in the current directory is no regular file (a device, a FIFO "
                    "or a folder)"};
  }
  // The first folder that has the file wins, and a file already found in the current directory
  // skips the loop's searches altogether, so a player's own program hides an installed one of the
  // same name.
  for (const std::string& folder : ToolDataFolders()) {
    if (path) break;
    path = FindUserFile(folder, fileName);
  }
  if (!path) {
    throw LoadError{fileName + " not found in the current directory nor among the installed " +
                    "demos and campaign"};
  }
  return *path;
}

// With --verbose, where a program or field was found.
void SayWhere(const std::string& what, const fs::path& path) {
  if (!arenaVerbose) return;
  std::error_code ec;
  // absolute() reports failure through `ec` instead of throwing. The path is then shown as it was
  // found, so a message that is only informative cannot stop a load.
  const fs::path shown = fs::absolute(path, ec);
  std::cerr << "korvanta: " << what << " from "
            << host::EscapeForTerminal((ec ? path : shown).lexically_normal().string()) << '\n';
}

// Throws only when ReadHostPrefix gives nothing back. A caller that must refuse an oversized file,
// as LoadArenaField does, has to compare the size itself first.
std::vector<uint8_t> ReadOrFail(const fs::path& path, uintmax_t limit) {
  std::optional<std::vector<uint8_t>> bytes = ReadHostPrefix(path, limit);
  if (!bytes) throw LoadError{"cannot read " + path.string()};
  return std::move(*bytes);
}

// A negative column or row means that the cell is left to the rules, so there is nothing to warn
// about. ParseStart accepts 0..49 whatever the field, so 12,3 gets through there and is first
// noticed here on a field of side 10.
void WarnRefusedStart(const ArenaField& field, const int16_t (&start)[3], int number) {
  if (start[0] < 0 || start[1] < 0) return;
  const bool outside = start[0] >= field.side || start[1] >= field.side;
  // `outside` has to be tested first: only then do the two numbers name a cell of this field whose
  // ground can be judged.
  if (outside || !IsStartGround(field.grid.cell[start[0]][start[1]])) {
    std::cerr << "warning: tank " << number << " cannot start on " << start[0] << ',' << start[1]
              << "; its cell is chosen\n";
  }
}

}  // namespace

// A CLI11 validator answers with an empty string to accept and with a message to refuse. std::stod
// throws for text without a number and also for one out of range, so 1e999 is reported as not a
// number, while "inf" and "nan" convert and are caught by isfinite.
const CLI::Validator FiniteNumber(
    [](std::string& text) {
      double v = 0;
      try {
        v = std::stod(text);
      } catch (const std::exception&) {
        return std::string("not a number: ") + text;
      }
      return std::isfinite(v) ? std::string() : "not a finite number: " + text;
    },
    "FINITE");

// The options are bound to the fields of `o` by reference, so `o` has to outlive the parse. The
// defaults shown in the help are taken from the values `o` holds at this moment. ParseDebug looks
// several of these options up by name, so renaming one here means changing it there too.
void AddSeriesOptions(CLI::App& app, SeriesOptions& o) {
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
  // This flag sets the global and not a field of `o`, because SayWhere, deep inside the loaders,
  // is given no options.
  app.add_flag("--verbose", arenaVerbose,
               "say on stderr where each program and field was found (the current directory "
               "first, then the installed demos and campaign)");
  auto* json = app.add_flag("--json", o.json, "print the summary as one JSON object");
  // The exclusion works both ways in CLI11: --json and --csv together are a parse error, whichever
  // comes first.
  app.add_flag("--csv", o.csv, "print the summary as CSV with a header line")->excludes(json);
}

int ParseArenaCommand(CLI::App& app, const std::string& command,
                      const std::vector<std::string>& args) {
  // CLI11 takes argv[0] for the program's name and does not parse it, so the command word fills
  // that place; without it the first real argument would be lost.
  std::vector<std::string> words{command};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers go into the strings of `words`, so they are taken only once that vector is
  // complete. Adding a word afterwards could move the strings and leave argv dangling.
  for (std::string& w : words) argv.push_back(w.data());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for --help as well. exit() prints the help or the error and returns 0 only for
    // the former, which becomes -1 so that callers can tell it from 0, "go on". CLI11's various
    // error codes all become the one usage status.
    return app.exit(e) == 0 ? -1 : kArenaExitUsage;
  }
  return kArenaExitOk;
}

namespace {

// A name with a folder in it is a host path: PATH/NAME or PATH/NAME.ext, its name the base
// name in capitals cut to 8 as the game cuts it.
bool IsPath(const std::string& given) { return given.find('/') != std::string::npos; }

// `name` is written only on success; on failure the resolver's own message becomes the LoadError.
fs::path ResolvePathOrFail(const std::string& given, const std::string& extension,
                           std::string& name) {
  std::string error;
  const std::optional<NamedFile> file = ResolveNamedFile(given, extension, error);
  if (!file) throw LoadError{error};
  name = file->name;
  return file->path;
}

}  // namespace

// A path is opened just where it points, while a bare name is first checked by UserFileBase and
// then searched for by FindOrFail. From there on both ways read, decode and report alike.
ArenaProgram LoadArenaProgram(const std::string& given) {
  if (IsPath(given)) {
    std::string name;
    const fs::path path = ResolvePathOrFail(given, ".cod", name);
    // The limit is a whole number of 3-byte records, so cutting a longer file there cannot itself
    // leave a broken record at the end.
    const std::vector<uint8_t> bytes = ReadOrFail(path, kMaxCodeBytes);
    CodeRecord area[kMaxCodeRecords];
    const int count = DecodeCodeFile(bytes, std::span<CodeRecord, kMaxCodeRecords>(area));
    if (count < 0) throw LoadError{path.string() + " ends inside a record"};
    SayWhere(name + ".cod", path);
    // Only the first `count` records of the fixed area were filled by the decoder, so only those
    // are copied; a count of 0 gives a program without code.
    return {name, std::vector<CodeRecord>(area, area + count)};
  }
  const auto name = UserFileBase(given, ".cod");
  if (!name) throw LoadError{"'" + given + "' is not a program name (1..8 letters and digits)"};
  const fs::path path = FindOrFail(CodeFileName(*name));
  const std::vector<uint8_t> bytes = ReadOrFail(path, kMaxCodeBytes);
  CodeRecord area[kMaxCodeRecords];
  const int count = DecodeCodeFile(bytes, std::span<CodeRecord, kMaxCodeRecords>(area));
  if (count < 0) throw LoadError{path.string() + " ends inside a record"};
  SayWhere(CodeFileName(*name), path);
  return {*name, std::vector<CodeRecord>(area, area + count)};
}

ArenaField LoadArenaField(const std::string& given) {
  ArenaField field;
  // An empty name returns the field as ArenaField's defaults make it, without touching the disk.
  if (given.empty()) return field;
  fs::path path;
  if (IsPath(given)) {
    std::string name;
    path = ResolvePathOrFail(given, ".fld", name);
  } else {
    const auto name = UserFileBase(given, ".fld");
    if (!name) throw LoadError{"'" + given + "' is not a field name (1..8 letters and digits)"};
    path = FindOrFail(FieldFileName(*name));
  }
  std::error_code ec;
  // The size is checked before reading because the read is limited to the same number of bytes: a
  // larger file would otherwise be judged by its beginning alone. A 50 x 50 field takes 2500
  // cells, and a file of 2551 bytes is the first to be refused.
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) throw LoadError{"cannot read " + path.string()};
  if (size > kMaxFieldBytes) throw LoadError{path.string() + " is larger than a 50 x 50 field"};
  const std::vector<uint8_t> bytes = ReadOrFail(path, kMaxFieldBytes);
  const int side = DecodeFieldFile(bytes, field.grid);
  if (side < 0) throw LoadError{path.string() + " is not a square field"};
  SayWhere(path.filename().string(), path);
  field.side = side;
  return field;
}

// Each part left empty or out becomes -1: "3,,2" gives 3, -1, 2 and "7" gives 7, -1, -1. On
// failure `start` may already be partly overwritten, so callers should drop it.
bool ParseStart(const std::string& text, int16_t (&start)[3], std::string& error) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    parts.push_back(
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    // The part is stored before this test, so text that ends in a comma yields a last, empty part:
    // "1,2,3," has four parts and is refused.
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (parts.size() > 3) {
    error = "a start is X,Y or X,Y,D";
    return false;
  }
  for (size_t i = 0; i < 3; ++i) {
    start[i] = -1;
    if (i >= parts.size() || parts[i].empty()) continue;
    int v = 0;
    const char* b = parts[i].data();
    const char* e = b + parts[i].size();
    const auto r = std::from_chars(b, e, v);
    const int high = i == 2 ? 3 : kFieldMaxSide - 1;
    // from_chars accepts neither blanks nor a plus sign, and the end pointer must reach the end of
    // the part, so "12x" fails. A number too large for an int comes back as an error code.
    if (r.ec != std::errc() || r.ptr != e || v < 0 || v > high) {
      error = i == 2 ? "a start direction is 0 (north), 1 (east), 2 (south) or 3 (west)"
                     : "a start column or row is 0..49";
      return false;
    }
    start[i] = static_cast<int16_t>(v);
  }
  return true;
}

void WarnRefusedStarts(const ArenaField& field, const ArenaOptions& options) {
  WarnRefusedStart(field, options.start2, 2);
  WarnRefusedStart(field, options.start1, 1);
  // Testing tank 1 for negatives is enough, since the comparison then makes tank 2's numbers the
  // same. Two starts left open, both -1, must not count as the same cell.
  if (options.start1[0] >= 0 && options.start1[1] >= 0 && options.start1[0] == options.start2[0] &&
      options.start1[1] == options.start2[1]) {
    std::cerr << "warning: both tanks are given the same cell; tank 1's cell is chosen\n";
  }
}

std::string ProgramHash(const ArenaProgram& program) {
  // Only the code is encoded, so the program's name has no part in the hash, and two copies under
  // different names share it.
  const std::vector<uint8_t> bytes = EncodeCodeFile(program.code);
  // Sixteen digits and the closing zero. The format pads with leading zeros, so a small hash keeps
  // the full width.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(StateHash(std::string_view(
                    reinterpret_cast<const char*>(bytes.data()), bytes.size()))));
  return text;
}
