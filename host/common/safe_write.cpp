// Files the hosts write for the user, replaced whole or not at all.
#include "host/common/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace host {

// Replaces a file by filling a temporary one in the same folder and renaming it over the target,
// and turns arbitrary bytes into printable text. The caller's callback writes to the open stream,
// and the rename follows only when callback, flush and close have all succeeded.
bool ReplaceFile(const std::string& path, const std::function<bool(FILE*)>& write) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link is refused even when it leads to a regular
  // file.
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmpl = dir + "." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  const std::string temp(name.data());
  mode_t mode = exists ? (st.st_mode & 07777) : 0;
  if (!exists) {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives a
    // new file mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  bool ok = write(f);
  if (std::fflush(f) != 0 || std::ferror(f)) ok = false;
  if (std::fclose(f) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

std::string EscapeForTerminal(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      // Byte 0x1B comes out as \x1b.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace host
