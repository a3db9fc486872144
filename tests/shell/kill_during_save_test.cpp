// A save killed at any moment (SIGKILL: no handler runs) leaves every file as it was or
// complete in its new form, never cut short; the temporaries it leaves go at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "field/field_file.h"
#include "lang/code_file.h"
#include "lang/source_file.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "settings/config.h"

namespace {

namespace fs = std::filesystem;

// Version v of each kind: every byte of its content says v, so a file that mixes versions or
// was cut short is seen at once.
uint8_t Mark(int v) { return uint8_t('A' + v % 26); }

void SaveAll(int v) {
  std::memset(&config, Mark(v), sizeof config);
  for (NameString* n :
       {&config.editorProgram, &config.tankProgramA, &config.tankProgramB, &config.fieldName}) {
    n->length = 8;
  }
  if (!TrySaveConfig()) _exit(3);
  std::vector<CodeRecord> records(250, CodeRecord{Mark(v), Mark(v), Mark(v)});
  WriteCodeFile("KILL", records);
  ProgramText text;
  for (int i = 0; i < kProgramLines; ++i) SetProgramLine(text, i, std::string(26, char(Mark(v))));
  SaveSourceFile("KILL", text);
  static FieldGrid grid;
  std::memset(&grid, Mark(v), sizeof grid);
  WriteFieldFile("KILL", grid, kFieldMaxSide);
}

// The file is one whole version: its usual length, every byte (but the names' lengths and the
// source's line ends) one mark.
bool WholeVersion(const fs::path& path, size_t length, const std::vector<size_t>& others) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() != length) return false;
  const char mark = b[0] == 8 ? b[1] : b[0];
  for (size_t i = 0; i < b.size(); ++i) {
    if (std::find(others.begin(), others.end(), i % (path.extension() == ".prg" ? 28 : length)) !=
        others.end()) {
      continue;
    }
    if (path.filename() == "korvanta.cfg" && (i == 3 || i == 12 || i == 21 || i == 30)) continue;
    if (b[i] != mark) return false;
  }
  return true;
}

TEST(KillDuringSave, EveryFileIsOldOrNewAndWhole) {
  const fs::path dir =
      fs::path(KORVANTA_BINARY_DIR) / "test-scratch" / ("kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Kind {
    const char* name;
    size_t length;
    std::vector<size_t> skip;  // offsets (within a line for sources) not marked
  };
  const Kind kinds[] = {{"korvanta.cfg", 52, {}},
                        {"KILL.cod", 750, {}},
                        {"KILL.prg", 250 * 28, {26, 27}},
                        {"KILL.fld", 2500, {}}};
  {
    pc::MachineSettings s;
    s.directory = dir.string();
    pc::Machine m(s);
    pc::SetTheMachine(&m);
    SaveAll(0);
    pc::SetTheMachine(nullptr);
  }
  std::mt19937 random(20261222);
  constexpr int kKills = 120;
  int temporariesLeft = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      pc::MachineSettings s;
      s.directory = dir.string();
      pc::Machine m(s);
      pc::SetTheMachine(&m);
      for (int v = 1;; ++v) SaveAll(v);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
    for (const Kind& k : kinds) {
      ASSERT_TRUE(WholeVersion(dir / k.name, k.length, k.skip))
          << k.name << " cut or mixed after kill " << kill;
    }
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string()[0] == '.') {
        ++temporariesLeft;
        break;
      }
    }
    // The next start clears what the killed save left.
    pc::DosFiles start(dir.string());
    for (const auto& e : fs::directory_iterator(dir)) {
      ASSERT_NE(e.path().filename().string()[0], '.') << e.path() << " left after a start";
    }
  }
  RecordProperty("kills", kKills);
  RecordProperty("kills_leaving_a_temporary", temporariesLeft);
  std::printf("%d kills, %d left a temporary (removed at the next start)\n", kKills,
              temporariesLeft);
  fs::remove_all(dir);
}

}  // namespace
