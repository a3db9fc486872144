// PNG and WAV files, the screen renderings behind them, and the text screen for a terminal.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/common/font8x16.h"
#include "host/common/png.h"
#include "host/common/safe_write.h"
#include "host/common/screen.h"
#include "host/common/wav.h"
#include "test_util.h"

namespace host {
namespace {

// Runs `write` with files limited to `bytes` (a disk that fills up), SIGXFSZ ignored as the
// programs ignore it.
bool UnderFileSizeLimit(rlim_t bytes, const std::function<bool()>& write) {
  struct rlimit saved {};
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return true;
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tight = saved;
  tight.rlim_cur = bytes;
  bool ok = true;
  if (setrlimit(RLIMIT_FSIZE, &tight) == 0) ok = write();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  return ok;
}

using testing::Le16;
using testing::Le32;

TEST(Png, WritesWhatIsReadBack) {
  auto dir = testing::ScratchDir("png");
  const int w = 5, h = 3;
  std::vector<uint8_t> rgb(w * h * 3);
  // 37 is odd, so all 45 bytes differ and a swapped row, column or channel shows. A row is 15
  // bytes, so padding to a multiple of four would show too.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 + 1);
  ASSERT_TRUE(WritePng((dir / "a.png").string(), w, h, rgb.data()));
  testing::Picture p;
  ASSERT_TRUE(testing::ReadPng(dir / "a.png", p));
  EXPECT_EQ(p.width, w);
  EXPECT_EQ(p.height, h);
  EXPECT_EQ(p.rgb, rgb);
}

TEST(Png, FailsCleanlyOnBadTargets) {
  auto dir = testing::ScratchDir("png");
  uint8_t px[3] = {1, 2, 3};
  EXPECT_FALSE(WritePng((dir / "missing" / "a.png").string(), 1, 1, px));
  EXPECT_FALSE(WritePng((dir / "z.png").string(), 0, 1, px));
  EXPECT_FALSE(WritePng((dir / "z.png").string(), 1, 1, nullptr));
  // The zero width and the null pixels must be refused without leaving even an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "z.png"));
}

// Neither a failed write nor a target that is no plain file loses what was there.
TEST(Png, FailedWriteLeavesTheOldFileAndNoTemporary) {
  auto dir = testing::ScratchDir("png_keep");
  const std::filesystem::path old = dir / "old.png";
  std::vector<uint8_t> rgb(64 * 64 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7919 >> 3);
  ASSERT_TRUE(WritePng(old.string(), 2, 2, rgb.data()));
  std::filesystem::permissions(old, std::filesystem::perms(0640));
  const std::vector<uint8_t> before = testing::ReadBytes(old);
  // A disk that fills up after a few bytes: the new picture cannot be written whole.
  EXPECT_FALSE(UnderFileSizeLimit(100, [&] { return WritePng(old.string(), 64, 64, rgb.data()); }));
  EXPECT_EQ(testing::ReadBytes(old), before);
  // A device behind a link: refused, the link kept.
  const std::filesystem::path link = dir / "dev.png";
  std::filesystem::create_symlink("/dev/full", link);
  EXPECT_FALSE(WritePng(link.string(), 2, 2, rgb.data()));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // A successful write over the old file keeps its rights.
  ASSERT_TRUE(WritePng(old.string(), 3, 3, rgb.data()));
  EXPECT_EQ(std::filesystem::status(old).permissions(), std::filesystem::perms(0640));
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2);  // old.png and the link: no temporary left
}

TEST(TerminalText, UnprintableBytesAreEscaped) {
  EXPECT_EQ(EscapeForTerminal("key F1"), "key F1");
  EXPECT_EQ(EscapeForTerminal("a\x1b]0;x\x07\xe9\x7f"), "a\\x1b]0;x\\x07\\xe9\\x7f");
  // Names in UTF-8 stay readable; the C1 controls, broken and overlong sequences do not pass.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87.prg", "za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87.prg"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},                          // CSI as a C1 control
      {"\xc0\x9b", "\\xc0\\x9b"},                // overlong
      {"\xe2\x82", "\\xe2\\x82"},                // cut short
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},       // a surrogate
      {"\xf0\x9f\x9a\x80", "\xf0\x9f\x9a\x80"},  // beyond the first plane
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeForTerminal(c.text), c.shown) << c.text;
}

TEST(VgaRendering, PixelsGoThroughTheDacWidenedToEightBits) {
  std::vector<uint8_t> vram(64000, 0);
  std::array<uint8_t, 768> dac{};
  // 6-bit levels become (v << 2) | (v >> 4): 63 -> 255, 32 -> 130, 1 -> 4, 0 -> 0.
  dac[3 * 7 + 0] = 63, dac[3 * 7 + 1] = 32, dac[3 * 7 + 2] = 1;
  // 16 becomes 64 | 1 = 65, and 0xFF is cut to 63, which gives 255.
  dac[3 * 255 + 0] = 0, dac[3 * 255 + 1] = 16, dac[3 * 255 + 2] = 0xFF;  // high bits ignored
  vram[0] = 7;
  vram[319] = 255;
  // Column 5 of the last row: a wrong row length or a picture stored upside down would move this
  // pixel.
  vram[199 * 320 + 5] = 7;
  auto dir = testing::ScratchDir("vga");
  ASSERT_TRUE(WriteVgaPng((dir / "v.png").string(), vram.data(), dac.data()));
  testing::Picture p;
  ASSERT_TRUE(testing::ReadPng(dir / "v.png", p));
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 200);
  const std::array<uint8_t, 3> seven{255, 130, 4}, top{0, 65, 255}, black{0, 0, 0};
  auto px = [&](int x, int y) {
    const uint8_t* c = p.At(x, y);
    return std::array<uint8_t, 3>{c[0], c[1], c[2]};
  };
  EXPECT_EQ(px(0, 0), seven);
  EXPECT_EQ(px(319, 0), top);
  EXPECT_EQ(px(5, 199), seven);
  EXPECT_EQ(px(1, 0), black);
}

TEST(TextRendering, GlyphsInTheirAttributeColours) {
  // 80 x 25 cells of two bytes, character then attribute. Zeroed cells are black on black.
  std::vector<uint8_t> cells(4000, 0);
  // 'H' light grey on black in the top-left cell, a full block yellow on blue at row 24 col 79.
  cells[0] = 'H', cells[1] = 0x07;
  // In 0x1E the low half, 14, is the yellow foreground and the high half, 1, the blue background.
  // A full block hides the background, so both corners checked below, (632, 384) and (639, 399),
  // must be yellow.
  cells[(24 * 80 + 79) * 2] = 0xDB, cells[(24 * 80 + 79) * 2 + 1] = 0x1E;
  Frame f;
  RenderText(cells.data(), f);
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 400);
  auto px = [&](int x, int y) {
    const uint8_t* c = &f.rgb[(size_t(y) * 640 + x) * 3];
    return std::array<uint8_t, 3>{c[0], c[1], c[2]};
  };
  const std::array<uint8_t, 3> grey{0xAA, 0xAA, 0xAA}, black{0, 0, 0}, yellow{0xFF, 0xFF, 0x55};
  // The H's left stem runs down column 1 over its whole height; its middle is open above the
  // bar.
  const uint8_t* h = GlyphRows('H');
  // Bit 7 is the leftmost pixel, so 0x40 is column 1. The loop follows whatever the font holds;
  // the fixed points after it make sure that the glyph really looks like an H.
  for (int y = 1; y < 15; ++y) EXPECT_EQ(px(1, y), (h[y] & 0x40) ? grey : black) << y;
  EXPECT_EQ(px(1, 5), grey);
  EXPECT_EQ(px(3, 3), black);
  EXPECT_EQ(px(3, 7), grey);  // the bar
  EXPECT_EQ(px(0, 0), black);
  EXPECT_EQ(px(639, 399), yellow);
  EXPECT_EQ(px(632, 384), yellow);
}

TEST(Font, EveryPrintableCharacterIsDrawnAndDistinct) {
  // Starts at 33 because the space, 32, is rightly blank.
  for (int c = 33; c < 127; ++c) {
    const uint8_t* g = GlyphRows(static_cast<uint8_t>(c));
    int lit = 0;
    // Counts rows with something in them, not pixels.
    for (int y = 0; y < 16; ++y) lit += g[y] != 0;
    EXPECT_GT(lit, 0) << "char " << c;
    // Comparing only with earlier characters covers each pair once.
    for (int d = 33; d < c; ++d) {
      EXPECT_NE(std::memcmp(g, GlyphRows(static_cast<uint8_t>(d)), 16), 0) << c << " vs " << d;
    }
  }
  // Box lines reach the cell edges so frames join up.
  EXPECT_EQ(GlyphRows(0xC4)[8], 0xFF);                                   // horizontal
  // The line must be lit in both the top and the bottom row, or stacked cells would show gaps.
  EXPECT_TRUE(GlyphRows(0xB3)[0] & 0x10 && GlyphRows(0xB3)[15] & 0x10);  // vertical
  EXPECT_EQ(GlyphRows(0xCD)[7], 0xFF);                                   // double horizontal
  EXPECT_EQ(GlyphRows(0xCD)[9], 0xFF);
}

TEST(TerminalText, LineCharactersBecomeUnicode) {
  EXPECT_EQ(TextLineToUtf8(" Dziekujemy."), " Dziekujemy.");
  EXPECT_EQ(TextLineToUtf8(std::string("\xC9\xCD\xBB")), "\u2554\u2550\u2557");
  // The literal is split because \x01b would be read as the single byte 0x1B. The length 5 is
  // given because the zero byte would otherwise end the string. Both control bytes come out as
  // blanks.
  EXPECT_EQ(TextLineToUtf8(std::string("a\x01"
                                       "b\0c",
                                       5)),
            "a b c");
  // Zero bytes at the end are dropped rather than turned into trailing blanks.
  EXPECT_EQ(TextLineToUtf8(std::string("x\0\0", 3)), "x");
}

TEST(Wav, HeaderAndSamplesReadBack) {
  auto dir = testing::ScratchDir("wav");
  auto path = dir / "a.wav";
  {
    WavWriter w;
    ASSERT_TRUE(w.Open(path.string()));
    const int16_t frames[] = {1, -1, 32767, -32768, 256, 0};
    // Counts are in stereo frames, not samples: two frames use four values, so the next call
    // starts at frames + 4.
    w.Write(frames, 2);
    w.Write(frames + 4, 1);
    EXPECT_EQ(w.FramesWritten(), 3u);
    ASSERT_TRUE(w.Close());
  }
  std::vector<uint8_t> b = testing::ReadBytes(path);
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size leaves out its own 8-byte header: 44 + 12 - 8 = 48.
  EXPECT_EQ(Le32(&b[4]), 36u + 12u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(&b[16]), 16u);
  EXPECT_EQ(Le16(&b[20]), 1);  // PCM
  EXPECT_EQ(Le16(&b[22]), 2);  // stereo
  EXPECT_EQ(Le32(&b[24]), uint32_t(pc::kAudioRate));
  EXPECT_EQ(Le32(&b[28]), uint32_t(pc::kAudioRate) * 4);
  EXPECT_EQ(Le16(&b[32]), 4);
  EXPECT_EQ(Le16(&b[34]), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(Le32(&b[40]), 12u);
  const int16_t want[] = {1, -1, 32767, -32768, 256, 0};
  // The extremes 32767 and -32768 show that samples keep their sign and byte order, and 1, -1 that
  // left comes before right.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(int16_t(Le16(&b[44 + 2 * i])), want[i]) << i;
}

// A recording that cannot be written whole (a file-size limit) leaves the old file, and one
// onto a FIFO is refused before anything is written.
TEST(Wav, FailedRecordingKeepsTheOldFile) {
  auto dir = testing::ScratchDir("wav_keep");
  const std::filesystem::path old = dir / "old.wav";
  { std::ofstream(old) << "old"; }
  std::vector<int16_t> frames(20000, 1234);
  EXPECT_FALSE(UnderFileSizeLimit(4096, [&] {
    WavWriter w;
    const bool opened = w.Open(old.string());
    w.Write(frames.data(), frames.size() / 2);
    return opened && w.Close();
  }));
  EXPECT_EQ(testing::ReadBytes(old), std::vector<uint8_t>({'o', 'l', 'd'}));
  const std::filesystem::path fifo = dir / "pipe.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WavWriter w;
  EXPECT_FALSE(w.Open(fifo.string()));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(Wav, EmptyRecordingIsAValidFileAndDestructorCloses) {
  auto dir = testing::ScratchDir("wav");
  {
    // Left open on purpose: leaving the block must finish the header without a call to Close.
    WavWriter w;
    ASSERT_TRUE(w.Open((dir / "e.wav").string()));
  }
  std::vector<uint8_t> b = testing::ReadBytes(dir / "e.wav");
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(Le32(&b[4]), 36u);
  EXPECT_EQ(Le32(&b[40]), 0u);
  WavWriter w;
  EXPECT_FALSE(w.Open((dir / "no" / "x.wav").string()));
  EXPECT_FALSE(w.IsOpen());
}

}  // namespace
}  // namespace host
