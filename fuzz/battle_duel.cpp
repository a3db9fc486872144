// Any bytes as a field, start values and two code files: the battle must neither crash nor
// read outside its state, whatever the opcodes, operands and cell codes say.
// Layout: side, atoms, three start values of each tank, a byte of duels and seed,
// side x side cells, the record count of program A, A's records, B's records. The seed corpus
// holds the demo battles and real programs in that layout.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/arena.h"

namespace {
// Turns enough for programs to move, meet and fire, few enough for 10 000 inputs a second.
constexpr int kTurnCap = 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  ArenaField field;
  field.side = data[0] % kFieldMaxSide + 1;
  ArenaOptions options;
  options.atoms = data[1];
  // Start values around the field's edges, including open (-1) and refused ones.
  for (int i = 0; i < 3; ++i) {
    options.start1[i] = static_cast<int16_t>(static_cast<int8_t>(data[2 + i]));
    options.start2[i] = static_cast<int16_t>(static_cast<int8_t>(data[5 + i]));
  }
  options.duels = (data[8] & 7) == 7 ? 2 : 1;  // the series's second duel now and then
  options.seed = data[8] >> 1;
  options.maxTurns = kTurnCap;
  size_t at = 9;
  const size_t cells = static_cast<size_t>(field.side) * field.side;
  // Random bytes make fields with hardly a cell to start on, where placement draws its 10 000
  // tries and searches the field: the raw field one input in eight, otherwise every fifth cell
  // grass.
  const bool raw = (data[8] & 0xE0) == 0xE0;
  for (size_t k = 0; k < cells && at < size; ++k, ++at) {
    field.grid.cell[k % field.side][k / field.side] = raw || k % 5 ? data[at] : kCellGrass;
  }
  size_t countA = 0;
  if (at < size) countA = data[at++];
  ArenaProgram a{"A", {}}, b{"B", {}};
  for (size_t n = 0; n < countA && at + 3 <= size; ++n, at += 3) {
    a.code.push_back({data[at], data[at + 1], data[at + 2]});
  }
  for (; at + 3 <= size && b.code.size() < 250; at += 3) {
    b.code.push_back({data[at], data[at + 1], data[at + 2]});
  }
  // Without the trace: its writer reads no outside bytes, and would cost most of the time.
  const ArenaSeries series = RunArenaSeries(field, a, b, options, nullptr);
  if (series.duels.size() != size_t(options.duels)) __builtin_trap();
  for (const ArenaDuel& d : series.duels) {
    if (d.turns < 0 || d.turns > kTurnCap) __builtin_trap();
  }
  return 0;
}
