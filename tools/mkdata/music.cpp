// The music table's places, the build and review of the modules, and the walk through a
// module's rows.
#include "tools/mkdata/music.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/mkdata/file_map.h"

namespace mkdata {

// Compiles score texts into S3M modules that must fit fixed places, and steps through a module row
// by row to time it. The order of this table is the shared key: LoadScores returns its scores in
// that order, and BuildMusic and WriteS3mReview pair scores[k] with entry k, so both need that
// vector unshuffled and no longer than the table. BuildMusic then puts the modules in the order of
// MusicRegions, matched by position. WriteS3mReview takes its intro and loop lengths from
// WalkModule.
const std::vector<MusicPlace>& MusicPlaces() {
  static const std::vector<MusicPlace> places = {
      {1, 1, 0x1444FC, 12434}, {2, 1, 0x1636FA, 13746}, {3, 1, 0x1549C2, 17618},
      {3, 2, 0x166CAC, 17810}, {3, 3, 0x16B23E, 7714},  {5, 1, 0x15BCB6, 15474},
      {6, 1, 0x15F928, 15826}, {7, 1, 0x14758E, 36002}, {7, 2, 0x171BD4, 13970},
      {7, 3, 0x16FC52, 8066},  {7, 4, 0x150230, 18322}, {7, 5, 0x16D060, 11250},
      {8, 1, 0x158E94, 11810},
  };
  return places;
}

namespace {

// The game's music buffer: a module read from the file never gives it more.
constexpr size_t kModuleBuffer = 40000;

int PlaceIndex(int group, int piece) {
  const std::vector<MusicPlace>& p = MusicPlaces();
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].group == group && p[i].piece == piece) return static_cast<int>(i);
  return -1;
}

// Group 3, piece 2, title "Old Mill" gives "g3p2-old-mill.s3m". The cleanup in WriteS3mReview
// knows its own files by this pattern, with one digit each for group and piece.
std::string FileName(const Score& s) {
  std::string t = s.title;
  for (char& c : t)
    c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "g" + std::to_string(s.group) + "p" + std::to_string(s.piece) + "-" + t + ".s3m";
}

}  // namespace

std::vector<Score> LoadScores(const std::string& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".txt") files.push_back(e.path());
  // Directory order is unspecified; sorting makes the file blamed for a duplicate the same on
  // every machine.
  std::sort(files.begin(), files.end());
  std::vector<Score> byPlace(MusicPlaces().size());
  std::vector<bool> have(MusicPlaces().size(), false);
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the input stream, so a file that did not open stops here, while an empty one goes on
    // to CompileScore as empty text.
    if (!in) throw ScoreError("cannot read " + f.string());
    Score s = CompileScore(text.str(), f.filename().string());
    int k = PlaceIndex(s.group, s.piece);
    if (k < 0)
      throw ScoreError(s.file + ": group " + std::to_string(s.group) + " has no piece " +
                       std::to_string(s.piece));
    if (have[k])
      throw ScoreError(s.file + ": " + byPlace[k].file + " already takes group " +
                       std::to_string(s.group) + " piece " + std::to_string(s.piece));
    // The module is written here just to measure it. For group 1 piece 1 the room is 12434 bytes:
    // a module of exactly that size passes, one byte more throws.
    size_t size = WriteS3m(s).size();
    size_t room = std::min<size_t>(MusicPlaces()[k].size, kModuleBuffer);
    if (size > room)
      throw ScoreError(s.file + ": the module takes " + std::to_string(size) +
                       " bytes, its place holds " + std::to_string(room));
    byPlace[k] = std::move(s);
    have[k] = true;
  }
  // With every place filled, no default-constructed score can leave this function.
  for (size_t k = 0; k < have.size(); ++k)
    if (!have[k])
      throw ScoreError(dir + ": no score for group " + std::to_string(MusicPlaces()[k].group) +
                       " piece " + std::to_string(MusicPlaces()[k].piece));
  return byPlace;
}

std::vector<std::vector<uint8_t>> BuildMusic(const std::vector<Score>& scores) {
  std::vector<std::vector<uint8_t>> modules;
  for (const Region& r : MusicRegions()) {
    const Score* found = nullptr;
    for (size_t k = 0; k < scores.size(); ++k)
      if (MusicPlaces()[k].pos == r.pos) found = &scores[k];
    if (!found) throw ScoreError("no score for the module at " + std::to_string(r.pos));
    modules.push_back(WriteS3m(*found));
  }
  return modules;
}

void WriteS3mReview(const std::vector<Score>& scores, const std::string& dir) {
  std::filesystem::create_directories(dir);
  // A piece renamed since the last dump leaves no stale module behind.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    // The length test comes before the indexing, so name[4] exists for short names too.
    std::string name = e.path().filename().string();
    if (e.path().extension() == ".s3m" && name.size() > 5 && name[0] == 'g' && name[2] == 'p' &&
        name[4] == '-')
      std::filesystem::remove(e.path());
  }
  std::ofstream notes(dir + "/notes.txt", std::ios::trunc);
  for (size_t k = 0; k < scores.size(); ++k) {
    const Score& s = scores[k];
    std::vector<uint8_t> m = WriteS3m(s);
    std::ofstream f(dir + "/" + FileName(s), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(m.data()), static_cast<std::streamsize>(m.size()));
    ModuleWalk w = WalkModule(m);
    char line[200], speed[16];
    if (s.swing)
      std::snprintf(speed, sizeof speed, "swing %d/%d", s.speed, s.swing);
    else
      std::snprintf(speed, sizeof speed, "speed %d", s.speed);
    // At 50 ticks a second a minute has 3000 ticks, so speed 6 with a beat of 4 rows gives 3000 /
    // 24 = 125 bpm. Swing 7/5 averages to 6 and gives the same.
    std::snprintf(line, sizeof line,
                  "group %d piece %d  %-18s  %5zu of %5u bytes  %-11s  %5.1f bpm  "
                  "intro %5.1f s  loop %5.1f s  %s\n",
                  s.group, s.piece, s.title.c_str(), m.size(), MusicPlaces()[k].size, speed,
                  3000.0 / ((s.swing ? (s.speed + s.swing) / 2.0 : s.speed) * s.beat),
                  w.loopTick / 50.0, (w.totalTicks - w.loopTick) / 50.0, s.file.c_str());
    notes << line;
  }
  if (!notes) throw ScoreError("cannot write " + dir + "/notes.txt");
}

ModuleWalk WalkModule(const std::vector<uint8_t>& m) {
  ModuleWalk w;
  // Reads past the end give 0, which also ends a packed row, so a truncated module yields empty
  // rows.
  auto u8 = [&](size_t at) -> int { return at < m.size() ? m[at] : 0; };
  auto u16 = [&](size_t at) { return u8(at) | (u8(at + 1) << 8); };
  if (m.size() < 0x60) return w;
  const int ordNum = u16(0x20), insNum = u16(0x22), patNum = u16(0x24);
  std::vector<int> orders;
  for (int i = 0; i < ordNum; ++i) orders.push_back(u8(0x60 + i));
  // The order list follows the 0x60-byte header, then two bytes per instrument pointer, then the
  // pattern pointers.
  const size_t patPointers = 0x60 + ordNum + 2 * insNum;
  std::vector<std::vector<PlayedRow>> pats(patNum);
  for (int p = 0; p < patNum; ++p) {
    std::vector<PlayedRow>& rows = pats[p];
    rows.resize(64);
    // Pointers count 16-byte units, and the 2 skips the pattern's packed length: pointer 0x20
    // leads to 0x202.
    size_t at = static_cast<size_t>(u16(patPointers + 2 * p)) * 16 + 2;
    for (int r = 0; r < 64 && at < m.size(); ++r) {
      rows[r].row = r;
      // The low five bits of the flag are the channel, the high three say which fields follow.
      // 0xA1 means note, instrument, command and info on channel 1.
      for (int flag; (flag = u8(at++)) != 0 && at <= m.size();) {
        Cell c;
        if (flag & 0x20) {
          c.note = u8(at++);
          c.instrument = u8(at++);
        }
        if (flag & 0x40) c.volume = u8(at++);
        if (flag & 0x80) {
          c.command = u8(at++);
          c.info = u8(at++);
        }
        // Channels from 9 up are dropped after their bytes are read, which keeps the stream in
        // step.
        if ((flag & 0x1F) < 9) rows[r].cells[flag & 0x1F] = c;
      }
    }
  }
  int speed = u8(0x31);
  w.speed = speed;
  std::map<int, int> orderStart;  // order index -> tick of its first row 0
  int order = 0, row = 0, tick = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    while (order < ordNum && orders[order] == 254) ++order;
    if (order >= ordNum || orders[order] == 255) {
      w.loopTick = 0;
      break;
    }
    if (row == 0) {
      // Keyed by order index, not pattern, so a pattern listed twice is not mistaken for a loop.
      // Jumps and breaks land on row 0, so testing there is enough.
      if (orderStart.count(order)) {
        w.loopTick = orderStart[order];
        break;
      }
      orderStart[order] = tick;
    }
    if (orders[order] >= patNum) break;
    // A copy, so a pattern played again under another order gets its own ticks.
    PlayedRow pr = pats[orders[order]][row];
    int next = -1;
    bool brk = false;
    for (const Cell& c : pr.cells) {
      // Commands 1, 2 and 3 are S3M's A (speed), B (jump to order) and C (break). A new speed
      // already counts for its own row, and a jump wins over a break.
      if (c.command == 1 && c.info) speed = c.info;
      if (c.command == 2) next = c.info;
      if (c.command == 3) brk = true;
    }
    pr.tick = tick;
    pr.ticks = speed;
    pr.order = order;
    pr.row = row;
    w.rows.push_back(pr);
    tick += speed;
    if (next >= 0) {
      order = next;
      row = 0;
    } else if (brk || row == 63) {
      ++order;
      row = 0;
    } else {
      ++row;
    }
  }
  w.totalTicks = tick;
  return w;
}

}  // namespace mkdata
