// `korvanta field`.
#include "app/field_command.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/arena_inputs.h"
#include "app/field_maker.h"
#include "app/tool_folders.h"
#include "app/user_files.h"
#include "base/data_file.h"
#include "field/field_file.h"
#include "host/common/png.h"
#include "host/common/safe_write.h"

namespace fs = std::filesystem;

namespace {

// One character a cell: the ground in lower case or a sign, obstacles in capitals.
char CellCharacter(CellCode c) {
  // The four plain grounds return here; obstacle codes leave the switch for the range test below.
  switch (c) {
    case kCellGrass: return '.';
    case kCellWater: return '~';
    case kCellGravel: return ':';
    case kCellSand: return ',';
    default: break;
  }
  // Obstacle codes run in blocks of four, one block per ground, each in the order rock, barrel,
  // tree, branch. The remainder drops the ground and keeps the obstacle: an offset of 6 from
  // kCellOnGrass gives 2, so 'T'. This holds while each block starts a multiple of four after
  // kCellOnGrass. A code outside the range becomes '?'.
  if (c >= kCellOnGrass && c <= kCellInWater + 3) return "RBTb"[(c - kCellOnGrass) % 4];
  return '?';
}

// Settles the options, the name and the overwrite question before generating, so a refused command
// leaves the disk as it was.
int New(const std::vector<std::string>& args) {
  CLI::App app{"A generated field NAME.fld: grounds in patches and obstacles at the density;\n"
               "the field editor's room rule accepts it and both tanks have start ground,\n"
               "connected around the field's edges."};
  std::string name, symmetry = "none";
  FieldRecipe r;
  bool force = false;
  app.add_option("name", name, "NAME or PATH/NAME of the new field")->required();
  app.add_option("--size", r.side, "cells a side")->check(CLI::Range(2, kFieldMaxSide))->required();
  app.add_option("--seed", r.seed, "seed of the draws")->capture_default_str();
  app.add_option("--symmetry", symmetry, "none, mirror (left-right) or rotate (half turn)")
      ->check(CLI::IsMember({"none", "mirror", "rotate"}));
  app.add_option("--density", r.density, "share of cells with an obstacle, 0..0.9")
      ->check(CLI::Range(0.0, 0.9))
      ->check(FiniteNumber)
      ->capture_default_str();
  app.add_flag("--force", force, "replace an existing file");
  // Zero means carry on, a negative result ends the command with status 0, and a positive one is
  // passed on as the exit status.
  if (const int s = ParseArenaCommand(app, "korvanta field new", args)) return s < 0 ? 0 : s;
  // IsMember has already limited the word to three values, so the last branch stands for "none".
  r.symmetry = symmetry == "mirror"   ? FieldSymmetry::kMirror
               : symmetry == "rotate" ? FieldSymmetry::kRotate
                                      : FieldSymmetry::kNone;
  fs::path path(name);
  // A name without an extension gets one before the check: "arena" becomes "arena.fld", while
  // "arena.fld" stays as typed.
  if (path.extension().empty()) path += ".fld";
  const auto base = UserFileBase(path.filename().string(), ".fld");
  if (!base) {
    std::cerr << "korvanta field new: '" << host::EscapeForTerminal(path.filename().string())
              << "' is not a field name (1..8 letters and digits)\n";
    return kArenaExitUsage;
  }
  // Rebuilt from the base that passed the check, so the extension is spelled ".fld" and the folder
  // given by the user is kept.
  path = path.parent_path() / (*base + ".fld");
  std::error_code ec;
  // Either lookup finding a file is enough to refuse. With --force neither runs. The error code
  // keeps fs::exists from throwing; a failed query counts as not found there.
  if (!force && (fs::exists(path, ec) || FindUserFile(path.parent_path(), path.filename().string()))) {
    std::cerr << "korvanta field new: " << host::EscapeForTerminal(path.string())
              << " exists (--force replaces it)\n";
    return kArenaExitUsage;
  }
  const ArenaField field = MakeField(r);
  const std::vector<uint8_t> bytes = EncodeFieldFile(field.grid, field.side);
  if (!WriteHostFileSafely(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
    std::cerr << "korvanta field new: cannot write " << host::EscapeForTerminal(path.string())
              << '\n';
    return kArenaExitUsage;
  }
  std::cout << path.string() << ": " << field.side << " x " << field.side << ", "
            << StartCells(field) << " start cells\n";
  return 0;
}

// Loads the field, then gives one of three outputs. --png is tested first and returns, so together
// with --json it prints no JSON.
int Show(const std::vector<std::string>& args) {
  CLI::App app{"A field drawn as text (. grass , sand : gravel ~ water; R rock, B barrel,\n"
               "T tree, b branch) or with the game's tiles as a PNG picture."};
  std::string name, png;
  bool json = false;
  app.add_option("name", name, "NAME or PATH/NAME of the field")->required();
  app.add_option("--png", png, "draw it with the game's tiles into FILE (20 x 20 a cell)");
  app.add_flag("--verbose", arenaVerbose, "say on stderr where each program and field was found");
  app.add_flag("--json", json, "print its size, start cells and rows as JSON");
  if (const int s = ParseArenaCommand(app, "korvanta field show", args)) return s < 0 ? 0 : s;
  ArenaField field;
  try {
    field = LoadArenaField(name);
  } catch (const LoadError& e) {
    std::cerr << "korvanta field show: " << host::EscapeForTerminal(e.message) << '\n';
    return kArenaExitUsage;
  }
  if (!png.empty()) {
    std::vector<uint8_t> sheet, palette;
    if (!ReadBattleTiles(sheet, palette)) {
      std::cerr << "korvanta field show: korvanta.dat not found; no picture written\n";
      return kArenaExitUsage;
    }
    const int w = field.side * 20;
    // Three bytes a pixel, rows from the top; a side of 20 makes 400 x 400 pixels and 480000
    // bytes. The cast makes the product size_t from its first factor.
    std::vector<uint8_t> rgb(size_t(w) * w * 3);
    for (int x = 0; x < field.side; ++x) {
      for (int y = 0; y < field.side; ++y) {
        const CellCode c = field.grid.cell[x][y];
        // A code past the table is drawn with the battle mark's tile, which keeps the index inside
        // CellTiles.
        const CellTile t = CellTiles[c < kCellCodeCount ? c : CellCode{kCellBattleMark}];
        for (int py = 0; py < 20; ++py) {
          for (int px = 0; px < 20; ++px) {
            // The sheet holds one palette index a pixel in rows of 320, so 16 tiles lie side by
            // side. Tile row 1, column 2 at px 3, py 4 reads index 24 * 320 + 43 = 7723.
            const uint8_t v = sheet[(t.row * 20 + py) * 320 + t.column * 20 + px];
            // The grid is indexed x first, the picture by rows, so y selects the pixel row here.
            uint8_t* out = &rgb[((size_t(y) * 20 + py) * w + size_t(x) * 20 + px) * 3];
            // Palette levels run 0..63 and are stretched to 0..255: 63 gives 255, 32 gives 129.
            // The multiplication comes first because dividing first would round nearly every level
            // to 0.
            for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(palette[v * 3 + k] * 255 / 63);
          }
        }
      }
    }
    if (!host::WritePng(png, w, w, rgb.data())) {
      std::cerr << "korvanta field show: cannot write " << host::EscapeForTerminal(png) << '\n';
      return kArenaExitUsage;
    }
    return 0;
  }
  std::vector<std::string> rows;
  // y is the outer loop so that each string is one horizontal line of the field, with y = 0 at the
  // top.
  for (int y = 0; y < field.side; ++y) {
    std::string row;
    for (int x = 0; x < field.side; ++x) row += CellCharacter(field.grid.cell[x][y]);
    rows.push_back(row);
  }
  if (json) {
    std::cout << nlohmann::ordered_json{{"side", field.side},
                                        {"startCells", StartCells(field)},
                                        {"roomToFight", HasRoomToFight(field)},
                                        {"rows", rows}}
                     .dump()
              << '\n';
    return 0;
  }
  for (const std::string& row : rows) std::cout << row << '\n';
  return 0;
}

}  // namespace

int FieldCommand(const std::vector<std::string>& args) {
  const std::string usage =
      "usage: korvanta field new NAME --size N [--seed S] [--symmetry mirror|rotate] "
      "[--density D] [--force]\n"
      "       korvanta field show NAME [--png FILE] [--json]\n"
      "See korvanta field new --help, korvanta field show --help.\n";
  // The empty test must come first, since args[0] does not exist without arguments. Usage that was
  // asked for goes to stdout with status 0; a missing action sends it to stderr as an error.
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    (args.empty() ? std::cerr : std::cout) << usage;
    return args.empty() ? kArenaExitUsage : 0;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "new") return New(rest);
  if (args[0] == "show") return Show(rest);
  std::cerr << "korvanta field: unknown action " << host::EscapeForTerminal(args[0]) << '\n'
            << usage;
  return kArenaExitUsage;
}
