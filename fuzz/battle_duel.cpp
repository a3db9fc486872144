// Any bytes as a field, start values and two code files: the battle must neither crash nor
// read outside its state, whatever the opcodes, operands and cell codes say.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/arena.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  ArenaField field;
  field.side = data[0] % kFieldMaxSide + 1;
  ArenaOptions options;
  options.atoms = data[1];
  // Start values around the field's edges, including open (-1) and refused ones.
  for (int i = 0; i < 3; ++i) {
    options.start1[i] = static_cast<int16_t>(static_cast<int8_t>(data[2 + i]));
    options.start2[i] = static_cast<int16_t>(static_cast<int8_t>(data[5 + i]));
  }
  options.duels = 1 + data[8] % 2;
  options.seed = data[8];
  options.maxTurns = 120;
  size_t at = 9;
  const size_t cells = static_cast<size_t>(field.side) * field.side;
  for (size_t k = 0; k < cells && at < size; ++k, ++at) {
    field.grid.cell[k % field.side][k / field.side] = data[at];
  }
  const size_t rest = size - at;
  const size_t split = at + (rest / 2) / 3 * 3;
  ArenaProgram a{"A", {}}, b{"B", {}};
  for (size_t p = at; p + 3 <= split; p += 3) a.code.push_back({data[p], data[p + 1], data[p + 2]});
  for (size_t p = split; p + 3 <= size; p += 3)
    b.code.push_back({data[p], data[p + 1], data[p + 2]});
  size_t written = 0;
  const TraceSink sink = [&](std::string_view line) { written += line.size(); };
  RunArenaSeries(field, a, b, options, &sink);
  return written > 0 ? 0 : 1;
}
