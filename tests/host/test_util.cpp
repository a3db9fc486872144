// Helpers of the host tests: a scratch folder, reading PNG and WAV files back.
#include "test_util.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace host::testing {

void PlayTone() {
  auto opl = [](uint8_t reg, uint8_t value) {
    pc::TheMachine().Out(0x388, reg);
    pc::TheMachine().Out(0x389, value);
  };
  // Both operators attack at once (0xF0). Decay rate 0 keeps them at full level, so the tone holds
  // although the sustain bit in 0x20 and 0x23 is clear.
  opl(0x20, 0x01), opl(0x40, 0x10), opl(0x60, 0xF0), opl(0x80, 0x77);
  opl(0x23, 0x01), opl(0x43, 0x00), opl(0x63, 0xF0), opl(0x83, 0x77);
  // Key-on comes last, after both operators are set. F-number 0x198 = 408 in block 4 gives 408 *
  // 49716 / 2^16, about 310 Hz.
  opl(0xA0, 0x98), opl(0xB0, 0x31);
}

// A second call with the same name in one test empties the folder again.
std::filesystem::path ScratchDir(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string leaf = name;
  if (info) leaf = std::string(info->test_suite_name()) + "." + info->name() + "." + name;
  for (char& c : leaf) {
    // Parameterised tests have slashes in their names, which would nest folders.
    if (c == '/') c = '_';
  }
  std::filesystem::path dir = std::filesystem::path(KORVANTA_BINARY_DIR) / "test-scratch" / leaf;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

bool ReadPng(const std::filesystem::path& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set before PNG_IMAGE_SIZE, which derives 3 bytes a pixel from it.
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// A file that cannot be opened gives an empty vector, so callers check the size.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace host::testing
