// `korvanta compile` and `korvanta disasm` on real files in a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/compile_command.h"
#include "app/disasm_command.h"
#include "tests/common/scratch_machine.h"

namespace {

using testing_common::ScratchMachine;

// Runs the compile and disasm commands in-process on small files and checks their status, their
// printed text and the files they leave. A test puts its files in the fixture's scratch folder,
// passes their full paths to a command inside Capture, and compares the CommandRun it gets back
// with exact text or bytes. The expected statuses are 0 for success, 1 for an error in a program's
// content and 2 for a file or name that cannot be used.
struct CommandRun {
  int status;
  std::string out, err;
};

// Runs f between gtest's capture calls. Each GetCaptured call also ends its capture, so one test
// can call Capture several times in a row. f must return the command's status.
template <typename F>
CommandRun Capture(F&& f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = f();
  std::string out = testing::internal::GetCapturedStdout();
  return CommandRun{status, out, testing::internal::GetCapturedStderr()};
}

class Commands : public testing::Test {
 protected:
  // The commands build their own machine; this one only provides the folder.
  ScratchMachine scratch{"commands"};
  // Only joins the names, so it also serves for files that do not exist.
  std::string Path(const std::string& name) const { return (scratch.Dir() / name).string(); }
};

TEST_F(Commands, CompileWritesBesideTheSource) {
  scratch.Put("abc.prg", "GO FORWD 5\r\nJMP GO\r\n");
  CommandRun r = Capture([&] { return CompileCommand({Path("abc.prg")}); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ABC.cod: 4 records\n");
  // Twelve bytes, three to a record, make the 4 records reported above.
  EXPECT_EQ(scratch.Get("ABC.cod"),
            (std::vector<uint8_t>{16, 117, 5, 1, 0, 0, 27, 2, 117, 22, 1, 0}));
}

TEST_F(Commands, CompileNamesAreCutAndFoundWithoutCase) {
  scratch.Put("longprogram.PRG", "RET\n");
  // The path has no extension and the file on disk ends in .PRG, so the command must add the
  // extension and match it without regard to case. The 11 letters are cut to 8, LONGPROG.
  CommandRun r = Capture([&] { return CompileCommand({Path("longprogram")}); });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LONGPROG.cod: 1 records\n");
  EXPECT_TRUE(scratch.Has("LONGPROG.cod"));
}

TEST_F(Commands, CompileReportsErrorsInUtf8) {
  scratch.Put("bad.prg", "RET\nMOV 5,A\n");
  std::string lines;
  for (int i = 0; i < 84; ++i) lines += "FORWD 5\n";
  scratch.Put("long.prg", lines);
  CommandRun r = Capture([&] { return CompileCommand({Path("bad.prg"), Path("long.prg")}); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "BAD.prg:2: Z\u0142y parametr\nLONG.prg:84: Program za d\u0142ugi\n");
  EXPECT_FALSE(scratch.Has("BAD.cod"));
  EXPECT_FALSE(scratch.Has("LONG.cod"));
}

TEST_F(Commands, CompileStatusIsTheWorstOfAll) {
  scratch.Put("empty.prg", "; nothing\n\n");
  scratch.Put("oops.prg", "START\n");
  // The worst source stands in the middle: the empty one gives only a notice, the missing one 2,
  // the last one 1. Status 2 shows that a later, milder result does not replace it, and the OOPS
  // message that the run goes on after a failure.
  CommandRun r = Capture([&] {
    return CompileCommand({Path("empty.prg"), Path("missing.prg"), Path("oops.prg")});
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "EMPTY: no records, nothing written\n");
  EXPECT_NE(r.err.find("MISSING.prg: cannot open"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("OOPS.prg:1: Wymagany rozkaz"), std::string::npos) << r.err;
  EXPECT_FALSE(scratch.Has("EMPTY.cod"));
}

TEST_F(Commands, CompileRefusesNamesThatAreNoProgramName) {
  scratch.Put("my-tank.prg", "RET\n");
  // The file exists and RET compiles elsewhere, so only the name can be the reason for the
  // refusal.
  CommandRun r = Capture([&] { return CompileCommand({Path("my-tank.prg")}); });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(Capture([] { return CompileCommand({}); }).status, 2);
}

// A source that never ends a line (here a sparse terabyte) or never ends at all (a FIFO) is
// not read for ever: past any program's length it is refused, never compiled in part, and
// only regular files count.
TEST_F(Commands, CompileStopsOnEndlessSources) {
  { std::ofstream(scratch.Dir() / "huge.prg") << "RET"; }
  // Growing the file leaves a hole that reads as zero bytes and takes almost no disk space. The
  // stream above is closed first, so RET is already written at the start.
  std::filesystem::resize_file(scratch.Dir() / "huge.prg", uintmax_t(1) << 40);
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((scratch.Dir() / "pipe.prg").c_str(), 0600), 0);
  CommandRun r = Capture([&] { return CompileCommand({Path("huge.prg"), Path("pipe.prg")}); });
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("HUGE.prg: more than 16 MiB"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(scratch.Dir() / "HUGE.cod"));
  EXPECT_NE(r.err.find("PIPE.prg: cannot open"), std::string::npos) << r.err;
}

TEST_F(Commands, DisasmOutputRecompilesToTheSameBytes) {
  scratch.Put("t.prg",
              "START SEEK F,CZOLG\nJZ SHOOT\nRIGHT 3\nJMP START\nSHOOT FIRE 1\nIFSHT OFF\n"
              "BACK A\nLOOP START,B\n");
  ASSERT_EQ(Capture([&] { return CompileCommand({Path("t.prg")}); }).status, 0);
  CommandRun d = Capture([&] { return DisasmCommand({Path("T.cod")}); });
  ASSERT_EQ(d.status, 0) << d.err;
  // The disassembly is used as source unchanged, so standard output must hold nothing that does
  // not compile. The bytes are compared, not the text, which leaves the listing free to differ
  // from the first source.
  scratch.Put("u.prg", d.out);
  ASSERT_EQ(Capture([&] { return CompileCommand({Path("u.prg")}); }).status, 0);
  EXPECT_EQ(scratch.Get("U.cod"), scratch.Get("T.cod"));
}

TEST_F(Commands, DisasmFailures) {
  // Four bytes are one whole record and the first byte of a second, hence "inside record 2".
  scratch.Put("CUT.cod", std::vector<uint8_t>{33, 0, 0, 44});
  scratch.Put("ODD.cod", std::vector<uint8_t>{33, 0, 0, 50, 0, 0});
  CommandRun cut = Capture([&] { return DisasmCommand({Path("CUT")}); });
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(cut.err, "CUT.cod: the file ends inside record 2\n");
  CommandRun odd = Capture([&] { return DisasmCommand({Path("odd.cod")}); });
  EXPECT_EQ(odd.status, 1);
  // An unknown opcode is listed as a comment line with its three bytes, and the status is 1, not
  // the 2 of a cut file.
  EXPECT_EQ(odd.out, "          RET\n; 2: 50,0,0\n");
  EXPECT_EQ(odd.err, "ODD.cod: record 2: no instruction has opcode 50\n");
  EXPECT_EQ(Capture([&] { return DisasmCommand({Path("none")}); }).status, 2);
}

}  // namespace
