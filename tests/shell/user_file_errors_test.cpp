// A user file the game cannot use ends it with the fixed message of code 6, and one line on
// standard error names the file and what was wrong with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "field/field_file.h"
#include "lang/code_file.h"
#include "settings/config.h"
#include "tests/common/halt_code.h"
#include "tests/common/scratch_machine.h"

namespace {

struct PlainHost : pc::Host {
  void Idle(pc::Machine& m) override { m.AdvanceTo(m.NextEventTime()); }
};

TEST(UserFileErrors, FatalEndsNameTheFile) {
  struct Case {
    const char* what;
    const char* file;
    size_t size;  // kFolder: the name is a folder
    std::function<void()> load;
    const char* line;  // a part of the line on standard error
  };
  const auto field = [] {
    FieldGrid grid{};
    ReadFieldFile("F", grid);
  };
  const auto code = [] {
    CodeRecord area[kMaxCodeRecords];
    ReadCodeFile("P", area);
  };
  constexpr size_t kFolder = SIZE_MAX;
  const Case cases[] = {
      {"settings that are a folder", "korvanta.cfg", kFolder,
       [] {
         LoadConfig();  // read as missing: the defaults
         SaveConfig();
       },
       "korvanta: korvanta.cfg: cannot be saved"},
      {"short settings", "korvanta.cfg", 10, [] { LoadConfig(); },
       "korvanta: korvanta.cfg: 10 bytes, too short for the 52 bytes"},
      {"field of 99 bytes", "F.fld", 99, field, "korvanta: F.fld: 99 bytes, the size of no field"},
      {"empty field", "F.fld", 0, field, "korvanta: F.fld: 0 bytes"},
      {"huge field", "F.fld", 1000000, field, "korvanta: F.fld: 1000000 bytes"},
      {"cut code file", "P.cod", 10, code, "korvanta: P.cod: 10 bytes, the last record cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_common::ScratchMachine scratch("fatal");
    PlainHost host;
    scratch.Machine().SetHost(&host);
    if (c.size == kFolder) {
      std::filesystem::create_directory(scratch.Dir() / c.file);
    } else {
      scratch.Put(c.file, std::string(c.size, '\1'));
    }
    testing::internal::CaptureStderr();
    const int code6 = testing_common::HaltCode(c.load);
    const std::string err = testing::internal::GetCapturedStderr();
    scratch.Machine().SetHost(nullptr);
    EXPECT_EQ(code6, 6);
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    // The fixed message is on the text screen as ever.
    EXPECT_EQ(scratch.Machine().VideoMode(), 3);
  }
}

}  // namespace
