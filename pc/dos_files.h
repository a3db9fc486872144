// DOS file services over one host folder (the DOS current directory): handles, 8.3 names
// looked up case-insensitively, directory searches, and saves that go to a temporary file
// renamed into place on close, so that a failed or interrupted save never destroys the
// previous file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace pc {

// A name in capitals, as DOS keeps and reports it (ASCII letters only).
std::string UpperName(std::string_view name);

// The entry of a host folder that a DOS name means: the name itself, else the first in sorted
// order of the entries that differ from it only in letter case (a host folder may hold both
// demo.cod and DEMO.cod). The game and the command-line tools both resolve names this way, so
// they always pick the same file. Returns false when the folder cannot be read; `found` is
// empty when nothing matches.
bool FindCaseless(const std::string& folder, std::string_view name, std::string& found);

// Opens a host file for reading only when it is a regular file (never a FIFO, a device or a
// folder, which could block or never end). Returns the descriptor, or -1 with errno set.
int OpenRegularFile(const std::string& path);

// A file that replaces `finalPath` whole is first written to a temporary beside it
// (".NAME.XXXXXX"), locked until the rename so that no other start or save takes it for a
// stale one, with `mode` as its rights. Returns the descriptor, or -1 with errno set.
int MakeLockedTemporary(const std::string& finalPath, unsigned mode, std::string& tempPath);

// The rights a new file gets here: 0666 less the umask.
unsigned NewFileMode();

// Removes the temporaries that saves of ours left in `folder` when they were killed before
// their rename (".NAME.EXT.XXXXXX"); one that a running save still holds is left alone.
// With `finalName` only that file's temporaries.
void RemoveStaleTemporaries(const std::string& folder, std::string_view finalName = {});

class DosFiles {
 public:
  static constexpr uint16_t kFirstHandle = 5;  // 0..4 are DOS's standard devices
  static constexpr int kMaxOpen = 15;          // FILES=20 less the five standard ones

  // Clears the folder of stale temporaries left by killed saves.
  explicit DosFiles(std::string directory, std::vector<std::string> readOnlyDirs = {});
  ~DosFiles();  // unfinished saves are thrown away
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  int Open(std::string_view name, OpenMode mode, uint16_t& handle);
  int Create(std::string_view name, uint16_t& handle);
  int Read(uint16_t handle, void* buffer, uint32_t count, uint32_t& done);
  int Write(uint16_t handle, const void* buffer, uint32_t count, uint32_t& done);
  int Seek(uint16_t handle, int32_t offset, SeekOrigin origin, uint32_t& position);
  int Close(uint16_t handle);
  int Delete(std::string_view name);
  int FindFirst(std::string_view pattern, FindResult& result);
  int FindNext(FindResult& result);
  // The program ended: handles still open are dropped, and their saves with them.
  void DiscardAll();

  // For tests: every write after `bytes` more bytes fails as a full disk would.
  void FailWritesAfter(int64_t bytes) { writeBudget_ = bytes; }

  // An 8.3 name a directory search reports (any case): 1..8 name characters, an optional
  // dot and 1..3 extension characters, from the set DOS allows.
  static bool Valid83(std::string_view name);
  // DOS wildcard matching of an 8.3 name against a pattern ("*.COD", "DEMO?.FLD").
  static bool Matches(std::string_view pattern, std::string_view name);

 private:
  struct File {
    int fd = -1;
    bool readable = false, writable = false;
    bool failed = false;    // a write failed: the save is not committed
    std::string finalPath;  // where the file lives (or will)
    std::string tempPath;   // the copy being written, empty for read-only handles
  };

  // Checks a plain name and finds the existing file it means (case-insensitively);
  // `path` is that file, or where a new one would go. Returns a DOS error or 0.
  int Resolve(std::string_view name, std::string& path, bool& exists) const;
  int ResolveIn(const std::string& directory, std::string_view name, std::string& path,
                bool& exists) const;
  int NewHandle(File file, uint16_t& handle);
  File* Get(uint16_t handle);
  int OpenTemp(const std::string& finalPath, bool copyExisting, File& file);
  bool FillResult(const std::string& name, FindResult& result) const;

  std::string directory_;
  std::vector<std::string> readOnlyDirs_;
  std::vector<std::optional<File>> files_;
  int64_t writeBudget_ = -1;
};

}  // namespace pc
