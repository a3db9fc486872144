// Arbitrary bytes through the field-file reader; a field that reads writes back the same.
#include "field/field_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FieldGrid grid;
  std::memset(&grid, 0, sizeof grid);
  int side = DecodeFieldFile(std::span(data, size), grid);
  if (side < 0) return 0;
  if (side < 1 || side > kFieldMaxSide || size < size_t(side * side)) __builtin_trap();
  std::vector<uint8_t> back = EncodeFieldFile(grid, side);
  if (back.size() != size_t(side * side) || std::memcmp(back.data(), data, back.size()) != 0) {
    __builtin_trap();
  }
  return 0;
}
