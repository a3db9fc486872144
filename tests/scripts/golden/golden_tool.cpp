// Helper of the golden runs. Two jobs the shell cannot do well on its own:
//   golden_tool script IN OUT   copies the script IN to OUT with a VRAM+DAC dump right after each
//                               snapshot (same moment: neither takes emulated time) and lists
//                               the checkpoints on standard output, one "snap|dump NAME" a line
//   golden_tool pixels PNG OUT  writes the picture's size line and raw RGB rows to OUT, so its
//                               digest depends on what is shown, not on the PNG encoder
//   golden_tool reference PNG OUT  writes the picture again as small as it goes (a colour map,
//                               as the game's screens have at most 256 colours): the reference
//                               kept beside the digests for a reviewer to compare by eye
// Exit status 0 on success, 1 on a bad script or picture, 2 on bad usage.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/script.h"

namespace {

// The name of the dump taken beside a snapshot.
std::string StateName(const std::string& snap) { return snap + ".vga"; }

// Script text for a file name: '#' and '\' would otherwise start a comment or an escape.
std::string Escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '#' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

int DeriveScript(const char* inPath, const char* outPath) {
  std::ifstream in(inPath, std::ios::binary);
  if (!in) {
    std::cerr << "golden_tool: cannot read " << inPath << '\n';
    return 1;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  std::vector<host::ScriptCommand> commands;
  host::ScriptError error;
  if (!host::ParseScript(text, commands, error)) {
    std::cerr << "golden_tool: " << inPath << ':' << error.line << ": " << error.message << '\n';
    return 1;
  }
  // Line number -> the snapshot taken on it (one command a line at most).
  std::vector<const host::ScriptCommand*> snapOnLine;
  for (const auto& c : commands) {
    if (c.op == host::ScriptOp::kSnap || c.op == host::ScriptOp::kDump) {
      std::cout << (c.op == host::ScriptOp::kSnap ? "snap " : "dump ") << c.text << '\n';
    }
    if (c.op == host::ScriptOp::kSnap) {
      if (snapOnLine.size() <= size_t(c.line)) snapOnLine.resize(c.line + 1, nullptr);
      snapOnLine[c.line] = &c;
    }
  }
  std::ofstream out(outPath, std::ios::binary);
  size_t pos = 0;
  int lineNumber = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    out << text.substr(pos, end - pos) << '\n';
    if (size_t(lineNumber) < snapOnLine.size() && snapOnLine[lineNumber]) {
      out << "dump " << Escaped(StateName(snapOnLine[lineNumber]->text)) << '\n';
    }
    pos = end + 1;
  }
  out.close();
  if (!out) {
    std::cerr << "golden_tool: cannot write " << outPath << '\n';
    return 1;
  }
  return 0;
}

// The picture as RGB rows; false after a message.
bool ReadRgb(const char* pngPath, png_image& image, std::vector<png_byte>& rgb) {
  image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pngPath)) {
    std::cerr << "golden_tool: cannot read picture " << pngPath << ": " << image.message << '\n';
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    std::cerr << "golden_tool: cannot decode picture " << pngPath << ": " << image.message << '\n';
    png_image_free(&image);
    return false;
  }
  return true;
}

int WritePixels(const char* pngPath, const char* outPath) {
  png_image image;
  std::vector<png_byte> rgb;
  if (!ReadRgb(pngPath, image, rgb)) return 1;
  std::ofstream out(outPath, std::ios::binary);
  out << image.width << 'x' << image.height << '\n';
  out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
  out.close();
  if (!out) {
    std::cerr << "golden_tool: cannot write " << outPath << '\n';
    return 1;
  }
  return 0;
}

int WriteReference(const char* pngPath, const char* outPath) {
  png_image image;
  std::vector<png_byte> rgb;
  if (!ReadRgb(pngPath, image, rgb)) return 1;
  // The colours in order of first appearance, so the same picture gives the same file.
  std::map<uint32_t, png_byte> index;
  std::vector<png_byte> colourMap;
  std::vector<png_byte> pixels(rgb.size() / 3);
  bool fits = true;
  for (size_t i = 0; i < pixels.size() && fits; ++i) {
    const uint32_t colour =
        uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    auto [at, added] = index.try_emplace(colour, png_byte(index.size()));
    if (added) {
      fits = index.size() <= 256;
      colourMap.insert(colourMap.end(), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    }
    pixels[i] = at->second;
  }
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = image.width;
  out.height = image.height;
  bool written;
  if (fits) {
    out.format = PNG_FORMAT_RGB_COLORMAP;
    out.colormap_entries = png_uint_32(index.size());
    written = png_image_write_to_file(&out, outPath, 0, pixels.data(), 0, colourMap.data());
  } else {
    out.format = PNG_FORMAT_RGB;
    written = png_image_write_to_file(&out, outPath, 0, rgb.data(), 0, nullptr);
  }
  if (!written) {
    std::cerr << "golden_tool: cannot write " << outPath << ": " << out.message << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string job = argc > 1 ? argv[1] : "";
  if (argc == 4 && job == "script") return DeriveScript(argv[2], argv[3]);
  if (argc == 4 && job == "pixels") return WritePixels(argv[2], argv[3]);
  if (argc == 4 && job == "reference") return WriteReference(argv[2], argv[3]);
  std::cerr << "usage: golden_tool script IN OUT | golden_tool pixels PNG OUT | golden_tool "
               "reference PNG OUT\n";
  return 2;
}
