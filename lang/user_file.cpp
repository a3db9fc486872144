/*
 * Checks and builds the names of the user's files, then reads and writes those files through the
 * machine's DOS calls. A name that cannot be used becomes an empty string, which reading treats as
 * an absent file and writing as a fatal error. Reading goes from open through chunks to close, and
 * writing puts out the whole buffer in one call.
 */
#include "lang/user_file.h"

#include <algorithm>

#include "base/fatal_exit.h"
#include "pc/machine.h"

bool IsNameCharacter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
uint8_t CapitalLetter(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

bool IsProgramName(std::string_view name) {
  if (name.empty() || name.size() > size_t(kMaxNameLength)) return false;
  for (char c : name) {
    if (!IsNameCharacter(uint8_t(c))) return false;
  }
  return true;
}

// Unfit characters are dropped before the length is counted, so "my-prog 12x" gives "MYPROG12".
std::string NameCharacters(std::string_view text) {
  std::string name;
  for (char c : text) {
    const uint8_t up = CapitalLetter(uint8_t(c));
    if (IsNameCharacter(up) && name.size() < size_t(kMaxNameLength)) name += char(up);
  }
  return name;
}

std::string UserFileName(std::string_view name, std::string_view extension) {
  // The cut comes before the check, so a bad character in ninth place does no harm: "PROGRAM1-"
  // gives "PROGRAM1" plus the extension. Small letters are kept as they are.
  name = name.substr(0, 8);
  if (name.empty()) return {};
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return {};
  }
  std::string file(name);
  file += extension;
  return file;
}

bool OpenUserFile(std::string_view fileName, uint16_t& handle) {
  if (fileName.empty()) return false;
  return pc::TheMachine().DosOpen(fileName, pc::OpenMode::kRead, handle) == pc::kDosOk;
}

size_t ReadUserChunk(uint16_t handle, uint8_t* buffer, size_t count) {
  uint32_t done = 0;
  if (pc::TheMachine().DosRead(handle, buffer, uint32_t(count), done) != pc::kDosOk) {
    FatalExit(6, "a program file cannot be read");
  }
  return done;
}

void CloseUserFile(uint16_t handle) {
  if (pc::TheMachine().DosClose(handle) != pc::kDosOk)
    FatalExit(6, "a program file cannot be read");
}

bool ReadUserFile(std::string_view fileName, std::vector<uint8_t>& bytes, size_t limit) {
  bytes.clear();
  return ReadUserFileChunks(fileName, [&](std::span<const uint8_t> chunk) {
    // The buffer never grows past the limit, so the subtraction cannot wrap. With a limit of 5000
    // and full chunks of 4096, the first is taken whole, the second gives 904 bytes, and the false
    // below ends the reading.
    size_t take = std::min(chunk.size(), limit - bytes.size());
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + take);
    return bytes.size() < limit;
  });
}

void WriteUserFile(std::string_view fileName, std::span<const uint8_t> bytes) {
  pc::Machine& m = pc::TheMachine();
  uint16_t handle;
  if (fileName.empty() || m.DosCreate(fileName, handle) != pc::kDosOk) {
    FatalExit(6, std::string(fileName) + ": cannot be saved in the current folder");
  }
  uint32_t done = 0;
  // An empty buffer skips the write and leaves a new file of no bytes. A write that reports
  // success but a smaller count is a failure too.
  if (!bytes.empty() &&
      (m.DosWrite(handle, bytes.data(), uint32_t(bytes.size()), done) != pc::kDosOk ||
       done != bytes.size())) {
    // Left unclosed: the machine only puts a created file in place when it is closed, so
    // the previous file survives a failed write.
    FatalExit(6, std::string(fileName) + ": cannot be saved (is the disk full?)");
  }
  // The close can fail although the write went well, and the new file is in place only once it
  // succeeds, so its result counts as part of the save.
  if (m.DosClose(handle) != pc::kDosOk) {
    FatalExit(6, std::string(fileName) + ": cannot be saved (is the disk full?)");
  }
}
