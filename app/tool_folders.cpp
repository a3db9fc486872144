#include "app/tool_folders.h"

#include <filesystem>

#include "app/user_files.h"
#include "base/data_file.h"

namespace fs = std::filesystem;

std::vector<std::string>& ToolDataFolders() {
  static std::vector<std::string> folders;
  return folders;
}

bool ReadBattleTiles(std::vector<uint8_t>& sheet, std::vector<uint8_t>& palette) {
  std::vector<fs::path> places{"korvanta.dat"};
  for (const std::string& f : ToolDataFolders()) places.push_back(fs::path(f) / "korvanta.dat");
  for (const fs::path& p : places) {
    // Only a regular file: a FIFO or a device in its place could block or never end.
    auto s = ReadHostRange(p, SlotPosition(kSpriteSlot), 64000);
    auto c = ReadHostRange(p, SlotPalettePosition(kBattleCellSlot), 768);
    if (!s || !c || s->size() != 64000 || c->size() != 768) continue;
    sheet = std::move(*s);
    palette = std::move(*c);
    return true;
  }
  return false;
}
