// The window host: picture placement, key mapping, and a real window (when there is a display)
// that shows VRAM through the DAC, takes keys and the mouse, and plays the FM chip.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/common/session.h"
#include "host/headless/headless_host.h"
#include "host/sdl/keymap.h"
#include "host/sdl/sdl_host.h"
#include "shell/game.h"
#include "test_util.h"

// Libraries SDL loads for a real display keep a few allocations until exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace host {
namespace {

pc::Machine& M() { return pc::TheMachine(); }

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(SdlPlacement, PictureIsFourByThreeLetterboxed) {
  struct Case {
    int w, h;
    SDL_Rect want;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {800, 1200, {0, 300, 800, 600}},
      {321, 240, {0, 0, 320, 240}},
      {0, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SDL_Rect r = FitAspect(c.w, c.h);
    EXPECT_TRUE(SameRect(r, c.want))
        << c.w << "x" << c.h << " -> " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

TEST(SdlPlacement, WindowPositionsMapIntoTheScreenClamped) {
  const SDL_Rect dest{240, 0, 1440, 1080};
  struct Case {
    int wx, wy, sx, sy;
  };
  const Case cases[] = {
      {240, 0, 0, 0},         {960, 540, 160, 100}, {1679, 1079, 319, 199}, {100, 500, 0, 92},
      {2000, 2000, 319, 199}, {-5, -5, 0, 0},       {244, 5, 0, 0},         {245, 6, 1, 1},
  };
  for (const Case& c : cases) {
    int sx, sy;
    WindowToScreen(dest, c.wx, c.wy, sx, sy);
    EXPECT_EQ(sx, c.sx) << c.wx << "," << c.wy;
    EXPECT_EQ(sy, c.sy) << c.wx << "," << c.wy;
  }
}

TEST(SdlKeymap, PositionsGiveSet1Codes) {
  const std::pair<SDL_Scancode, KeyCode> cases[] = {
      {SDL_SCANCODE_A, {0x1E}},
      {SDL_SCANCODE_ESCAPE, {0x01}},
      {SDL_SCANCODE_RETURN, {0x1C}},
      {SDL_SCANCODE_KP_ENTER, {0x1C, true}},
      {SDL_SCANCODE_LCTRL, {0x1D}},
      {SDL_SCANCODE_RCTRL, {0x1D, true}},
      {SDL_SCANCODE_LALT, {0x38}},
      {SDL_SCANCODE_RALT, {0x38, true}},
      {SDL_SCANCODE_UP, {0x48, true}},
      {SDL_SCANCODE_KP_8, {0x48}},
      {SDL_SCANCODE_DELETE, {0x53, true}},
      {SDL_SCANCODE_KP_PERIOD, {0x53}},
      {SDL_SCANCODE_F10, {0x44}},
      {SDL_SCANCODE_F12, {0x58}},
      {SDL_SCANCODE_GRAVE, {0x29}},
      {SDL_SCANCODE_RSHIFT, {0x36}},
  };
  for (const auto& [sdl, want] : cases) {
    KeyCode key;
    ASSERT_TRUE(SdlScancodeToSet1(sdl, key)) << SDL_GetScancodeName(sdl);
    EXPECT_EQ(key, want) << SDL_GetScancodeName(sdl);
  }
  KeyCode key;
  EXPECT_FALSE(SdlScancodeToSet1(SDL_SCANCODE_APPLICATION, key));
  EXPECT_FALSE(SdlScancodeToSet1(SDL_SCANCODE_UNKNOWN, key));
}

void IdleUntil(uint64_t cycle) {
  while (M().Now() < cycle) M().Idle();
}

void PushKey(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  SDL_PushEvent(&e);
}

// A window host opened with `options`, a fresh machine attached to it.
struct OpenedWindow {
  explicit OpenedWindow(const SdlOptions& options) : host(options, err) {
    std::string error;
    opened = host.Open(error);
    EXPECT_TRUE(opened) << error;
    if (opened) host.Attach(machine);
  }
  std::ostringstream err;
  SdlHost host;
  pc::Machine machine;
  bool opened = false;
};

void PushButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

uint16_t ButtonsRead() {
  pc::Regs r;
  r.ax = 3;
  M().Interrupt(0x33, r);
  return r.bx;
}

// A click whose press and release both come before the game reads the mouse again is still
// seen, once: the press is held until it has been read.
TEST(SdlWindow, AClickShorterThanThePollIsReadOnce) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SdlOptions options;
  options.mute = true;
  OpenedWindow window(options);
  ASSERT_TRUE(window.opened);
  std::ostringstream out;
  std::vector<uint16_t> reads;
  int status = RunSession(
      window.machine, window.host,
      [&] {
        pc::Regs r;
        r.ax = 0x13;
        M().Interrupt(0x10, r);
        IdleUntil(pc::kPitHz / 5);
        PushButton(SDL_MOUSEBUTTONDOWN, 10, 10);
        PushButton(SDL_MOUSEBUTTONUP, 10, 10);
        IdleUntil(pc::kPitHz * 2 / 5);  // both taken, with no read between them
        reads.push_back(ButtonsRead());
        IdleUntil(pc::kPitHz * 3 / 5);
        reads.push_back(ButtonsRead());
        // A press the game read before its release is let go at once.
        PushButton(SDL_MOUSEBUTTONDOWN, 10, 10);
        IdleUntil(pc::kPitHz * 4 / 5);
        reads.push_back(ButtonsRead());
        PushButton(SDL_MOUSEBUTTONUP, 10, 10);
        IdleUntil(pc::kPitHz);
        reads.push_back(ButtonsRead());
      },
      out);
  window.host.Detach(window.machine);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(reads, (std::vector<uint16_t>{1, 0, 1, 0}));
}

TEST(SdlWindow, ShowsVramTakesInputAndPlaysTheFmChip) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  // No sound server is needed: the dummy device takes the queue like a real one.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto dir = testing::ScratchDir("sdl");
  SdlOptions options;
  options.scale = 2;
  options.wavPath = (dir / "tone.wav").string();
  options.screenshotAt = 0.5;
  options.screenshotPath = (dir / "window.png").string();
  OpenedWindow window(options);
  ASSERT_TRUE(window.opened);
  SdlHost& host = window.host;
  pc::Machine& machine = window.machine;
  std::ostringstream out;

  pc::Regs mouse;
  uint8_t character = 0, scan = 0;
  uint64_t framesStill = 0, framesMoving = 0;
  int status = RunSession(
      machine, host,
      [&] {
        pc::Regs r;
        r.ax = 0x13;
        M().Interrupt(0x10, r);
        // Left half colour 1, right half colour 2.
        for (int y = 0; y < 200; ++y) {
          for (int x = 0; x < 320; ++x) M().Vram()[y * 320 + x] = x < 160 ? 1 : 2;
        }
        M().Out(0x3C8, 1);
        for (uint8_t v : {63, 0, 0, 0, 32, 63}) M().Out(0x3C9, v);
        r.ax = 7, r.cx = 0, r.dx = 622;
        M().Interrupt(0x33, r);
        r.ax = 8, r.cx = 0, r.dx = 190;
        M().Interrupt(0x33, r);

        // The display's own first events (pointer entering the new window) come first.
        IdleUntil(pc::kPitHz / 5);
        int w, h;
        SDL_GetWindowSize(host.Window(), &w, &h);
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
        PushKey(SDL_KEYUP, SDL_SCANCODE_A);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = w / 4;
        e.motion.y = h / 2;
        SDL_PushEvent(&e);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = w / 4;
        e.button.y = h / 2;
        SDL_PushEvent(&e);

        testing::PlayTone();

        IdleUntil(pc::kPitHz * 2 / 5);
        uint16_t head = M().Peek16(0x40, pc::kKbdHead);
        if (head != M().Peek16(0x40, pc::kKbdTail)) {
          character = M().Peek8(0x40, head);
          scan = M().Peek8(0x40, head + 1);
        }
        mouse.ax = 3;
        M().Interrupt(0x33, mouse);

        // A still picture is presented once, whatever the number of retraces.
        IdleUntil(pc::kPitHz);
        uint64_t before = host.FramesPresented();
        IdleUntil(2 * pc::kPitHz);
        framesStill = host.FramesPresented() - before;
        // A picture that changes all the time is presented at most once a retrace.
        before = host.FramesPresented();
        while (M().Now() < 3 * pc::kPitHz) {
          M().Vram()[0]++;
          M().Idle();
        }
        framesMoving = host.FramesPresented() - before;
      },
      out);
  host.Detach(machine);
  ASSERT_TRUE(host.CloseRecording());
  EXPECT_EQ(status, 0);

  EXPECT_EQ(character, 'a');
  EXPECT_EQ(scan, 0x1E);
  EXPECT_NEAR(mouse.cx, 160, 4);  // a quarter of the window: screen x 80, doubled
  EXPECT_NEAR(mouse.dx, 100, 2);
  EXPECT_EQ(mouse.bx, 1);
  EXPECT_LE(framesStill, 1u);
  EXPECT_LE(framesMoving, 71u);
  EXPECT_GE(framesMoving, 50u);

  ASSERT_TRUE(host.ScreenshotTaken());
  testing::Picture p;
  ASSERT_TRUE(testing::ReadPng(dir / "window.png", p)) << window.err.str();
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  const uint8_t* left = p.At(160, 240);
  const uint8_t* right = p.At(480, 240);
  EXPECT_EQ(left[0], 255);
  EXPECT_EQ(left[1], 0);
  EXPECT_EQ(right[1], 130);
  EXPECT_EQ(right[2], 255);

  std::vector<uint8_t> wav = testing::ReadBytes(dir / "tone.wav");
  ASSERT_GT(wav.size(), 44u + 4u * pc::kAudioRate);
  int peak = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    peak = std::max(peak, std::abs(int(int16_t(testing::Le16(&wav[i])))));
  }
  EXPECT_GT(peak, 1000);
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// SIGTERM acts as the window's close: the game goes on to leave as from the menu, but what it
// still shows is not waited for; a screen that never leaves is ended as by a second close.
TEST(SdlWindow, ASignalClosesAndTheWayOutRunsWithoutTheClock) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SdlRun window;
  window.options.mute = true;
  bool closed = false, waitedOut = false, forcedExit = false;
  const auto start = std::chrono::steady_clock::now();
  double wallAtEnd = 0;
  std::ostringstream out, err;
  const int status = RunSdl(
      window,
      [&] {
        M().SetForcedExitHandler([&] { forcedExit = true; });
        std::raise(SIGTERM);
        M().Idle();
        closed = M().CloseRequested();
        // A banner's 20 s, as the game would wait them on its way out.
        const uint64_t until = M().Now() + 20 * uint64_t(pc::kPitHz);
        while (M().Now() < until) M().Idle();
        waitedOut = true;
        wallAtEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (;;) M().Idle();  // a screen that ignores the close
      },
      out, err);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(waitedOut);
  EXPECT_TRUE(forcedExit);
  EXPECT_LT(wallAtEnd, 10.0) << "the 20 s were waited in real time";
}

// The real game in a real window: left alone, it shows the credits rising over their picture,
// and the window shows them as the headless host's snapshot of the same moment does (both
// machines power on at the same fixed time, so the game draws the same).
TEST(SdlWindow, ShowsTheCreditsAsTheHeadlessHostDoes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  const std::filesystem::path build(KORVANTA_BINARY_DIR);
  if (!std::filesystem::exists(build / "korvanta.dat")) GTEST_SKIP() << "no korvanta.dat built";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const auto dir = testing::ScratchDir("demo");
  constexpr double kAt = 30;  // the credits are scrolling, their picture fully up
  const auto game = [] { RunGame({"3"}); };
  auto settingsIn = [&](const std::string& folder) {
    pc::MachineSettings s;
    std::filesystem::create_directories(dir / folder);
    s.directory = (dir / folder).string();
    s.readOnlyDirs = {build.string(), (build / "demo").string()};
    s.startTime = 771681600;
    return s;
  };
  std::ostringstream out, err;

  HeadlessRun headless;
  headless.settings = settingsIn("headless");
  headless.scriptPath = (dir / "script.txt").string();
  std::ofstream(headless.scriptPath) << "wait " << kAt << "\nsnap reference.png\nquit\nquit\n";
  headless.options.snapDir = dir.string();
  headless.options.maxSeconds = 120;
  ASSERT_EQ(RunHeadless(headless, game, out, err), 0) << err.str();

  testing::Picture reference;
  ASSERT_TRUE(testing::ReadPng(dir / "reference.png", reference));
  ASSERT_EQ(reference.width, 320);
  // The renderer the machine offers, and the software one, whose picture the host scales itself.
  for (const char* driver : {"", "software"}) {
    SCOPED_TRACE(std::string("render driver ") + driver);
    if (*driver) {
      setenv("SDL_RENDER_DRIVER", driver, 1);
    } else {
      unsetenv("SDL_RENDER_DRIVER");
    }
    SdlRun window;
    window.settings = settingsIn(std::string("window") + driver);
    window.options.scale = 2;
    window.options.mute = true;
    window.options.screenshotAt = kAt;
    window.options.screenshotPath = (dir / "window.png").string();
    window.options.closeAfterScreenshot = true;
    ASSERT_EQ(RunSdl(window, game, out, err), 0) << err.str();

    testing::Picture shot;
    ASSERT_TRUE(testing::ReadPng(dir / "window.png", shot));
    // Each screen pixel, sampled at its centre in the smoothed 4:3 window picture. The two
    // pictures may be a frame apart, and smoothing blurs the edges, so most, not all, agree.
    int same = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint8_t* a = reference.At(x, y);
        const uint8_t* b = shot.At((2 * x + 1) * shot.width / 640, (2 * y + 1) * shot.height / 400);
        bool close = true;
        for (int c = 0; c < 3; ++c) close = close && std::abs(a[c] - b[c]) <= 40;
        same += close;
      }
    }
    EXPECT_GT(same, 320 * 200 * 85 / 100) << "window and headless pictures differ";
  }
  unsetenv("SDL_RENDER_DRIVER");
}

}  // namespace
}  // namespace host
