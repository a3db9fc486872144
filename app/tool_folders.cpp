/*
 * Looks for the data file in the current directory first, then in a process-wide list of folders,
 * and reads the battle's pictures out of it. The list has to be filled before a lookup for its
 * folders to count.
 */
#include "app/tool_folders.h"

#include <filesystem>

#include "app/user_files.h"
#include "base/data_file.h"
#include "pc/dos_files.h"

std::vector<std::string>& ToolDataFolders() {
  static std::vector<std::string> folders;
  return folders;
}

std::string FindToolDataFile() {
  std::string found;
  if (pc::FindCaseless(".", "KORVANTA.DAT", found) && !found.empty()) return found;
  for (const std::string& folder : ToolDataFolders()) {
    const std::filesystem::path file = std::filesystem::path(folder) / "korvanta.dat";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file.string();
  }
  return {};
}

bool ReadBattleTiles(std::vector<uint8_t>& sheet, std::vector<uint8_t>& palette) {
  const std::string file = FindToolDataFile();
  if (file.empty()) return false;
  // Only a regular file: a FIFO or a device in its place could block or never end.
  auto s = ReadHostRange(file, SlotPosition(kSpriteSlot), 64000);
  auto c = ReadHostRange(file, SlotPalettePosition(kBattleCellSlot), 768);
  // Both ranges must have full length before either is handed over, so a failure leaves the
  // caller's vectors untouched.
  if (!s || !c || s->size() != 64000 || c->size() != 768) return false;
  sheet = std::move(*s);
  palette = std::move(*c);
  return true;
}
