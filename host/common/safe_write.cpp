// Files the hosts write for the user, replaced whole or not at all.
#include "host/common/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "pc/dos_files.h"

namespace host {

bool SafeFile::Open(const std::string& path) {
  Abandon();
  struct stat st {};
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  // Held until the rename, as the game's own saves hold theirs: a game starting in the same
  // folder takes an unlocked temporary for a stale one and removes it.
  const int fd = pc::MakeLockedTemporary(path, exists ? (st.st_mode & 07777) : pc::NewFileMode(),
                                         temporary_);
  if (fd < 0) return false;
  path_ = path;
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  return true;
}

bool SafeFile::Commit() {
  if (!file_) return false;
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  if (ok && ::rename(temporary_.c_str(), path_.c_str()) == 0) {
    temporary_.clear();
    return true;
  }
  Abandon();
  return false;
}

void SafeFile::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool ReplaceFile(const std::string& path, const std::function<bool(FILE*)>& write) {
  SafeFile file;
  if (!file.Open(path)) return false;
  if (!write(file.File())) return false;
  return file.Commit();
}

namespace {

// The length of the UTF-8 sequence at `s` of a printable character (U+00A0 and above, no
// surrogate, no overlong form), or 0.
size_t PrintableUtf8Length(std::string_view s) {
  const auto c0 = static_cast<unsigned char>(s[0]);
  size_t n = c0 >= 0xF0 && c0 <= 0xF4 ? 4 : c0 >= 0xE0 ? 3 : c0 >= 0xC2 && c0 < 0xE0 ? 2 : 0;
  if (n == 0 || s.size() < n) return 0;
  uint32_t cp = c0 & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  const uint32_t least[5] = {0, 0, 0xA0, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += text[i++];
      continue;
    }
    if (const size_t n = c >= 0x80 ? PrintableUtf8Length(text.substr(i)) : 0) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
    ++i;
  }
  return out;
}

}  // namespace host
