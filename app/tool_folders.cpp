#include "app/tool_folders.h"

#include <filesystem>
#include <fstream>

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
  std::ifstream in(file, std::ios::binary);
  sheet.resize(64000);
  palette.resize(768);
  in.seekg(SlotPosition(kSpriteSlot));
  in.read(reinterpret_cast<char*>(sheet.data()), 64000);
  in.seekg(SlotPalettePosition(kBattleCellSlot));
  in.read(reinterpret_cast<char*>(palette.data()), 768);
  return static_cast<bool>(in);
}
