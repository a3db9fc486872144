// Video BIOS services, the DAC ports, the retrace timing and the text screen.
#include "pc/vga.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/machine.h"

namespace {

// Calls the video BIOS through interrupt 10h and the video ports through In and Out, then checks
// the result in video memory, the DAC table and the text screen. A service takes its function
// number in AH and its other arguments in further registers, which a test fills in after this
// helper has set AX. Answers come back in the same Regs object. The retrace tests compare the
// status port with pure functions of emulated time, so frame starts can be checked to the clock.
pc::Regs Ax(uint16_t ax) {
  pc::Regs r;
  r.ax = ax;
  return r;
}

TEST(VgaMode, SetModeClearsItsMemory) {
  pc::Machine m;
  EXPECT_EQ(m.VideoMode(), 3);
  // A non-zero fill makes the clearing visible.
  std::memset(m.Vram(), 0x55, 0x10000);
  pc::Regs r = Ax(0x0013);
  m.Interrupt(0x10, r);
  EXPECT_EQ(m.VideoMode(), 0x13);
  EXPECT_EQ(m.Vram()[0], 0);
  EXPECT_EQ(m.Vram()[203 * 320 + 319], 0) << "rows 200..203 exist and are cleared";
  // 204 rows of 320 bytes end at 65280, so this byte lies past the last full row: the mode set
  // clears the whole 64 KB.
  EXPECT_EQ(m.Vram()[0xFFFF], 0);

  std::memset(m.Mem(pc::kTextBuffer), 'x', 4000);
  r = Ax(0x0003);
  m.Interrupt(0x10, r);
  EXPECT_EQ(m.VideoMode(), 3);
  const uint8_t* cells = m.TextCells();
  // A blank text cell is a space with attribute 07h, not two zero bytes.
  for (int i = 0; i < 80 * 25; ++i) {
    ASSERT_EQ(cells[2 * i], ' ');
    ASSERT_EQ(cells[2 * i + 1], 0x07);
  }
  EXPECT_TRUE(m.TextScreenLines().empty());
}

TEST(Dac, PortsWriteAndReadWithAutoIncrementAndSixBitMask) {
  pc::Machine m;
  m.Out(0x3C8, 254);
  // Three bytes fill one register, so the nine values go to 254, 255 and 0. Six bits are kept: FFh
  // becomes 63 and 40h becomes 0.
  for (uint8_t v : {1, 2, 3, 0xFF, 0x40, 63, 7, 8, 9}) m.Out(0x3C9, v);  // wraps to 0
  const uint8_t* dac = m.Dac();
  EXPECT_EQ(dac[254 * 3 + 0], 1);
  EXPECT_EQ(dac[254 * 3 + 2], 3);
  EXPECT_EQ(dac[255 * 3 + 0], 63);
  EXPECT_EQ(dac[255 * 3 + 1], 0);
  EXPECT_EQ(dac[255 * 3 + 2], 63);
  EXPECT_EQ(dac[0], 7);
  m.Out(0x3C7, 255);
  EXPECT_EQ(m.In(0x3C9), 63);
  EXPECT_EQ(m.In(0x3C9), 0);
  EXPECT_EQ(m.In(0x3C9), 63);
  EXPECT_EQ(m.In(0x3C9), 7) << "the read index moves on to register 0";
}

TEST(Dac, BiosSingleBlockAndGreyServices) {
  pc::Machine m;
  pc::Regs r = Ax(0x1010);
  r.bx = 5;
  r.dx = 0x3F00;  // red in DH
  r.cx = 0x2A15;  // green CH, blue CL
  m.Interrupt(0x10, r);
  // Register 5 starts at byte 5 * 3 = 15 of the table.
  EXPECT_EQ(m.Dac()[15], 63);
  EXPECT_EQ(m.Dac()[16], 42);
  EXPECT_EQ(m.Dac()[17], 21);

  // A block of three from a table in emulated memory at 2000:0010.
  const uint8_t table[9] = {10, 20, 30, 40, 50, 60, 0xFF, 0, 1};
  std::memcpy(m.Ptr(0x2000, 0x10), table, 9);
  r = Ax(0x1012);
  r.bx = 100;
  r.cx = 3;
  // ES:DX points to the table, BX is the first register and CX the number of registers.
  r.es = 0x2000;
  r.dx = 0x10;
  m.Interrupt(0x10, r);
  // The comparison stops after six bytes because the seventh, FFh, is stored as 63.
  EXPECT_EQ(std::memcmp(m.Dac() + 300, table, 6), 0);
  EXPECT_EQ(m.Dac()[306], 63) << "masked to six bits";

  // Grey sum over registers 100..101 only.
  r = Ax(0x101B);
  r.bx = 100;
  r.cx = 2;
  m.Interrupt(0x10, r);
  // The weights add up to 256, and 128 rounds to the nearest value: 4758 >> 8 = 18 here and 12438
  // >> 8 = 48 for the next register.
  uint8_t grey100 = (77 * 10 + 151 * 20 + 28 * 30 + 128) >> 8;
  uint8_t grey101 = (77 * 40 + 151 * 50 + 28 * 60 + 128) >> 8;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(m.Dac()[300 + c], grey100);
    EXPECT_EQ(m.Dac()[303 + c], grey101);
  }
  EXPECT_EQ(m.Dac()[306], 63) << "registers outside the range keep their colour";
  EXPECT_EQ(m.Dac()[307], 0);

  r = Ax(0x101B);
  r.bx = 0;
  // A count of 256 covers the whole table, so register 5 from the first call turns grey as well.
  r.cx = 256;
  m.Interrupt(0x10, r);
  EXPECT_EQ(m.Dac()[15], (77 * 63 + 151 * 42 + 28 * 21 + 128) >> 8);
}

TEST(Dac, DisplayCombinationWithAndWithoutVga) {
  for (bool vga : {true, false}) {
    pc::MachineSettings s;
    s.vga = vga;
    pc::Machine m(s);
    pc::Regs r = Ax(0x1A00);
    m.Interrupt(0x10, r);
    // AL is the same either way, so a program has to look at BL to learn whether there is a VGA.
    EXPECT_EQ(r.al(), 0x1A);
    EXPECT_EQ(r.bl(), vga ? 8 : 0);
  }
}

// A loop waiting for the start of the next retrace, as the game writes it.
void WaitRetrace(pc::Machine& m) {
  while (m.In(0x3DA) & 8) m.Idle();
  while (!(m.In(0x3DA) & 8)) m.Idle();
}

TEST(Retrace, WaitReturnsAtTheStartOfTheNextFrame) {
  pc::Machine m;
  EXPECT_TRUE(m.InRetrace()) << "frame 0 starts with the pulse";
  // The wait begins inside the pulse of frame 0. It first lets that pulse end, so it returns at
  // frame 1 and not at once.
  WaitRetrace(m);
  EXPECT_EQ(m.Now(), pc::retrace::FrameStart(1));
  // Adding 69 before dividing by 70 rounds up: 17045.46 becomes 17046.
  EXPECT_EQ(m.Now(), (uint64_t(pc::kPitHz) + 69) / 70);
  for (int i = 0; i < 63; ++i) WaitRetrace(m);
  EXPECT_EQ(m.Now(), pc::retrace::FrameStart(64));
  EXPECT_NEAR(double(m.Now()) / pc::kPitHz, 64.0 / 70, 1e-6);
}

TEST(Retrace, PulseTimingIsExactOverLongRuns) {
  // A day of frames: the k-th frame starts at ceil(k * kPitHz / 70), never drifting.
  uint64_t day = 70ull * 86400;
  // Each start is computed from the frame number, not by adding a rounded length, so whole seconds
  // come out exact.
  EXPECT_EQ(pc::retrace::FrameStart(day), uint64_t(pc::kPitHz) * 86400);
  uint64_t start = pc::retrace::FrameStart(12345), end = pc::retrace::PulseEnd(12345);
  EXPECT_GT(end, start);
  EXPECT_LT(end - start, 80u);  // two of 449 lines: about 64 us
  EXPECT_TRUE(pc::retrace::Active(start));
  EXPECT_TRUE(pc::retrace::Active(end - 1));
  // The pulse includes its start and excludes its end.
  EXPECT_FALSE(pc::retrace::Active(end));
  EXPECT_FALSE(pc::retrace::Active(start - 1));
  // Asked at an edge, NextEdge gives the following one. If it returned the same time, a wait loop
  // would never move on.
  EXPECT_EQ(pc::retrace::NextEdge(start), end);
  EXPECT_EQ(pc::retrace::NextEdge(end), pc::retrace::FrameStart(12346));
}

TEST(TextScreen, LinesAreTrimmedAndTrailingEmptyRowsDropped) {
  pc::Machine m;
  uint8_t* cells = m.Mem(pc::kTextBuffer);
  auto put = [&](int row, int col, const char* s) {
    // A cell is two bytes; only the character is written and the attribute stays.
    for (int i = 0; s[i]; ++i) cells[(row * 80 + col + i) * 2] = uint8_t(s[i]);
  };
  put(0, 0, "Koniec ");
  put(2, 3, "gry");
  put(3, 79, "x");
  // Row 1 is kept as an empty string because text follows it, and leading spaces stay, 79 of them
  // in row 3.
  EXPECT_EQ(m.TextScreenLines(),
            (std::vector<std::string>{"Koniec", "", "   gry", std::string(79, ' ') + "x"}));
}

TEST(TextScreen, TeletypeWritesAtTheCursorAndScrolls) {
  pc::Machine m;
  for (char c : std::string("ab\r\ncd")) {
    // The cast keeps a negative char from spreading its sign bits into AH, the function number.
    pc::Regs r = Ax(0x0E00 | uint8_t(c));
    m.Interrupt(0x10, r);
  }
  EXPECT_EQ(m.TextScreenLines(), (std::vector<std::string>{"ab", "cd"}));
  // The cursor is on row 1, so 23 line feeds bring it to row 24, the last one, and the 24th
  // scrolls.
  for (int i = 0; i < 24; ++i) {
    pc::Regs r = Ax(0x0E0A);
    m.Interrupt(0x10, r);
  }
  EXPECT_EQ(m.TextScreenLines().front(), "cd") << "one line scrolled off";
}

}  // namespace
