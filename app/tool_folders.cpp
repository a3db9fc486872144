/*
 * Holds one process-wide list of folders, empty until a caller fills it.
 */
#include "app/tool_folders.h"

std::vector<std::string>& ToolDataFolders() {
  static std::vector<std::string> folders;
  return folders;
}
