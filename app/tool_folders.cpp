#include "app/tool_folders.h"

#include <filesystem>
#include <fstream>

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
    std::ifstream in(p, std::ios::binary);
    if (!in) continue;
    sheet.resize(64000);
    palette.resize(768);
    in.seekg(SlotPosition(kSpriteSlot));
    in.read(reinterpret_cast<char*>(sheet.data()), 64000);
    in.seekg(SlotPalettePosition(kBattleCellSlot));
    in.read(reinterpret_cast<char*>(palette.data()), 768);
    if (in) return true;
  }
  return false;
}
