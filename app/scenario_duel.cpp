// A scenario fought by the rules alone, prepared as the game prepares it.
#include "app/scenario_duel.h"

#include <filesystem>

#include "app/tool_folders.h"
#include "app/user_files.h"
#include "field/field_file.h"
#include "lang/code_file.h"

namespace fs = std::filesystem;

namespace {

// 65536 bytes, the most that is read of a scenario file.
constexpr size_t kMaxScenarioBytes = 64 * 1024;

// Empty both when the file is not in the folder and when it can't be read; ReadNamedFile goes on
// to the next folder in either case.
std::optional<std::vector<uint8_t>> ReadUserFile(const fs::path& folder, const std::string& file,
                                                 size_t limit) {
  const std::optional<fs::path> path = FindUserFile(folder, file);
  if (!path) return std::nullopt;
  return ReadHostPrefix(*path, limit);
}

// As the game opens a file: its folder first, then the installed data folders.
std::optional<std::vector<uint8_t>> ReadNamedFile(const fs::path& folder, const std::string& file,
                                                  size_t limit) {
  if (auto bytes = ReadUserFile(folder, file, limit)) return bytes;
  for (const std::string& data : ToolDataFolders()) {
    if (auto bytes = ReadUserFile(data, file, limit)) return bytes;
  }
  return std::nullopt;
}

}  // namespace

// A slash in `given` picks one exact file; a plain name is searched for through the folders.
// Either way duel.folder is set before the program and field are loaded, as their search starts
// there. A missing program or field is no error: only the scenario itself makes this throw.
ScenarioDuel LoadScenarioDuel(const std::string& given) {
  ScenarioDuel duel;
  std::optional<std::vector<uint8_t>> bytes;
  if (given.find('/') != std::string::npos) {
    std::string error;
    const std::optional<NamedFile> file = ResolveNamedFile(given, ".scn", error);
    if (!file) throw LoadError{error};
    duel.name = file->name;
    duel.folder = file->path.parent_path().string();
    bytes = ReadHostPrefix(file->path, kMaxScenarioBytes);
    if (!bytes) throw LoadError{"cannot read " + file->path.string()};
  } else {
    const std::optional<std::string> name = UserFileBase(given, ".scn");
    if (!name) throw LoadError{"'" + given + "' is not a scenario name (1..8 letters and digits)"};
    duel.name = *name;
    // The current folder comes first, so a scenario there hides an installed one of the same name.
    std::vector<std::string> folders{"."};
    for (const std::string& f : ToolDataFolders()) folders.push_back(f);
    for (const std::string& folder : folders) {
      bytes = ReadUserFile(folder, *name + ".scn", kMaxScenarioBytes);
      if (bytes) {
        duel.folder = folder;
        break;
      }
    }
    if (!bytes) throw LoadError{*name + ".scn not found in the current directory"};
  }
  duel.scenario = ParseScenario(*bytes);

  // As the game does: a name that is no file name, or a file that is missing, gives an empty
  // program and an all-grass field.
  const std::string program = SafeFileName(duel.scenario.program);
  duel.opponent.name = program;
  if (!program.empty()) {
    // The limit allows three bytes for each slot of `area`.
    if (auto code = ReadNamedFile(duel.folder, CodeFileName(program), 3 * kMaxCodeRecords)) {
      CodeRecord area[kMaxCodeRecords];
      const int count = DecodeCodeFile(*code, std::span<CodeRecord, kMaxCodeRecords>(area));
      // A negative count means a damaged file: the program stays empty and opponentFound false. A
      // count of 0 is a valid, empty program and counts as found.
      if (count < 0) {
        duel.damage = CodeFileName(program) + " ends inside a record";
      } else {
        duel.opponent.code.assign(area, area + count);
        duel.opponentFound = true;
      }
    }
  }
  const std::string field = SafeFileName(duel.scenario.field);
  if (!field.empty()) {
    if (auto cells = ReadNamedFile(duel.folder, FieldFileName(field), 2550)) {
      // The decoder writes straight into the duel's grid, so after a failure the field is reset
      // below and no half-filled cells remain.
      const int side = DecodeFieldFile(*cells, duel.field.grid);
      if (side <= 0) {
        duel.damage = FieldFileName(field) + " is not a square field";
        duel.field = ArenaField{};
      } else {
        duel.field.side = side;
        duel.fieldFound = true;
      }
    }
  }
  return duel;
}

// The keys are taken from the last of the description lines. All six position and direction values
// are overwritten, while options.atoms must already hold the player's own number.
void ApplyScenarioStarts(const Scenario& scenario, ArenaOptions& options) {
  const StartValues v = StartValuesOf(scenario.lines[kDescriptionLines - 1]);
  // The battle takes a value whose low byte is 255 as "not given".
  auto given = [](uint8_t value) { return value == 255 ? int16_t(-1) : int16_t(value); };
  options.start1[0] = given(v.x1);
  options.start1[1] = given(v.y1);
  options.start1[2] = given(v.dir1);
  options.start2[0] = given(v.x2);
  options.start2[1] = given(v.y2);
  options.start2[2] = given(v.dir2);
  // Here 255 leaves the caller's number in place instead of turning into -1.
  if (v.atoms != 255) options.atoms = v.atoms;
}
