/*
 * Gives a program DOS file calls on top of a host folder: names are matched without regard to case
 * and results come back as DOS error codes. Opening a file to write, or creating one, works on a
 * locked temporary beside the final file. Close renames it over the final name, so until then the
 * old content stays whole, and a failed write or DiscardAll just drops the temporary. Handles are
 * slot numbers in files_ plus kFirstHandle. A search takes its list of names once in FindFirst and
 * hands them out through FindNext.
 */
#include "pc/dos_files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace pc {

namespace {

int ErrnoToDos(int e) {
  switch (e) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    // Whatever has no closer DOS code is reported as access denied, including the EACCES that
    // OpenRegularFile sets itself.
    default:
      return kDosAccessDenied;
  }
}

bool Valid83Char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the terminating zero of the list, so a zero character has to be ruled out
  // separately.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// An 8.3 name or pattern as the 11 characters of a directory entry (blank padded, '*'
// expanded to '?').
std::string Expand83(std::string_view s) {
  std::string out(11, ' ');
  size_t dot = s.find('.');
  std::string_view base = s.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  auto fill = [&out](std::string_view part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) out[at + j] = '?';
        return;
      }
      char c = part[i];
      out[at + i] = UpperChar(c);
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

// Keeps each name inside its folder: separators, drive colons and a double dot anywhere are
// refused, since the name is later joined to a host path.
bool PlainName(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  }
  return true;
}

// A write may take only part of the bytes or be interrupted by a signal, so it goes on until all
// are out. On false, part of the data may already be in the file.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Our temporaries: "." + a DOS name + "." + the six characters mkstemp fills in.
bool IsOurTemporary(std::string_view entry, std::string_view finalName) {
  // The shortest such name has 9 characters, as in ".A.XXXXXX": the second dot stands 7 from the
  // end and the DOS name lies between the two dots. With an empty finalName, any valid 8.3 name
  // between them will do.
  if (entry.size() < 9 || entry[0] != '.' || entry[entry.size() - 7] != '.') return false;
  const std::string_view final = entry.substr(1, entry.size() - 8);
  if (!finalName.empty()) return final == finalName;
  return DosFiles::Valid83(final);
}

}  // namespace

// The type is checked on the open descriptor rather than on the path, so it is the opened file
// itself that was checked. Returns -1 with errno set on failure; otherwise the caller owns the
// descriptor.
int OpenRegularFile(const std::string& path) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after the close, which could change errno; OpenTemp and Open turn it into a DOS code.
    errno = EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// "dir/A.PRG" gets a temporary such as "dir/.A.PRG.XXXXXX". It lies in the same folder because a
// rename cannot cross file systems. The lock lasts while the descriptor is open and keeps
// RemoveStaleTemporaries away. tempPath is set only on success.
int MakeLockedTemporary(const std::string& finalPath, unsigned mode, std::string& tempPath) {
  const size_t slash = finalPath.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::string name = finalPath.substr(0, base) + "." + finalPath.substr(base) + ".XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  ::flock(fd, LOCK_EX | LOCK_NB);
  ::fchmod(fd, static_cast<mode_t>(mode));  // mkstemp makes 0600
  tempPath = std::move(name);
  return fd;
}

// The umask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
unsigned NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void RemoveStaleTemporaries(const std::string& folder, std::string_view finalName) {
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? "." : folder, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string entry = it->path().filename().string();
    if (!IsOurTemporary(entry, finalName)) continue;
    // A save in progress holds a lock on its temporary.
    int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // The lock is refused while another open descriptor holds it. The system drops a lock when its
    // process ends, so a temporary that can be locked here has no writer left.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(it->path().c_str());
    }
    ::close(fd);
  }
}

std::string UpperName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = UpperChar(c);
  return out;
}

// An exact match wins and ends the search. Otherwise the lowest name in byte order is taken, so
// the answer does not hang on the folder's order: for "GAME.PRG", "Game.prg" is chosen over
// "game.prg". No match still returns true, with found empty; false means the folder cannot be
// read.
bool FindCaseless(const std::string& folder, std::string_view name, std::string& found) {
  const std::string wanted(name);
  found.clear();
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string entry = it->path().filename().string();
    if (entry == wanted) {
      found = std::move(entry);
      break;
    }
    if (strcasecmp(entry.c_str(), wanted.c_str()) == 0 && (found.empty() || entry < found)) {
      found = std::move(entry);
    }
  }
  return true;
}

DosFiles::DosFiles(std::string directory, std::vector<std::string> readOnlyDirs)
    : directory_(std::move(directory)), readOnlyDirs_(std::move(readOnlyDirs)) {
  if (directory_.empty()) directory_ = ".";
  files_.resize(kMaxOpen);
  RemoveStaleTemporaries(directory_);
}

DosFiles::~DosFiles() { DiscardAll(); }

// Closes without renaming, so files being written keep their old content and newly created ones
// never appear.
void DosFiles::DiscardAll() {
  for (auto& slot : files_) {
    if (!slot) continue;
    ::close(slot->fd);
    if (!slot->tempPath.empty()) ::unlink(slot->tempPath.c_str());
    slot.reset();
  }
}

// The first dot splits the name and a second one fails the character check. "A." is refused for
// its empty extension, and a name starting with a dot for its empty base.
bool DosFiles::Valid83(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (!std::all_of(base.begin(), base.end(), Valid83Char)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 3) return false;
  return std::all_of(ext.begin(), ext.end(), Valid83Char);
}

// Both sides are expanded to 11 places, so unused places compare as blanks: "A?" matches "A" and
// "AB" but not "ABC".
bool DosFiles::Matches(std::string_view pattern, std::string_view name) {
  std::string p = Expand83(pattern), n = Expand83(name);
  for (size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

int DosFiles::Resolve(std::string_view name, std::string& path, bool& exists) const {
  return ResolveIn(directory_, name, path, exists);
}

int DosFiles::ResolveIn(const std::string& directory, std::string_view name, std::string& path,
                        bool& exists) const {
  exists = false;
  if (!PlainName(name)) return kDosPathNotFound;
  std::string found;
  if (!FindCaseless(directory, name, found)) return kDosPathNotFound;
  // A missing file is no error here: the path is then the one it would have with the name as
  // given, which Create needs. Callers that want an existing file test the flag.
  exists = !found.empty();
  path = (fs::path(directory) / (exists ? found : std::string(name))).string();
  return kDosOk;
}

// Takes over the file and uses the lowest free slot. When all are taken it closes the descriptor
// and deletes the temporary, so callers have nothing to clean up.
int DosFiles::NewHandle(File file, uint16_t& handle) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (!files_[i]) {
      files_[i] = std::move(file);
      handle = uint16_t(kFirstHandle + i);
      return kDosOk;
    }
  }
  ::close(file.fd);
  if (!file.tempPath.empty()) ::unlink(file.tempPath.c_str());
  return kDosTooManyFiles;
}

DosFiles::File* DosFiles::Get(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + files_.size()) return nullptr;
  auto& slot = files_[handle - kFirstHandle];
  return slot ? &*slot : nullptr;
}

// Fills in the file only on success; a failure leaves neither an open descriptor nor a temporary
// behind. The caller sets readable and writable.
int DosFiles::OpenTemp(const std::string& finalPath, bool copyExisting, File& file) {
  fs::path final(finalPath);
  RemoveStaleTemporaries(final.parent_path().string(), final.filename().string());
  // A file saved over keeps its rights.
  unsigned mode = NewFileMode();
  int src = -1;
  struct stat old {};
  if (copyExisting) {
    src = OpenRegularFile(finalPath);
    if (src < 0) return ErrnoToDos(errno);
    if (::fstat(src, &old) == 0) mode = old.st_mode & 07777;
  } else if (::stat(finalPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  }
  std::string temp;
  const int fd = MakeLockedTemporary(finalPath, mode, temp);
  if (fd < 0) {
    // Saved first, because closing the source could change errno.
    const int e = errno;
    if (src >= 0) ::close(src);
    return ErrnoToDos(e);
  }
  // The old content is copied whole, since the rename in Close replaces the entire file and not
  // just the parts written. The position then goes back to 0, where a newly opened file starts.
  if (src >= 0) {
    uint8_t chunk[65536];
    ssize_t n;
    bool ok = true;
    while ((n = ::read(src, chunk, sizeof chunk)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      if (!WriteAll(fd, chunk, size_t(n))) {
        ok = false;
        break;
      }
    }
    ::close(src);
    if (!ok) {
      ::close(fd);
      ::unlink(temp.c_str());
      return kDosAccessDenied;
    }
    ::lseek(fd, 0, SEEK_SET);
  }
  file.fd = fd;
  file.tempPath = temp;
  file.finalPath = finalPath;
  return kDosOk;
}

int DosFiles::Open(std::string_view name, OpenMode mode, uint16_t& handle) {
  std::string path;
  bool exists;
  if (int e = Resolve(name, path, exists)) return e;
  // The read-only folders serve reading alone; opening a missing file to write does not fall back
  // to them. Each ResolveIn call sets the flag anew, so after the loop it tells whether the last
  // folder tried had the file.
  if (!exists && mode == OpenMode::kRead) {
    for (const std::string& dir : readOnlyDirs_) {
      std::string fallback;
      if (ResolveIn(dir, name, fallback, exists) == kDosOk && exists) {
        path = fallback;
        break;
      }
    }
  }
  if (!exists) return kDosFileNotFound;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return kDosAccessDenied;
  File file;
  if (mode == OpenMode::kRead) {
    file.fd = OpenRegularFile(path);
    if (file.fd < 0) return ErrnoToDos(errno);
    file.finalPath = path;
    file.readable = true;
  } else {
    // Without this test a write-protected file could be replaced, because the rename in Close
    // needs rights on the folder, not on the file.
    if (::access(path.c_str(), W_OK) != 0) return kDosAccessDenied;
    if (int e = OpenTemp(path, true, file)) return e;
    file.readable = mode == OpenMode::kReadWrite;
    file.writable = true;
  }
  return NewHandle(std::move(file), handle);
}

// The temporary starts empty, and an existing file keeps its content until Close. What Create
// makes can be read back through the same handle.
int DosFiles::Create(std::string_view name, uint16_t& handle) {
  std::string path;
  bool exists;
  if (int e = Resolve(name, path, exists)) return e;
  std::error_code ec;
  if (exists && !fs::is_regular_file(path, ec)) return kDosAccessDenied;
  if (exists && ::access(path.c_str(), W_OK) != 0) return kDosAccessDenied;
  File file;
  if (int e = OpenTemp(path, false, file)) return e;
  file.readable = file.writable = true;
  return NewHandle(std::move(file), handle);
}

int DosFiles::Read(uint16_t handle, void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  File* f = Get(handle);
  if (!f) return kDosInvalidHandle;
  if (!f->readable) return kDosAccessDenied;
  auto* p = static_cast<uint8_t*>(buffer);
  // One read may give fewer bytes than asked for, so only a count of 0 is taken as the end. On a
  // fault, done still holds the bytes read before it.
  while (done < count) {
    ssize_t n = ::read(f->fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kDosReadFault;
    }
    if (n == 0) break;  // end of file: a short read, not an error
    done += uint32_t(n);
  }
  return kDosOk;
}

int DosFiles::Write(uint16_t handle, const void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  File* f = Get(handle);
  if (!f) return kDosInvalidHandle;
  if (!f->writable) return kDosAccessDenied;
  if (count == 0) {
    // DOS truncates (or extends) the file at the current position on a zero-length write.
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
      f->failed = true;
      return kDosWriteFault;
    }
    return kDosOk;
  }
  // A negative budget means no limit. With a budget of 100, a write of 150 puts out 100 bytes,
  // sets done to 100, leaves a budget of 0 and returns a write fault.
  uint32_t allowed = count;
  if (writeBudget_ >= 0 && writeBudget_ < int64_t(count)) allowed = uint32_t(writeBudget_);
  if (allowed > 0 && !WriteAll(f->fd, static_cast<const uint8_t*>(buffer), allowed)) {
    // The mark stays for the life of the handle: even if later writes succeed, Close will drop the
    // temporary instead of installing a file with a gap.
    f->failed = true;
    return kDosWriteFault;
  }
  if (writeBudget_ >= 0) writeBudget_ -= allowed;
  done = allowed;
  if (allowed < count) {
    f->failed = true;
    return kDosWriteFault;
  }
  return kDosOk;
}

int DosFiles::Seek(uint16_t handle, int32_t offset, SeekOrigin origin, uint32_t& position) {
  File* f = Get(handle);
  if (!f) return kDosInvalidHandle;
  int whence = origin == SeekOrigin::kStart     ? SEEK_SET
               : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                : SEEK_END;
  // From the start DOS takes the offset as unsigned.
  off_t off = origin == SeekOrigin::kStart ? off_t(uint32_t(offset)) : off_t(offset);
  // An offset of -1 means 4294967295 from the start, but the last byte when counted from the end.
  // A position before the start is refused by lseek and reported as access denied.
  off_t pos = ::lseek(f->fd, off, whence);
  if (pos < 0) return kDosAccessDenied;
  position = uint32_t(pos);
  return kDosOk;
}

int DosFiles::Close(uint16_t handle) {
  File* f = Get(handle);
  if (!f) return kDosInvalidHandle;
  // The slot is freed before the outcome is known, so the handle is gone even when Close returns a
  // fault, and a second Close finds an invalid handle.
  File file = std::move(*f);
  files_[handle - kFirstHandle].reset();
  if (file.tempPath.empty()) {
    ::close(file.fd);
    return kDosOk;
  }
  // The data is flushed to disk before the rename, so that the final name does not come to stand
  // for content not yet written.
  bool ok = !file.failed && ::fsync(file.fd) == 0;
  // The close stands first in the condition so that it runs even when the flush has failed.
  ok = ::close(file.fd) == 0 && ok;
  if (ok && ::rename(file.tempPath.c_str(), file.finalPath.c_str()) == 0) return kDosOk;
  ::unlink(file.tempPath.c_str());
  return kDosWriteFault;
}

int DosFiles::Delete(std::string_view name) {
  std::string path;
  bool exists;
  // Looks in the main folder only, so a file found just in a read-only folder is reported as not
  // found.
  if (int e = Resolve(name, path, exists)) return e;
  if (!exists) return kDosFileNotFound;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return kDosAccessDenied;
  if (::unlink(path.c_str()) != 0) return ErrnoToDos(errno);
  return kDosOk;
}

bool DosFiles::FillResult(const std::string& name, FindResult& result) const {
  std::string path;
  bool exists;
  // Resolved again because the listed name is in capitals, while the file on the host may be
  // spelled otherwise.
  if (Resolve(name, path, exists) != kDosOk || !exists) return false;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  uintmax_t size = fs::file_size(path, ec);
  if (ec) return false;
  result.name = name;
  // Sizes that do not fit in 32 bits are reported as 4294967295 instead of wrapping to a small
  // number.
  result.size = uint32_t(std::min<uintmax_t>(size, 0xFFFFFFFF));
  return true;
}

int DosFiles::FindFirst(std::string_view pattern, FindResult& result) {
  result = FindResult{};
  if (!PlainName(pattern)) return kDosPathNotFound;
  std::error_code ec;
  fs::directory_iterator it(directory_, ec);
  if (ec) return kDosPathNotFound;
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string entry = it->path().filename().string();
    // Host names that are not 8.3 stay hidden, and so do the temporaries, whose leading dot leaves
    // an empty base.
    if (!Valid83(entry) || !Matches(pattern, entry)) continue;
    std::error_code sec;
    if (!it->is_regular_file(sec)) continue;
    names.push_back(UpperName(entry));
  }
  std::sort(names.begin(), names.end());
  // Host files that differ only in case, such as "a.prg" and "A.PRG", have become the same name
  // and are listed once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // Kept in reverse, so that taking the next name is a pop from the back.
  result.pending.assign(names.rbegin(), names.rend());
  return FindNext(result);
}

// Size and existence are looked up as each name is handed out, so they are current; files created
// after FindFirst do not show up.
int DosFiles::FindNext(FindResult& result) {
  while (!result.pending.empty()) {
    std::string name = std::move(result.pending.back());
    result.pending.pop_back();
    if (FillResult(name, result)) return kDosOk;  // skips a file gone since the search began
  }
  return kDosNoMoreFiles;
}

}  // namespace pc
