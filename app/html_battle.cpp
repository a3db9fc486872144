// The page of a duel series: the series played again with every animation frame recorded as
// the battle screen would draw it, written compactly for the page's script to play back.
#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/html_assets.h"
#include "app/html_page.h"
#include "app/tool_folders.h"
#include "app/trace_json.h"
#include "battle/display.h"
#include "rules/results.h"
#include "rules/turn.h"

namespace {

using Json = nlohmann::json;

int PictureIndex(SheetCell p) { return p.row * 16 + p.column; }

// A tank's state as the trace names it; the page gets the names once and each turn only what
// changed.
constexpr std::array<const char*, 28> kTankFields = {
    "x",          "y",           "hullDir",   "turretDir",   "atoms",
    "alive",      "camouflaged", "inHandler", "ip",          "codeCount",
    "X",          "Y",           "A",         "B",           "C",
    "D",          "E",           "Z",         "carry",       "zero",
    "shotVector", "radarVector", "seeVector", "shotPending", "radarPending",
    "seePending", "callTop",     "dataTop"};
using TankValues = std::array<int, kTankFields.size()>;

TankValues ValuesOf(const TankState& t) {
  return {t.x,          t.y,           t.hullDir,   t.turretDir,   t.atoms,
          t.alive,      t.camouflaged, t.inHandler, t.ip,          t.codeCount,
          t.X,          t.Y,           t.A,         t.B,           t.C,
          t.D,          t.E,           t.Z,         t.carry,       t.zero,
          t.shotVector, t.radarVector, t.seeVector, t.shotPending, t.radarPending,
          t.seePending, t.callTop,     t.dataTop};
}

// Frames as runs: a run keeps its pictures while its position moves on by the same step each
// frame, so a move, a turn or a flight takes a few numbers instead of twenty. Positions are
// kept from the first frame's, so that the same move anywhere on the field is the same runs.
class FrameRuns {
 public:
  void Add(int frame, const std::vector<int>& pictures, int px, int py) {
    if (!started_) {
      started_ = true;
      ox_ = px;
      oy_ = py;
    }
    px -= ox_;
    py -= oy_;
    if (length_ > 0 && pictures == pictures_) {
      if (length_ == 1) {
        dx_ = px - px_;
        dy_ = py - py_;
        ++length_;
        return;
      }
      if (px == px_ + dx_ * length_ && py == py_ + dy_ * length_) {
        ++length_;
        return;
      }
    }
    Flush();
    start_ = frame;
    pictures_ = pictures;
    px_ = px;
    py_ = py;
    dx_ = dy_ = 0;
    length_ = 1;
  }

  bool Empty() const { return !started_; }
  int OriginX() const { return ox_; }
  int OriginY() const { return oy_; }

  // Start, the pictures, x, y, dx, dy of every run; the runs start over.
  Json Take() {
    Flush();
    Json out = std::move(out_);
    out_ = Json::array();
    started_ = false;
    return out;
  }

 private:
  void Flush() {
    if (length_ == 0) return;
    out_.push_back(start_);
    for (int p : pictures_) out_.push_back(p);
    for (int v : {px_, py_, dx_, dy_}) out_.push_back(v);
    length_ = 0;
  }

  bool started_ = false;
  std::vector<int> pictures_;
  int ox_ = 0, oy_ = 0;
  int start_ = 0, px_ = 0, py_ = 0, dx_ = 0, dy_ = 0, length_ = 0;
  Json out_ = Json::array();
};

// Runs that recur (a tank sweeping its radar every turn, the same move again) are written once.
class RunTable {
 public:
  int Index(const Json& runs) {
    const auto [at, added] = index_.try_emplace(runs.dump(), static_cast<int>(index_.size()));
    if (added) table_.push_back(runs);
    return at->second;
  }
  Json Take() { return std::move(table_); }

 private:
  std::map<std::string, int> index_;
  Json table_ = Json::array();
};

enum TurnMark { kMarkShot = 1, kMarkBlast = 2, kMarkDeath = 4, kMarkHandler = 8 };

// Everything one turn shows and changes, gathered through the battle's hooks.
struct Capture {
  int frame = 0;
  int marks = 0;
  std::vector<uint8_t> shown;  // the terrain each cell shows, as the screen restores it
  std::vector<uint8_t> grid;   // the field at the end of the previous turn
  TankValues tanks[2];
  FrameRuns tankRuns[2];
  std::vector<std::vector<int>> tankFrames[2];  // per frame: pictures, x, y (for the rest test)
  FrameRuns shellRuns[kShellSlots];
  RunTable runTable;
  Json terrain = Json::array();     // frame, cell, code of every cell the screen redraws
  Json explosions = Json::array();  // x, y, first frame, first picture, frames
  struct Run {
    int x, y, frame, picture, length;
  };
  std::vector<Run> runs;
  Json* turns = nullptr;  // the duel's records, one a turn
};

Capture& CaptureOf(const BattleState& s) { return *static_cast<Capture*>(s.hookContext); }

void Restore(const BattleState& s, Capture& c, int x, int y) {
  if (x < 0 || y < 0 || x >= s.side || y >= s.side) return;
  const int cell = y * s.side + x;
  const uint8_t code = s.grid.cell[x][y];
  if (c.shown[cell] == code) return;
  c.shown[cell] = code;
  c.terrain.insert(c.terrain.end(), {c.frame, cell, int(code)});
}

void BeginFrame(BattleState& s, int frame) {
  Capture& c = CaptureOf(s);
  c.frame = frame;
  const TankState* tanks[2] = {&s.tank1, &s.tank2};
  for (int k = 0; k < 2; ++k) {
    Restore(s, c, tanks[k]->prevX, tanks[k]->prevY);
    Restore(s, c, tanks[k]->x, tanks[k]->y);
  }
  for (int slot = 0; slot < kShellSlots; ++slot) {
    const ShellSlot& sl = s.shells[slot];
    if (!sl.active) continue;
    Restore(s, c, sl.frames[frame].trailX, sl.frames[frame].trailY);
    Restore(s, c, sl.frames[frame].leadX, sl.frames[frame].leadY);
  }
  for (int k = 0; k < 2; ++k) {
    const TankState& t = *tanks[k];
    const TankFrame& f = t.frames[frame];
    std::vector<int> pictures = {-1, -1, -1, 0};
    if (t.alive) {
      pictures = {PictureIndex(f.hullPicture), PictureIndex(f.turretPicture),
                  t.radarShown ? PictureIndex(f.overlayPicture) : -1, t.camouflaged ? 1 : 0};
    }
    c.tankRuns[k].Add(frame, pictures, t.alive ? f.pixelX : 0, t.alive ? f.pixelY : 0);
    pictures.push_back(t.alive ? f.pixelX : 0);
    pictures.push_back(t.alive ? f.pixelY : 0);
    c.tankFrames[k].push_back(std::move(pictures));
  }
  for (int slot = 0; slot < kShellSlots; ++slot) {
    const ShellSlot& sl = s.shells[slot];
    if (!sl.active) continue;
    const ShellFrame& f = sl.frames[frame];
    c.shellRuns[slot].Add(frame, {f.visible ? PictureIndex(f.picture) : -1}, f.pixelX, f.pixelY);
  }
}

void ShowExplosion(BattleState& s, int x, int y, int picture) {
  Capture& c = CaptureOf(s);
  Restore(s, c, x, y);
  for (Capture::Run& r : c.runs) {
    if (r.x == x && r.y == y && r.frame + r.length == c.frame && r.picture + r.length == picture) {
      ++r.length;
      return;
    }
  }
  c.runs.push_back({x, y, c.frame, picture, 1});
}

void ExplosionStarted(BattleState& s, int, int) { CaptureOf(s).marks |= kMarkBlast; }

void HandlerStarted(const BattleState& s, const TankState&, int) {
  CaptureOf(s).marks |= kMarkHandler;
}

void FinishPass(BattleState& s) {
  Capture& c = CaptureOf(s);
  c.frame = c.frame < kFramesPerTurn ? kFramesPerTurn : c.frame + 1;
}

Json TurnRecord(const BattleState& s, Capture& c);

void TurnEnded(BattleState& s) {
  Capture& c = CaptureOf(s);
  c.turns->push_back(TurnRecord(s, c));
}

const BattleHooks kCaptureHooks = [] {
  BattleHooks h;
  h.beginFrame = BeginFrame;
  h.showExplosion = ShowExplosion;
  h.explosionStarted = ExplosionStarted;
  h.handlerStarted = HandlerStarted;
  h.finishPass = FinishPass;
  h.turnEnded = TurnEnded;
  h.wantsFrames = true;
  return h;
}();

std::vector<uint8_t> GridOf(const BattleState& s) {
  std::vector<uint8_t> g(size_t(s.side) * s.side);
  for (int y = 0; y < s.side; ++y) {
    for (int x = 0; x < s.side; ++x) g[size_t(y) * s.side + x] = s.grid.cell[x][y];
  }
  return g;
}

Json ExplosionRuns(Capture& c) {
  Json out = Json::array();
  for (const Capture::Run& r : c.runs)
    out.insert(out.end(), {r.x, r.y, r.frame, r.picture, r.length});
  c.runs.clear();
  return out;
}

// The turn just played, as the page reads it; empty parts are left out.
Json TurnRecord(const BattleState& s, Capture& c) {
  Json turn = Json::object();
  const TankState* tanks[2] = {&s.tank1, &s.tank2};
  Json changes = Json::array();
  Json frames = Json::array();
  bool anyFrames = false;
  for (int k = 0; k < 2; ++k) {
    const TankState& t = *tanks[k];
    const TankValues now = ValuesOf(t);
    Json diff = Json::array();
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i] != c.tanks[k][i]) diff.insert(diff.end(), {int(i), now[i]});
    }
    if (c.tanks[k][5] && !t.alive) c.marks |= kMarkDeath;
    c.tanks[k] = now;
    changes.push_back(std::move(diff));
    // A tank that stood on its cell all turn as it stands now needs no frames: the page
    // draws it at rest.
    const std::vector<int> rest = {PictureIndex(HullPicture(k + 1, t.hullDir)),
                                   PictureIndex(TurretPicture(t.turretDir)),
                                   -1,
                                   t.camouflaged ? 1 : 0,
                                   20 * t.x,
                                   20 * t.y};
    const bool still = t.alive && std::all_of(c.tankFrames[k].begin(), c.tankFrames[k].end(),
                                              [&rest](const auto& f) { return f == rest; });
    const int ox = c.tankRuns[k].OriginX(), oy = c.tankRuns[k].OriginY();
    const int runs = c.runTable.Index(c.tankRuns[k].Take());
    c.tankFrames[k].clear();
    if (still) {
      frames.push_back(0);
    } else {
      frames.push_back({ox, oy, runs});
      anyFrames = true;
    }
  }
  turn["t"] = std::move(changes);
  if (anyFrames) turn["f"] = std::move(frames);

  Json flights = Json::array();
  for (int slot = 0; slot < kShellSlots; ++slot) {
    FrameRuns& r = c.shellRuns[slot];
    if (r.Empty()) continue;
    const int ox = r.OriginX(), oy = r.OriginY();
    flights.push_back({slot + 1, ox, oy, c.runTable.Index(r.Take())});
  }
  if (!flights.empty()) turn["p"] = std::move(flights);

  Json shells = Json::array();
  for (int i = 0; i < kShellSlots; ++i) {
    const ShellSlot& sl = s.shells[i];
    if (!sl.active) continue;
    if (sl.turnNo == 1) c.marks |= kMarkShot;
    const ShellFrame& last = sl.frames[kFramesPerTurn - 1];
    // Where it rests between turns: on its new cell, with the picture of its last frame.
    shells.push_back({i + 1, int(sl.curX), int(sl.curY), int(sl.dir), int(sl.kind), int(sl.turnNo),
                      int(sl.lastTurn), int(sl.endFrame), sl.hit ? 1 : 0,
                      last.visible ? PictureIndex(last.picture) : -1});
  }
  if (!shells.empty()) turn["s"] = std::move(shells);

  const std::vector<uint8_t> grid = GridOf(s);
  Json cells = Json::array();
  for (size_t i = 0; i < grid.size(); ++i) {
    if (grid[i] != c.grid[i]) cells.insert(cells.end(), {int(i), int(grid[i])});
  }
  if (!cells.empty()) turn["g"] = std::move(cells);
  c.grid = grid;
  if (!c.terrain.empty()) turn["c"] = std::move(c.terrain);
  c.terrain = Json::array();
  c.shown = grid;
  Json blasts = ExplosionRuns(c);
  if (!blasts.empty()) turn["x"] = std::move(blasts);
  if (c.marks) turn["m"] = c.marks;
  c.marks = 0;
  return turn;
}

// Each instruction of a program as the battle panel writes it, by ip.
Json Listing(const TankState& t) {
  Json lines = Json::array();
  TankState probe = t;
  for (int ip = 1; ip <= t.codeCount; ++ip) {
    probe.ip = static_cast<uint8_t>(ip);
    std::string line = TraceInstructionLine(probe);
    std::replace(line.begin(), line.end(), '=', '-');  // the battle font's minus sign
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

Json PictureTables() {
  Json terrain = Json::array();
  for (int code = 0; code < 256; ++code)
    terrain.push_back(PictureIndex(TerrainPicture(CellCode(code))));
  Json hull = Json::array();
  for (int number = 1; number <= 2; ++number) {
    Json dirs = Json::array();
    for (int dir = 0; dir < 4; ++dir) dirs.push_back(PictureIndex(HullPicture(number, dir)));
    hull.push_back(dirs);
  }
  Json turret = Json::array();
  for (int dir = 0; dir < 4; ++dir) turret.push_back(PictureIndex(TurretPicture(dir)));
  Json explosion = Json::array();
  for (int v = 0; v < kExplosionPictures; ++v)
    explosion.push_back(PictureIndex(ExplosionPicture(v)));
  return {{"terrain", terrain},
          {"hull", hull},
          {"turret", turret},
          {"camouflage", PictureIndex(kCamouflagePicture)},
          {"explosion", explosion}};
}

// The series played as the arena plays it, with the page's hooks watching.
Json PlaySeries(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                const ArenaOptions& options, Json& listings, Json& runs) {
  auto state = std::make_unique<BattleState>();
  BattleState& s = *state;
  Capture c;
  s.hooks = &kCaptureHooks;
  s.hookContext = &c;
  BeginArenaSeries(s, options);
  Json duels = Json::array();
  for (int duel = 1; s.duelsLeft > 0; ++duel) {
    StartArenaDuel(s, field, a, b);
    if (duel == 1) listings = {Listing(s.tank1), Listing(s.tank2)};
    c.grid = c.shown = GridOf(s);
    c.tanks[0] = ValuesOf(s.tank1);
    c.tanks[1] = ValuesOf(s.tank2);
    const std::string grid = GridText(s);  // as the trace writes it
    Json turns = Json::array();
    turns.push_back({{"t", {c.tanks[0], c.tanks[1]}}});
    c.turns = &turns;
    const int played = RunDuelTurns(s, options.maxTurns);
    c.frame = 0;
    FinishExplosions(s);
    // The blasts that play out after the last turn belong to it.
    Json& last = turns.back();
    for (auto [key, more] :
         {std::pair{"x", ExplosionRuns(c)}, std::pair{"c", std::move(c.terrain)}}) {
      if (more.empty()) continue;
      Json& list = last[key];
      if (list.is_null()) list = Json::array();
      list.insert(list.end(), more.begin(), more.end());
    }
    c.terrain = Json::array();
    --s.duelsLeft;
    CountDuel(s);
    duels.push_back({{"duel", duel},
                     {"end", DuelEndName(DuelOutcome(s))},
                     {"turns", played},
                     {"wins1", int(s.wins1)},
                     {"wins2", int(s.wins2)},
                     {"side", s.side},
                     {"grid", grid},
                     {"records", std::move(turns)}});
  }
  runs = c.runTable.Take();
  return duels;
}

}  // namespace

bool WriteBattlePage(const std::string& path, std::string_view command, const ArenaField& field,
                     const std::string& fieldName, const ArenaProgram& a, const ArenaProgram& b,
                     const ArenaOptions& options) {
  std::vector<uint8_t> sheet, palette;
  if (!ReadBattleTiles(sheet, palette)) {
    std::cerr << command << ": korvanta.dat not found; no page written\n";
    return false;
  }
  Json listings, runs;
  Json data = {{"names", {a.name, b.name}},
               {"field", fieldName},
               {"seed", options.seed},
               {"tankFields", kTankFields},
               {"sheet", Base64(sheet.data(), sheet.size())},
               {"palette", Base64(palette.data(), palette.size())},
               {"pictures", PictureTables()}};
  data["duels"] = PlaySeries(field, a, b, options, listings, runs);
  data["runs"] = std::move(runs);
  data["listings"] = std::move(listings);
  const std::string json = data.dump(-1, ' ', false, Json::error_handler_t::replace);
  return WritePageFile(
      path,
      AssemblePage(HtmlAsset("battle.html"), HtmlAsset("battle.css"), HtmlAsset("battle.js"), json),
      command);
}
