// Generated battlefields.
#include "app/field_maker.h"

#include <random>
#include <vector>

#include "rules/setup.h"

namespace {

// Builds a random square field from a recipe and keeps it if it passes three tests: room to fight,
// at least two start cells, and start ground in one connected piece. Each attempt lays ground
// patches, draws obstacles on them and copies paired cells for symmetry. The attempts share one
// generator, so a recipe gives the same field again. When too many attempts fail, MakeField calls
// itself with a lower density.
bool Blocking(CellCode c) {
  return c >= kCellOnGrass && c <= kCellInWater + 3 && (c - kCellOnGrass) % 4 != kObstacleBranch;
}

// The cell that (x, y) is paired with, or (x, y) itself.
void Partner(FieldSymmetry s, int side, int x, int y, int& px, int& py) {
  // Without symmetry a cell is its own partner, as is the middle column of a mirrored field with
  // an odd side. With side 5, x = 1 pairs with x = 3.
  px = x;
  py = y;
  if (s == FieldSymmetry::kMirror) px = side - 1 - x;
  if (s == FieldSymmetry::kRotate) {
    px = side - 1 - x;
    py = side - 1 - y;
  }
}

}  // namespace

bool HasRoomToFight(const ArenaField& f) {
  int blocking = 0;
  for (int x = 0; x < f.side; ++x) {
    for (int y = 0; y < f.side; ++y) blocking += Blocking(f.grid.cell[x][y]);
  }
  // Multiplying before dividing keeps the integer arithmetic exact until the last step, which
  // rounds down: side 5 allows 25 * 90 / 100 = 22 blocking cells.
  return blocking <= f.side * f.side * 90 / 100;
}

int StartCells(const ArenaField& f) {
  int n = 0;
  for (int x = 0; x < f.side; ++x) {
    for (int y = 0; y < f.side; ++y) n += IsStartGround(f.grid.cell[x][y]);
  }
  return n;
}

// Flood fill from the first start cell found, then a comparison of the count with StartCells. A
// field with no start cells gives 0 == 0 and passes, so MakeField tests the number of cells
// separately.
bool StartGroundConnected(const ArenaField& f) {
  std::vector<char> seen(f.side * f.side, 0);
  std::vector<std::pair<int, int>> work;
  for (int x = 0; x < f.side && work.empty(); ++x) {
    for (int y = 0; y < f.side && work.empty(); ++y) {
      if (IsStartGround(f.grid.cell[x][y])) work.push_back({x, y});
    }
  }
  int reached = 0;
  while (!work.empty()) {
    auto [x, y] = work.back();
    work.pop_back();
    // A cell can be pushed by several neighbours before it is taken, so it is tested here, when
    // popped, and counted once.
    if (seen[y * f.side + x] || !IsStartGround(f.grid.cell[x][y])) continue;
    seen[y * f.side + x] = 1;
    ++reached;
    static constexpr int kD[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : kD) {
      // Adding the side first keeps the remainder from going negative: with side 20, x = 0 and a
      // step of -1 give 19.
      work.push_back({(x + d[0] + f.side) % f.side, (y + d[1] + f.side) % f.side});
    }
  }
  return reached == StartCells(f);
}

ArenaField MakeField(const FieldRecipe& r) {
  std::mt19937 random(r.seed);
  ArenaField f;
  f.side = r.side;
  for (int attempt = 0;; ++attempt) {
    // Grounds: grass, with a few round patches of sand, gravel and water.
    static constexpr CellCode kGrounds[3] = {kCellSand, kCellGravel, kCellWater};
    static constexpr CellCode kBases[4] = {kCellOnGrass, kCellOnSand, kCellOnGravel, kCellInWater};
    std::vector<int> ground(r.side * r.side, 0);  // 0 grass, 1 sand, 2 gravel, 3 water
    // Side 20 gives 1 + 400 / 60 = 7 patches, with radii from 1 to 3. Where patches overlap, the
    // later one wins.
    const int patches = 1 + r.side * r.side / 60;
    for (int p = 0; p < patches; ++p) {
      const int cx = random() % r.side, cy = random() % r.side;
      const int radius = 1 + random() % std::max(1, r.side / 6);
      const int kind = 1 + random() % 3;
      for (int x = 0; x < r.side; ++x) {
        for (int y = 0; y < r.side; ++y) {
          // The shorter way around the torus: with side 20, columns 1 and 19 are 2 apart, not 18.
          const int dx = std::min(std::abs(x - cx), r.side - std::abs(x - cx));
          const int dy = std::min(std::abs(y - cy), r.side - std::abs(y - cy));
          if (dx * dx + dy * dy <= radius * radius) ground[y * r.side + x] = kind;
        }
      }
    }
    std::uniform_real_distribution<double> unit(0, 1);
    for (int x = 0; x < r.side; ++x) {
      for (int y = 0; y < r.side; ++y) {
        int px, py;
        Partner(r.symmetry, r.side, x, y, px, py);
        // Of two paired cells, the one with the lower row-by-row index is drawn and the other
        // copies it. This loop goes column by column, so in a half turn the source may not be
        // drawn yet; the second pass copies it again.
        if (py * r.side + px < y * r.side + x) {
          f.grid.cell[x][y] = f.grid.cell[px][py];
          continue;
        }
        const int g = ground[y * r.side + x];
        CellCode c = g == 0 ? CellCode{kCellGrass} : kGrounds[g - 1];
        if (unit(random) < r.density) c = static_cast<CellCode>(kBases[g] + random() % 4);
        f.grid.cell[x][y] = c;
      }
    }
    // Fix the paired cells that were drawn after their partners.
    for (int x = 0; x < r.side; ++x) {
      for (int y = 0; y < r.side; ++y) {
        int px, py;
        Partner(r.symmetry, r.side, x, y, px, py);
        if (py * r.side + px < y * r.side + x) f.grid.cell[x][y] = f.grid.cell[px][py];
      }
    }
    const bool good = HasRoomToFight(f) && StartCells(f) >= 2 && StartGroundConnected(f);
    if (good) return f;
    // A field this dense rarely connects: thin it out a little each time.
    if (attempt > 20) {
      // The new seed comes from the running generator, so the result still depends on the recipe
      // alone. A density of 0.9 drops to 0.72, then to 0.576 if that fails as well.
      FieldRecipe thinner = r;
      thinner.density = r.density * 0.8;
      thinner.seed = static_cast<uint32_t>(random());
      return MakeField(thinner);
    }
  }
}
