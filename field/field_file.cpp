/*
 * Converts square battlefield grids to and from row-by-row byte files and moves them through the
 * emulated machine's DOS calls. The length is the file's only record of its side, so reading first
 * turns length into side, and both the reader and the decoder refuse sides outside
 * 1..kFieldMaxSide. A field name that yields no file name makes a read return false but ends the
 * program on a write. Reading also sets the shared config.fieldLastIndex, so the configured size
 * follows the last field read.
 */
#include "field/field_file.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/fatal_exit.h"
#include "pc/machine.h"
#include "settings/config.h"

int FieldSideForLength(uint64_t length) {
  // The floating-point root may be slightly off for large lengths; the two loops settle n as the
  // exact whole root before rounding.
  uint64_t n = uint64_t(std::sqrt(double(length)));
  while (n * n > length) --n;
  while ((n + 1) * (n + 1) <= length) ++n;
  // Nearest whole root: a tie cannot happen, since (n + 1/2)² is never a whole number.
  if (length > n * n + n) ++n;
  return int(std::min<uint64_t>(n, INT_MAX));
}

int DecodeFieldFile(std::span<const uint8_t> bytes, FieldGrid& grid) {
  int side = FieldSideForLength(bytes.size());
  // The range test comes first because side can reach INT_MAX, where side * side would overflow.
  // With 110 bytes the side is 10 and the last 10 bytes are ignored; 111 bytes round up to 11,
  // need 121 and are refused.
  if (side < 1 || side > kFieldMaxSide || bytes.size() < size_t(side * side)) return -1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) grid.cell[x][y] = bytes[size_t(y * side + x)];
  }
  return side;
}

std::vector<uint8_t> EncodeFieldFile(const FieldGrid& grid, int side) {
  side = std::clamp(side, 0, kFieldMaxSide);
  std::vector<uint8_t> bytes(size_t(side * side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) bytes[size_t(y * side + x)] = grid.cell[x][y];
  }
  return bytes;
}

std::string FieldFileName(std::string_view fieldName) {
  // The cut precedes the character check, so "LONGNAME_1" passes as "LONGNAME".
  fieldName = fieldName.substr(0, 8);
  if (fieldName.empty()) return {};
  for (char c : fieldName) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return {};  // never the name of a user file
  }
  return std::string(fieldName) + ".fld";
}

bool ReadFieldFile(std::string_view fieldName, FieldGrid& grid) {
  std::string file = FieldFileName(fieldName);
  pc::Machine& m = pc::TheMachine();
  uint16_t handle;
  if (file.empty() || m.DosOpen(file, pc::OpenMode::kRead, handle) != pc::kDosOk) return false;
  uint32_t length = 0, position = 0;
  if (m.DosSeek(handle, 0, pc::SeekOrigin::kEnd, length) != pc::kDosOk ||
      m.DosSeek(handle, 0, pc::SeekOrigin::kStart, position) != pc::kDosOk) {
    FatalExit(6, file + ": cannot be read");
  }
  // An empty file reads nothing and fails; one too large for the grid is refused the same
  // way rather than read past the grid's end.
  int side = FieldSideForLength(length);
  if (side < 1 || side > kFieldMaxSide) {
    FatalExit(6, file + ": " + std::to_string(length) + " bytes, the size of no field (1 to " +
                     std::to_string(kFieldMaxSide * kFieldMaxSide) + " bytes, a square)");
  }
  // The range check above keeps this within 0..49, so the cast loses nothing.
  config.fieldLastIndex = uint8_t(side - 1);
  uint8_t bytes[kFieldMaxSide * kFieldMaxSide];
  const uint32_t want = uint32_t(side * side);
  uint32_t done = 0;
  if (m.DosRead(handle, bytes, want, done) != pc::kDosOk) FatalExit(6, file + ": cannot be read");
  if (done != want) {
    FatalExit(6, file + ": " + std::to_string(length) +
                     " bytes, the size of no field (too short for " + std::to_string(side) + " x " +
                     std::to_string(side) + ")");
  }
  if (m.DosClose(handle) != pc::kDosOk) FatalExit(6, file + ": cannot be read");
  DecodeFieldFile(std::span<const uint8_t>(bytes, want), grid);
  return true;
}

void WriteFieldFile(std::string_view fieldName, const FieldGrid& grid, int side) {
  std::string file = FieldFileName(fieldName);
  std::vector<uint8_t> bytes = EncodeFieldFile(grid, side);
  pc::Machine& m = pc::TheMachine();
  uint16_t handle;
  // DosCreate comes last so that an unusable name or an empty grid ends the program before any
  // file is created.
  if (file.empty() || bytes.empty() || m.DosCreate(file, handle) != pc::kDosOk) {
    FatalExit(6, file + ": cannot be saved in the current folder");
  }
  uint32_t done = 0;
  // Left unclosed on a failed write: the machine puts a created file in place only on close.
  if (m.DosWrite(handle, bytes.data(), uint32_t(bytes.size()), done) != pc::kDosOk ||
      done != bytes.size()) {
    FatalExit(6, file + ": cannot be saved (is the disk full?)");
  }
  if (m.DosClose(handle) != pc::kDosOk)
    FatalExit(6, file + ": cannot be saved (is the disk full?)");
}
