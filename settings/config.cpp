// The settings record kept in korvanta.cfg.
#include "settings/config.h"

#include <cstring>

#include "base/fatal_exit.h"
#include "pc/machine.h"

ConfigRecord config = DefaultConfig();

namespace {

constexpr const char* kConfigFile = "korvanta.cfg";
constexpr uint8_t kUserFileError = 6;

}  // namespace

ConfigRecord DefaultConfig() {
  ConfigRecord c;
  std::memset(&c, 0, sizeof c);  // no device, empty names
  c.soundPort = 0x220;
  c.fieldLastIndex = 9;
  c.musicVolume = 100;
  c.effectsVolume = 50;
  c.defaultAtoms = 5;
  c.duelCount = 1;
  c.musicEnabled = 1;
  c.qualityEffects = 0;
  c.effectsEnabled = 1;
  c.greyDisplay = 0;
  c.askStartPositions = 0;
  c.musicInEditors = 1;
  c.smoothFades = 1;
  c.battleIntro = 1;
  return c;
}

namespace {
// Why the last load or save failed, for the line on the terminal.
std::string configProblem;
}  // namespace

std::string ConfigProblem() { return std::string(kConfigFile) + ": " + configProblem; }

bool DecodeConfig(std::span<const uint8_t> bytes) {
  ConfigRecord record;
  if (bytes.size() < sizeof record) {
    configProblem = std::to_string(bytes.size()) + " bytes, too short for the " +
                    std::to_string(sizeof record) + " bytes of the settings";
    return false;
  }
  std::memcpy(&record, bytes.data(), sizeof record);
  // Nothing else is checked, but every reader of a name trusts its length: one longer than
  // the field would lead it past the record.
  for (NameString* name :
       {&record.editorProgram, &record.tankProgramA, &record.tankProgramB, &record.fieldName}) {
    if (name->length > sizeof name->chars) name->length = sizeof name->chars;
  }
  config = record;
  return true;
}

bool TryLoadConfig() {
  pc::Machine& m = pc::TheMachine();
  uint16_t handle = 0;
  if (m.DosOpen(kConfigFile, pc::OpenMode::kRead, handle) != pc::kDosOk) {
    // A missing file is no error: the defaults, and the file appears on the next save.
    config = DefaultConfig();
    return true;
  }
  uint8_t bytes[sizeof(ConfigRecord)];
  uint32_t done = 0;
  const int readResult = m.DosRead(handle, bytes, sizeof bytes, done);
  if (readResult != pc::kDosOk) {
    configProblem = "cannot be read";
    m.DosClose(handle);
    return false;
  }
  if (done != sizeof bytes) {
    DecodeConfig(std::span<const uint8_t>(bytes, done));
    m.DosClose(handle);
    return false;
  }
  if (m.DosClose(handle) != pc::kDosOk) {
    configProblem = "cannot be read";
    return false;
  }
  return DecodeConfig(bytes);
}

bool TrySaveConfig() {
  pc::Machine& m = pc::TheMachine();
  uint16_t handle = 0;
  configProblem = "cannot be saved in the current folder";
  if (m.DosCreate(kConfigFile, handle) != pc::kDosOk) return false;
  uint32_t done = 0;
  const int writeResult = m.DosWrite(handle, &config, sizeof config, done);
  // Closing after a failed write drops the new copy and keeps the previous file.
  const int closeResult = m.DosClose(handle);
  configProblem = "cannot be saved (is the disk full?)";
  return writeResult == pc::kDosOk && done == sizeof config && closeResult == pc::kDosOk;
}

void LoadConfig() {
  if (!TryLoadConfig()) FatalExit(kUserFileError, std::string(kConfigFile) + ": " + configProblem);
}

void SaveConfig() {
  if (!TrySaveConfig()) FatalExit(kUserFileError, std::string(kConfigFile) + ": " + configProblem);
}
