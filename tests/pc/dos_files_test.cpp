// DOS files over a host folder: lookup, searches, handles and safe saves.
#include "pc/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/machine.h"

namespace fs = std::filesystem;

namespace {

// Drives the DOS file calls and checks their outcome on the host side. Each fixture test gets its
// own host folder and a pc::Machine that uses it as its DOS directory: Put plants files behind the
// machine's back, the Dos calls act on them, and Get and Listing read the folder directly. A save
// becomes visible on the host only when its handle is closed, so many tests look both before and
// after DosClose. Where a test needs a second writer, a fresh start or injected faults, it builds
// another DosFiles over the same folder. The DosMisc tests use a plain Machine for memory,
// Ctrl-Break and clock.
class DosFilesTest : public ::testing::Test {
 protected:
  // Process id and test name together keep tests that run at the same time in separate folders,
  // and remove_all clears what an earlier run under the same id may have left. The machine comes
  // last because it takes the folder as it stands: files that a test Puts later were not there at
  // its start.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("korvanta-dos-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    pc::MachineSettings s;
    s.directory = dir_.string();
    machine_ = std::make_unique<pc::Machine>(s);
  }
  // The machine goes first, so that whatever it still holds open is released while the folder
  // exists.
  void TearDown() override {
    machine_.reset();
    fs::remove_all(dir_);
  }
  // Writes under exactly the case given and truncates a file of that name. The stream is a
  // temporary, so the file is flushed and closed on return.
  void Put(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  // A missing file gives an empty string, just as an empty file does; use Listing where existence
  // matters.
  std::string Get(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Directory order is unspecified, hence the sort. It goes by byte, so dot files come before
  // capitals and capitals before small letters. Hidden files and subfolders are included, which is
  // how leftover temporaries show up.
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Results stay in the order the machine reports them, so callers also check its sorting. Every
  // nonzero code ends the loop: a refused pattern looks the same as no match.
  std::vector<std::string> Search(const std::string& pattern) {
    std::vector<std::string> found;
    pc::FindResult r;
    for (int e = m().DosFindFirst(pattern, r); e == 0; e = m().DosFindNext(r)) {
      found.push_back(r.name);
    }
    return found;
  }
  pc::Machine& m() { return *machine_; }

  fs::path dir_;
  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(DosFilesTest, NamesAreLookedUpCaseInsensitively) {
  Put("Demo.cod", "abc");
  uint16_t h = 0;
  ASSERT_EQ(m().DosOpen("DEMO.COD", pc::OpenMode::kRead, h), pc::kDosOk);
  // DOS keeps handles 0 to 4 for the standard devices, so 5 is the first a file can get.
  EXPECT_EQ(h, 5);
  char buf[8];
  uint32_t done = 0;
  EXPECT_EQ(m().DosRead(h, buf, 8, done), pc::kDosOk) << "a short read is not an error";
  EXPECT_EQ(done, 3u);
  // At the end of the file the call still succeeds; only the count of 0 tells the caller to stop.
  EXPECT_EQ(m().DosRead(h, buf, 8, done), pc::kDosOk);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(m().DosClose(h), pc::kDosOk);

  // Saving under another case replaces the existing file instead of adding a twin.
  ASSERT_EQ(m().DosCreate("demo.COD", h), pc::kDosOk);
  ASSERT_EQ(m().DosWrite(h, "xy", 2, done), pc::kDosOk);
  ASSERT_EQ(m().DosClose(h), pc::kDosOk);
  // The entry keeps the case it has on the host, not the one passed to DosCreate.
  EXPECT_EQ(Listing(), std::vector<std::string>{"Demo.cod"});
  EXPECT_EQ(Get("Demo.cod"), "xy");

  EXPECT_EQ(m().DosDelete("DEMO.cod"), pc::kDosOk);
  EXPECT_TRUE(Listing().empty());
  EXPECT_EQ(m().DosDelete("DEMO.COD"), pc::kDosFileNotFound);
  EXPECT_EQ(m().DosOpen("DEMO.COD", pc::OpenMode::kRead, h), pc::kDosFileNotFound);
}

// Twins that differ only in case: the name itself wins, else the first in sorted order, and
// an open reads that same file.
TEST_F(DosFilesTest, TwinNamesResolveToTheExactNameElseTheFirstSorted) {
  struct Case {
    std::vector<std::string> files;
    std::string asked, found;
  };
  // In the first case no name matches exactly, and 'D' (0x44) sorts before 'd' (0x64), so DEMO.cod
  // wins. In the third, demo.cod wins as the exact name although DEMO.COD sorts first. An empty
  // `found` means no match. The twins need a host file system that tells case apart.
  const Case cases[] = {
      {{"demo.cod", "DEMO.cod"}, "DEMO.COD", "DEMO.cod"},
      {{"demo.cod", "Demo.cod", "DEMO.COD"}, "DEMO.COD", "DEMO.COD"},
      {{"demo.cod", "Demo.cod", "DEMO.COD"}, "demo.cod", "demo.cod"},
      {{"b.cod"}, "DEMO.COD", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked + " among " + c.files[0]);
    // Each file holds its own name, so the bytes read below show which twin was opened.
    for (const std::string& f : c.files) Put(f, f);
    // The "?" must be overwritten even without a match: FindCaseless then returns true with an
    // empty name. False is for a folder that cannot be read, as checked after the loop.
    std::string found = "?";
    EXPECT_TRUE(pc::FindCaseless(dir_.string(), c.asked, found));
    EXPECT_EQ(found, c.found);
    uint16_t h = 0;
    const int opened = m().DosOpen(c.asked, pc::OpenMode::kRead, h);
    if (c.found.empty()) {
      EXPECT_EQ(opened, pc::kDosFileNotFound);
    } else {
      ASSERT_EQ(opened, pc::kDosOk);
      char buf[16] = {};
      uint32_t done = 0;
      ASSERT_EQ(m().DosRead(h, buf, sizeof buf, done), pc::kDosOk);
      EXPECT_EQ(std::string(buf, done), c.found);
      EXPECT_EQ(m().DosClose(h), pc::kDosOk);
    }
    for (const std::string& f : c.files) fs::remove(dir_ / f);
  }
  std::string found;
  EXPECT_FALSE(pc::FindCaseless((dir_ / "none").string(), "A.COD", found));
}

TEST_F(DosFilesTest, RefusesAnythingButAPlainName) {
  Put("A.PRG", "");
  uint16_t h;
  for (const char* bad : {"../A.PRG", "sub/A.PRG", "sub\\A.PRG", "..", "C:A.PRG", "/etc/passwd"}) {
    EXPECT_EQ(m().DosOpen(bad, pc::OpenMode::kRead, h), pc::kDosPathNotFound) << bad;
    EXPECT_EQ(m().DosCreate(bad, h), pc::kDosPathNotFound) << bad;
    EXPECT_EQ(m().DosDelete(bad), pc::kDosPathNotFound) << bad;
  }
  pc::FindResult r;
  EXPECT_EQ(m().DosFindFirst("../*.*", r), pc::kDosPathNotFound);
  // The refused creates and deletes left the folder as it was.
  EXPECT_EQ(Listing(), std::vector<std::string>{"A.PRG"});
}

TEST_F(DosFilesTest, SearchReportsValid83RegularFilesInCapitalsSorted) {
  // Only some of these fit 8.3: toolongname has eleven characters before the dot, x.cod.bak and
  // two.dots.cod have two dots, and .hidden.cod has nothing before its first. NOEXT is valid, and
  // d.co tells "*.COD" from a looser match.
  for (const char* name : {"zeta.cod", "Alpha.COD", "b.cod", "toolongname.cod", "x.cod.bak",
                           "NOEXT", "two.dots.cod", ".hidden.cod", "c.prg", "d.co"}) {
    Put(name, "12345");
  }
  // The name alone would match "*.COD"; only its being a folder keeps it out.
  fs::create_directory(dir_ / "dir.cod");
  EXPECT_EQ(Search("*.COD"), (std::vector<std::string>{"ALPHA.COD", "B.COD", "ZETA.COD"}));
  EXPECT_EQ(Search("*.cod").size(), 3u) << "the pattern's case does not matter";
  EXPECT_EQ(Search("?.*"), (std::vector<std::string>{"B.COD", "C.PRG", "D.CO"}));
  EXPECT_EQ(Search("*"), std::vector<std::string>{"NOEXT"}) << "no dot: names without one";
  EXPECT_EQ(Search("Z*.C?D"), std::vector<std::string>{"ZETA.COD"});
  EXPECT_TRUE(Search("*.SCN").empty());
  pc::FindResult r;
  ASSERT_EQ(m().DosFindFirst("ZETA.COD", r), pc::kDosOk);
  EXPECT_EQ(r.size, 5u);
  EXPECT_EQ(m().DosFindNext(r), pc::kDosNoMoreFiles);
  EXPECT_EQ(m().DosFindFirst("*.SCN", r), pc::kDosNoMoreFiles);
}

TEST_F(DosFilesTest, AFailedSaveLeavesTheOldFileIntact) {
  Put("KORVANTA.CFG", "old contents");
  pc::DosFiles files(dir_.string());
  uint16_t h;
  ASSERT_EQ(files.Create("korvanta.cfg", h), pc::kDosOk);
  uint32_t done;
  // Four bytes go through and the next fails, so the 12-byte write below reports a fault with done
  // at 4.
  files.FailWritesAfter(4);
  EXPECT_EQ(files.Write(h, "new contents", 12, done), pc::kDosWriteFault);
  EXPECT_EQ(done, 4u);
  // The fault sticks to the handle: Close reports it again and gives up the new contents instead
  // of putting a truncated file in place.
  EXPECT_EQ(files.Close(h), pc::kDosWriteFault);
  EXPECT_EQ(Get("KORVANTA.CFG"), "old contents");
  EXPECT_EQ(Listing(), std::vector<std::string>{"KORVANTA.CFG"}) << "no temporary left behind";
}

TEST_F(DosFilesTest, AnInterruptedSaveLeavesTheOldFileIntact) {
  Put("A.FLD", "old");
  uint16_t h;
  uint32_t done;
  ASSERT_EQ(m().DosCreate("A.FLD", h), pc::kDosOk);
  ASSERT_EQ(m().DosWrite(h, "new!", 4, done), pc::kDosOk);
  EXPECT_EQ(Get("A.FLD"), "old") << "nothing changes before the close";
  // Terminate leaves by exception with the handle still open. The save is dropped at that point,
  // as the listing below is taken while the machine still exists.
  EXPECT_THROW(m().Terminate(0), pc::ProgramHalt);
  EXPECT_EQ(Get("A.FLD"), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"A.FLD"});
}

// A save killed between its temporary and the rename leaves ".NAME.EXT.XXXXXX": the next start
// or save of that file removes it, but never the temporary a running save still writes.
TEST_F(DosFilesTest, StaleTemporariesGoAtTheNextStartAndSave) {
  // The first two end in a dot and six characters and must go; .hidden.txt has three there. The
  // fixture's machine started before these files existed, so a second DosFiles stands in for the
  // next start.
  Put(".KORVANTA.CFG.a1B2c3", "killed save");
  Put(".A.COD.zzzzzz", "killed save");
  Put(".hidden.txt", "not ours");
  Put(".A.COD.short", "not ours: five characters after the dot");
  {
    pc::DosFiles start(dir_.string());
    EXPECT_EQ(Listing(), (std::vector<std::string>{".A.COD.short", ".hidden.txt"}));
  }
  // A save in progress (its temporary locked) survives another save's sweep.
  uint16_t h, h2;
  uint32_t done;
  ASSERT_EQ(m().DosCreate("B.COD", h), pc::kDosOk);
  ASSERT_EQ(m().DosWrite(h, "abc", 3, done), pc::kDosOk);
  Put(".B.COD.qwerty", "killed save");
  {
    // Both the start and the Create of this second instance happen while the first save is open.
    // Its Close puts an empty B.COD in place, which the first save's close then replaces with
    // "abc": the last close wins.
    pc::DosFiles other(dir_.string());
    ASSERT_EQ(other.Create("B.COD", h2), pc::kDosOk);
    ASSERT_EQ(other.Close(h2), pc::kDosOk);
  }
  ASSERT_EQ(m().DosClose(h), pc::kDosOk);
  EXPECT_EQ(Get("B.COD"), "abc");
  EXPECT_EQ(Listing(), (std::vector<std::string>{".A.COD.short", ".hidden.txt", "B.COD"}));
  EXPECT_EQ(Search("*.*"), std::vector<std::string>{"B.COD"});
}

// Saving over a file keeps its rights, whether it is created anew or opened for writing.
TEST_F(DosFilesTest, ASaveKeepsTheOldFilesMode) {
  // DosCreate starts from nothing and DosOpen from the existing bytes, but both replace the file
  // at close, so each has to carry the mode over.
  for (bool create : {true, false}) {
    SCOPED_TRACE(create ? "create" : "open");
    Put("KORVANTA.CFG", "old");
    fs::permissions(dir_ / "KORVANTA.CFG", fs::perms(0600));
    uint16_t h;
    uint32_t done;
    ASSERT_EQ(create ? m().DosCreate("KORVANTA.CFG", h)
                     : m().DosOpen("KORVANTA.CFG", pc::OpenMode::kWrite, h),
              pc::kDosOk);
    ASSERT_EQ(m().DosWrite(h, "new", 3, done), pc::kDosOk);
    ASSERT_EQ(m().DosClose(h), pc::kDosOk);
    EXPECT_EQ(Get("KORVANTA.CFG"), "new");
    EXPECT_EQ(fs::status(dir_ / "KORVANTA.CFG").permissions(), fs::perms(0600));
  }
}

// Reads take only regular files: a FIFO in place of a field would block the game for ever.
TEST_F(DosFilesTest, OpenForReadingRefusesFifosAndDevices) {
  ASSERT_EQ(::mkfifo((dir_ / "PIPE.FLD").c_str(), 0600), 0);
  // The link is judged by its target: /dev/zero would supply bytes without end.
  fs::create_symlink("/dev/zero", dir_ / "ZERO.FLD");
  uint16_t h;
  EXPECT_EQ(m().DosOpen("PIPE.FLD", pc::OpenMode::kRead, h), pc::kDosAccessDenied);
  EXPECT_EQ(m().DosOpen("ZERO.FLD", pc::OpenMode::kRead, h), pc::kDosAccessDenied);
  // Must return at once, though a plain blocking open of a FIFO waits for a writer.
  EXPECT_EQ(pc::OpenRegularFile((dir_ / "PIPE.FLD").string()), -1);
}

TEST_F(DosFilesTest, OpenForWritingWorksOverTheBytesOfACopy) {
  Put("B.DAT", "0123456789");
  uint16_t h;
  uint32_t done, pos;
  ASSERT_EQ(m().DosOpen("b.dat", pc::OpenMode::kReadWrite, h), pc::kDosOk);
  // Writing "ab" at 4 covers offsets 4 and 5 and leaves the position at 6, so the next read gives
  // '6'. One back from the end of ten bytes is 9. Reads through the handle see the copy, while the
  // host file keeps its old bytes until the close.
  ASSERT_EQ(m().DosSeek(h, 4, pc::SeekOrigin::kStart, pos), pc::kDosOk);
  ASSERT_EQ(m().DosWrite(h, "ab", 2, done), pc::kDosOk);
  char c;
  ASSERT_EQ(m().DosRead(h, &c, 1, done), pc::kDosOk);
  EXPECT_EQ(c, '6');
  ASSERT_EQ(m().DosSeek(h, -1, pc::SeekOrigin::kEnd, pos), pc::kDosOk);
  EXPECT_EQ(pos, 9u);
  EXPECT_EQ(Get("B.DAT"), "0123456789");
  ASSERT_EQ(m().DosClose(h), pc::kDosOk);
  EXPECT_EQ(Get("B.DAT"), "0123ab6789");

  // A handle open in the wrong mode gives access denied, not invalid handle.
  ASSERT_EQ(m().DosOpen("B.DAT", pc::OpenMode::kWrite, h), pc::kDosOk);
  EXPECT_EQ(m().DosRead(h, &c, 1, done), pc::kDosAccessDenied);
  m().DosClose(h);
  ASSERT_EQ(m().DosOpen("B.DAT", pc::OpenMode::kRead, h), pc::kDosOk);
  EXPECT_EQ(m().DosWrite(h, "z", 1, done), pc::kDosAccessDenied);
  m().DosClose(h);
  // Unlike DosCreate, opening for writing does not make a missing file.
  EXPECT_EQ(m().DosOpen("MISSING.DAT", pc::OpenMode::kWrite, h), pc::kDosFileNotFound);
}

TEST_F(DosFilesTest, InvalidHandlesAndTheHandleLimit) {
  char buf[4];
  uint32_t done, pos;
  // 0 and 4 lie below the first file handle, 5 is the first but not open yet, and the rest run up
  // to the 16-bit limit.
  for (uint16_t bad : {0, 4, 5, 19, 20, 0xFFFF}) {
    EXPECT_EQ(m().DosRead(bad, buf, 4, done), pc::kDosInvalidHandle) << bad;
    EXPECT_EQ(m().DosWrite(bad, buf, 4, done), pc::kDosInvalidHandle) << bad;
    EXPECT_EQ(m().DosSeek(bad, 0, pc::SeekOrigin::kStart, pos), pc::kDosInvalidHandle) << bad;
    EXPECT_EQ(m().DosClose(bad), pc::kDosInvalidHandle) << bad;
  }
  Put("F", "x");
  std::vector<uint16_t> open;
  uint16_t h;
  while (m().DosOpen("F", pc::OpenMode::kRead, h) == pc::kDosOk) open.push_back(h);
  EXPECT_EQ(open.size(), size_t(pc::DosFiles::kMaxOpen));
  EXPECT_EQ(m().DosOpen("F", pc::OpenMode::kRead, h), pc::kDosTooManyFiles);
  // Handles are given out from 5 upwards, so this frees 8. It is then the only free one, and the
  // open below must return it.
  EXPECT_EQ(m().DosClose(open[3]), pc::kDosOk);
  EXPECT_EQ(m().DosClose(open[3]), pc::kDosInvalidHandle) << "closed twice";
  EXPECT_EQ(m().DosRead(open[3], buf, 1, done), pc::kDosInvalidHandle);
  EXPECT_EQ(m().DosOpen("F", pc::OpenMode::kRead, h), pc::kDosOk);
  EXPECT_EQ(h, open[3]) << "the lowest free handle is reused";
}

TEST(DosMisc, FreeMemoryCtrlBreakAndClock) {
  pc::Machine m;
  EXPECT_EQ(m.DosLargestFreeBlock(), 600000u);
  m.SetFreeMemory(349999);
  EXPECT_EQ(m.DosLargestFreeBlock(), 349999u);
  m.DosSetCtrlBreak(false);
  EXPECT_FALSE(m.DosCtrlBreak());

  m.DosSetDate({2024, 2, 29});
  m.DosSetTime({23, 59, 59, 0});
  EXPECT_EQ(m.DosGetDate().day, 29);
  EXPECT_EQ(m.DosGetTime().second, 59);
  // A refused date leaves the whole old one standing, not just the day.
  m.DosSetDate({2023, 2, 29});  // no such day: refused
  EXPECT_EQ(m.DosGetDate().year, 2024);
  // Two seconds of BIOS ticks at the standard rate carry the clock past midnight.
  m.AdvanceTo(m.Now() + 2 * pc::kPitHz);
  // 23:59:59 plus two seconds is about 00:00:01, and the day after 29 February 2024 is 1 March.
  // The clock moves in ticks of about 55 ms, so it may still read just under a second.
  pc::DosDate d = m.DosGetDate();
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 1);
  pc::DosTime t = m.DosGetTime();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_LE(t.second, 1);
}

TEST(DosMisc, ClockRunsWithTheTimerRate) {
  pc::Machine m;
  m.DosSetTime({10, 0, 0, 0});
  // 0x36 selects counter 0, low byte then high byte, mode 3. The divisor is thus 0x5D34 = 23860,
  // and 1193182 / 23860 gives 50.008 Hz.
  m.Out(0x43, 0x36);  // 50 Hz: DOS time runs about 2.75 times too fast
  m.Out(0x40, 0x34);
  m.Out(0x40, 0x5D);
  m.AdvanceTo(m.Now() + 10 * pc::kPitHz);
  pc::DosTime t = m.DosGetTime();
  EXPECT_EQ(t.minute, 0);
  // DOS counts every tick as 65536 timer clocks whatever the real rate: ten seconds give about 500
  // ticks, read as some 27.47 seconds. The tolerance is a little under two ticks.
  EXPECT_NEAR(t.second + t.hundredths / 100.0, 10 * 50.008 * 65536 / pc::kPitHz, 0.1);
}

}  // namespace

namespace {

// The installed data and demo files are found for reading only; saves stay in the
// current directory and never touch the installed copy.
TEST_F(DosFilesTest, ReadOnlyFoldersServeReadsButNeverWrites) {
  fs::path installed = dir_ / "installed";
  fs::create_directories(installed);
  std::ofstream(installed / "korvanta.dat", std::ios::binary) << "DATA";
  std::ofstream(installed / "demo.cod", std::ios::binary) << "OLD";
  fs::path play = dir_ / "play";
  fs::create_directories(play);
  pc::MachineSettings s;
  s.directory = play.string();
  // The missing folder comes first, so the search has to pass over it to reach the installed one.
  s.readOnlyDirs = {(dir_ / "missing").string(), installed.string()};
  pc::Machine machine(s);

  uint16_t h = 0;
  ASSERT_EQ(machine.DosOpen("KORVANTA.DAT", pc::OpenMode::kRead, h), pc::kDosOk);
  char buf[8] = {};
  uint32_t done = 0;
  EXPECT_EQ(machine.DosRead(h, buf, sizeof buf, done), pc::kDosOk);
  EXPECT_EQ(std::string(buf, done), "DATA");
  EXPECT_EQ(machine.DosClose(h), pc::kDosOk);

  // A write open looks only in the play folder: the installed demo.cod is neither opened nor
  // copied.
  EXPECT_EQ(machine.DosOpen("DEMO.COD", pc::OpenMode::kWrite, h), pc::kDosFileNotFound);
  // The new file takes the case asked for, since the play folder has no such name yet.
  ASSERT_EQ(machine.DosCreate("DEMO.COD", h), pc::kDosOk);
  EXPECT_EQ(machine.DosWrite(h, "NEW", 3, done), pc::kDosOk);
  EXPECT_EQ(machine.DosClose(h), pc::kDosOk);
  EXPECT_TRUE(fs::exists(play / "DEMO.COD"));
  std::ifstream in(installed / "demo.cod");
  std::string old;
  in >> old;
  EXPECT_EQ(old, "OLD");
  EXPECT_EQ(machine.DosOpen("NOWHERE.DAT", pc::OpenMode::kRead, h), pc::kDosFileNotFound);
}

}  // namespace
