// The window host: SDL2 video, input and audio, emulated time following the wall clock.
#include "host/sdl/sdl_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/common/png.h"
#include "host/common/safe_write.h"
#include "host/common/session.h"
#include "host/sdl/frame_window.h"
#include "host/sdl/keymap.h"
#include "pc/retrace_timing.h"

namespace host {
namespace {

constexpr uint64_t kRetraceCycles = pc::kPitHz / 70;
constexpr uint64_t kCyclesPerMs = pc::kPitHz / 1000;
// With sound on, the queue is topped up at least this often.
constexpr uint64_t kAudioWakeCycles = pc::kPitHz / 100;
// When the game fell this far behind the wall clock (a stall, a debugger), time resumes from
// where the game is instead of racing to catch up.
constexpr uint64_t kMaxLagCycles = pc::kPitHz / 4;
// The audio queue: primed with 50 ms, and what comes while 100 ms are queued is dropped.
constexpr uint32_t kBytesPerFrame = 4;
constexpr uint32_t kPrimeBytes = pc::kAudioRate / 20 * kBytesPerFrame;
constexpr uint32_t kMaxQueuedBytes = pc::kAudioRate / 10 * kBytesPerFrame;

// With nothing to show or play, the game may run this far ahead of the wall clock, so a
// screen that only waits wakes the host a few times a second instead of at every timer tick.
// It sees each tick at its own emulated time all the same.
constexpr uint64_t kQuietLeadCycles = pc::kPitHz / 10;
// After a close the game's remaining waits run without the wall clock; a game still running
// this much emulated time later is ended as by a second close.
constexpr uint64_t kLeavingLimitCycles = pc::kPitHz * 30;

// Ctrl+C in the terminal, SIGTERM, SIGHUP: each counts as one close of the window; the game
// thread looks at the count in every wait.
volatile std::sig_atomic_t gInterrupted = 0;
void OnInterrupt(int) { gInterrupted = gInterrupted + 1; }

struct SignalHandlers {
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old[3]{};
  bool installed = false;
  void Install() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &old[i]);
    installed = true;
  }
  void Restore() {
    if (!installed) return;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old[i], nullptr);
    installed = false;
  }
};
SignalHandlers gSignals;

// The audio library's own diagnostics (a missing sound device makes ALSA print several lines)
// stay off the terminal unless KORVANTA_AUDIO_DEBUG is set: standard error is pointed at
// /dev/null while the device is opened and closed.
struct QuietStderr {
  int saved = -1;
  QuietStderr() {
    if (std::getenv("KORVANTA_AUDIO_DEBUG")) return;
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved = ::dup(2);
    if (saved >= 0) ::dup2(null, 2);
    ::close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
  }
};

}  // namespace

SDL_Rect FitAspect(int w, int h) {
  SDL_Rect r{0, 0, std::max(w, 1), std::max(h, 1)};
  if (int64_t(r.w) * 3 > int64_t(r.h) * 4) {
    r.w = std::max(1, r.h * 4 / 3);
  } else {
    r.h = std::max(1, r.w * 3 / 4);
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

void WindowToScreen(const SDL_Rect& dest, int wx, int wy, int& sx, int& sy) {
  int64_t x = (int64_t(wx) - dest.x) * kVgaWidth / std::max(dest.w, 1);
  int64_t y = (int64_t(wy) - dest.y) * kVgaHeight / std::max(dest.h, 1);
  // Positions left of or above the picture count as its edge.
  if (wx < dest.x) x = 0;
  if (wy < dest.y) y = 0;
  sx = static_cast<int>(std::clamp<int64_t>(x, 0, kVgaWidth - 1));
  sy = static_cast<int>(std::clamp<int64_t>(y, 0, kVgaHeight - 1));
}

SdlHost::SdlHost(SdlOptions options, std::ostream& err) : options_(std::move(options)), err_(err) {
  if (options_.screenshotAt >= 0 && !options_.screenshotPath.empty()) {
    screenshotCycle_ = SecondsToCycles(options_.screenshotAt);
  }
}

SdlHost::~SdlHost() {
  CloseRecording();
  if (audioDevice_) {
    QuietStderr quiet;
    SDL_CloseAudioDevice(audioDevice_);
  }
  if (picture_) SDL_DestroyTexture(picture_);
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (source_) SDL_DestroyTexture(source_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
  gSignals.Restore();
}

bool SdlHost::Open(std::string& error) {
  // Ctrl+C is ours (see Idle), and closing the window is a request, not a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Software rendering draws into the window's own surface; shown through OpenGL (often a
  // software rasteriser itself where there is no GPU) that costs more than the drawing.
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
      driver && SDL_strcasecmp(driver, "software") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!StartVideo(error)) {
    noDisplay_ = true;
    return false;
  }
  sdlStarted_ = true;
  int scale = std::clamp(options_.scale, 1, 16);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Korvanta", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             320 * scale, 240 * scale, flags);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0) {
    maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
  }
  targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  softwareRenderer_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // Pictures in the window's own 32-bit format where the renderer takes it, so that scaling
  // onto the window converts nothing.
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
  if (windowFormat == SDL_PIXELFORMAT_RGB888) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == windowFormat) pictureFormat_ = windowFormat;
    }
  }
  SDL_ShowCursor(SDL_DISABLE);

  if (!options_.mute) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = pc::kAudioRate;
      want.format = AUDIO_S16SYS;
      want.channels = 2;
      want.samples = 1024;
      audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
  }
  if (!options_.mute) {
    if (audioDevice_) {
      SDL_PauseAudioDevice(audioDevice_, 0);
    } else {
      err_ << options_.program << ": no sound (" << SDL_GetError() << "), playing silent\n";
    }
  }
  if (!options_.wavPath.empty() && !wav_.Open(options_.wavPath)) {
    error = "cannot write " + EscapeForTerminal(options_.wavPath);
    return false;
  }
  gInterrupted = 0;
  gSignals.Install();
  perfFrequency_ = SDL_GetPerformanceFrequency();
  return true;
}

void SdlHost::Attach(pc::Machine& m) {
  Reanchor(m.Now());
  // Without a listener the machine skips the synthesis altogether.
  if (audioDevice_ || wav_.IsOpen()) {
    m.SetAudioSink([this](const int16_t* frames, size_t count) { QueueAudio(frames, count); });
  }
}

void SdlHost::Detach(pc::Machine& m) { m.SetAudioSink(nullptr); }

bool SdlHost::CloseRecording() { return wav_.Close(); }

void SdlHost::QueueAudio(const int16_t* frames, size_t count) {
  if (wav_.IsOpen()) wav_.Write(frames, count);
  if (!audioDevice_ || count == 0) return;
  uint32_t queued = SDL_GetQueuedAudioSize(audioDevice_);
  if (queued == 0) {
    // Start (or restart after a stall) with a cushion, so the device never runs dry.
    static const std::vector<uint8_t> silence(kPrimeBytes, 0);
    SDL_QueueAudio(audioDevice_, silence.data(), kPrimeBytes);
  } else if (queued > kMaxQueuedBytes) {
    return;
  }
  SDL_QueueAudio(audioDevice_, frames, static_cast<Uint32>(count * kBytesPerFrame));
}

uint64_t SdlHost::WallCycle() const {
  uint64_t ticks = SDL_GetPerformanceCounter() - anchorPerf_;
  return anchorCycle_ +
         static_cast<uint64_t>(static_cast<unsigned __int128>(ticks) * pc::kPitHz / perfFrequency_);
}

void SdlHost::Reanchor(uint64_t cycle) {
  anchorPerf_ = SDL_GetPerformanceCounter();
  anchorCycle_ = cycle;
}

void SdlHost::ReleaseEverything(pc::Machine& m) {
  for (SDL_Scancode code : held_) {
    KeyCode key;
    if (SdlScancodeToSet1(code, key)) m.KeyUp(key.scan, key.extended);
  }
  held_.clear();
  if (buttons_ || lateRelease_) {
    buttons_ = 0;
    lateRelease_ = 0;
    m.SetButtons(0);
  }
}

void SdlHost::ReleaseLateButtons(pc::Machine& m) {
  if (!lateRelease_) return;
  for (int k = 0; k < 2; ++k) {
    if ((lateRelease_ & (1 << k)) && m.MouseQueries() != pressQuery_[k]) {
      lateRelease_ &= uint16_t(~(1 << k));
    }
  }
  m.SetButtons(buttons_ | lateRelease_);
}

void SdlHost::ToggleFullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
}

SDL_Rect SdlHost::WindowDest() const {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  return FitAspect(w, h);
}

void SdlHost::HandleEvent(pc::Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      SDL_Scancode code = e.key.keysym.scancode;
      if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
          (e.key.keysym.mod & KMOD_ALT)) {
        if (!e.key.repeat) ToggleFullscreen();
        swallowed_ = code;
        break;
      }
      KeyCode key;
      if (!SdlScancodeToSet1(code, key)) break;
      held_.insert(code);
      m.KeyDown(key.scan, key.extended);  // a repeat is the keyboard's typematic
      break;
    }
    case SDL_KEYUP: {
      SDL_Scancode code = e.key.keysym.scancode;
      if (code == swallowed_) {
        swallowed_ = SDL_SCANCODE_UNKNOWN;
        break;
      }
      KeyCode key;
      if (!SdlScancodeToSet1(code, key)) break;
      held_.erase(code);
      m.KeyUp(key.scan, key.extended);
      break;
    }
    case SDL_MOUSEMOTION: {
      int sx, sy;
      WindowToScreen(WindowDest(), e.motion.x, e.motion.y, sx, sy);
      m.SetPointer(sx, sy);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      uint16_t bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                     : e.button.button == SDL_BUTTON_RIGHT ? 2
                                                           : 0;
      if (!bit) break;
      int sx, sy;
      WindowToScreen(WindowDest(), e.button.x, e.button.y, sx, sy);
      m.SetPointer(sx, sy);
      const int k = bit == 1 ? 0 : 1;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        buttons_ |= bit;
        lateRelease_ &= uint16_t(~bit);
        pressQuery_[k] = m.MouseQueries();
      } else {
        buttons_ &= uint16_t(~bit);
        if (m.MouseQueries() == pressQuery_[k]) lateRelease_ |= bit;
      }
      m.SetButtons(buttons_ | lateRelease_);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          m.RequestClose();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys let go of outside the window never come back up.
          ReleaseEverything(m);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw_ = true;
          lastFrame_ = UINT64_MAX;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (scaled_) SDL_DestroyTexture(scaled_);
      scaled_ = nullptr;
      scaledW_ = scaledH_ = 0;
      if (picture_) SDL_DestroyTexture(picture_);
      picture_ = nullptr;
      pictureW_ = pictureH_ = 0;
      scaledFresh_ = sourceFresh_ = pictureFresh_ = false;
      reupload_ = redraw_ = true;
      break;
    case SDL_QUIT:
      m.RequestClose();
      break;
    default:
      break;
  }
}

void SdlHost::Idle(pc::Machine& m) {
  while (gInterrupted > 0) {
    gInterrupted = gInterrupted - 1;
    m.RequestClose();  // the first as the window's close, a second ends at once
  }
  ReleaseLateButtons(m);
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(m, e);

  const uint64_t now = m.Now();
  if (m.CloseRequested()) {
    // Leaving: whatever the game still shows (the end of a series, banners, fades, the exit
    // notice) is not waited for, and a game that does not leave is ended as by a second
    // close, which still saves the configuration.
    if (leavingSince_ == UINT64_MAX) leavingSince_ = now;
    if (now - leavingSince_ > kLeavingLimitCycles) m.RequestClose();
    uint64_t next = m.NextEventTime();
    if (next <= now) next = now + 1;
    const uint64_t edge = pc::retrace::NextEdge(now);
    if (next < edge) next = std::min(edge, std::max(next, now + kCyclesPerMs));
    m.AdvanceTo(next);
    Reanchor(m.Now());
    return;
  }
  // Sleep until the next thing to act on: an event the game can notice, the retrace that
  // shows a changed screen, the sound queue, or host input (which ends the sleep early).
  if (m.TakeVideoWritten()) videoWritten_ = true;
  uint64_t next = m.NextWakeTime();
  if (videoWritten_ || redraw_ || reupload_) {
    next = std::min(next, (now / kRetraceCycles + 1) * kRetraceCycles);
  }
  if (audioDevice_ || wav_.IsOpen()) next = std::min(next, now + kAudioWakeCycles);
  if (next <= now) next = now + 1;
  // In sample mode the timer comes every 0.1 ms; waking for each would cost far more than
  // the game does. Such interrupts are delivered a slice at a time, each still at its own
  // emulated time (so the sound is the same), but never past a retrace edge, whose pulse is
  // too short to be stepped over.
  const uint64_t edge = pc::retrace::NextEdge(now);
  if (next < edge) next = std::min(edge, std::max(next, now + kCyclesPerMs));
  uint64_t wall = WallCycle();
  if (wall > now + kMaxLagCycles) {
    Reanchor(now);
    wall = now;
  }
  const bool quiet = !videoWritten_ && !redraw_ && !reupload_ && !audioDevice_ && !wav_.IsOpen();
  if (!quiet) {
    quietUntil_ = 0;
    // Whatever the game does after running ahead is shown now, not a lead later.
    if (now > wall) {
      Reanchor(now);
      wall = now;
    }
  }
  if (quiet && next <= quietUntil_) {
    wall = next;  // inside the lead: no sleep
  } else if (wall < next) {
    const uint64_t wait = next - wall;
    bool woken = false;
    if (wait >= kCyclesPerMs) {
      if (SDL_WaitEventTimeout(&e, static_cast<int>(wait / kCyclesPerMs))) {
        HandleEvent(m, e);
        woken = true;
      }
    }
    wall = WallCycle();
    if (!woken && wall < next) {
      std::this_thread::sleep_for(
          std::chrono::nanoseconds((next - wall) * 1000000000ull / pc::kPitHz));
      wall = WallCycle();
    }
    quietUntil_ = quiet && !woken ? next + kQuietLeadCycles : 0;
  }
  const uint64_t target = std::min(wall, next);
  if (target > now) m.AdvanceTo(target);
  MaybePresent(m);
}

bool SdlHost::ScreenChanged(pc::Machine& m) {
  int mode = m.VideoMode();
  bool changed = mode != shownMode_;
  shownMode_ = mode;
  auto compare = [&changed](std::vector<uint8_t>& shown, const uint8_t* now, size_t size) {
    if (shown.size() != size || std::memcmp(shown.data(), now, size) != 0) {
      shown.assign(now, now + size);
      changed = true;
    }
  };
  bandTop_ = 0;
  bandBottom_ = kVgaHeight - 1;
  if (mode == 3) {
    compare(shownText_, m.TextCells(), kTextColumns * kTextRows * 2);
    return changed;
  }
  compare(shownDac_, m.Dac(), 768);
  const uint8_t* vram = m.VideoMemory();
  const size_t size = size_t(kVgaWidth) * kVgaHeight;
  if (changed || shownVram_.size() != size) {
    shownVram_.assign(vram, vram + size);
    return true;
  }
  // Only the rows that changed need drawing again.
  int top = -1, bottom = -1;
  for (int y = 0; y < kVgaHeight; ++y) {
    uint8_t* shown = shownVram_.data() + y * kVgaWidth;
    const uint8_t* now = vram + y * kVgaWidth;
    if (std::memcmp(shown, now, kVgaWidth) == 0) continue;
    std::memcpy(shown, now, kVgaWidth);
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return false;
  bandTop_ = top;
  bandBottom_ = bottom;
  return true;
}

void SdlHost::MaybePresent(pc::Machine& m) {
  bool screenshot = !screenshotDone_ && m.Now() >= screenshotCycle_;
  uint64_t frame = m.Now() / kRetraceCycles;
  if (frame == lastFrame_ && !screenshot) return;  // one present per retrace at most
  lastFrame_ = frame;
  if (m.TakeVideoWritten()) videoWritten_ = true;
  // Only a screen something was written to can have changed.
  bool changed = reupload_;
  const bool wholeScreen = reupload_;
  if (videoWritten_) {
    videoWritten_ = false;
    changed = ScreenChanged(m) || changed;
  }
  if (wholeScreen) {
    bandTop_ = 0;
    bandBottom_ = kVgaHeight - 1;
  }
  if (!changed && !redraw_ && !screenshot) return;
  Present(m, changed, screenshot);
}

namespace {

// The 256 DAC entries as 0xFFRRGGBB pixels.
void DacColours(const uint8_t* dac, uint32_t (&colour)[256]) {
  for (int i = 0; i < 256; ++i) {
    colour[i] = 0xFF000000u | uint32_t(Dac6To8(dac[3 * i])) << 16 |
                uint32_t(Dac6To8(dac[3 * i + 1])) << 8 | Dac6To8(dac[3 * i + 2]);
  }
}

}  // namespace

void SdlHost::Present(pc::Machine& m, bool upload, bool screenshot) {
  if (softwareRenderer_ && m.VideoMode() != 3) {
    PresentSoftware(m, upload, screenshot);
    return;
  }
  if (upload) {
    // The renderer's own pixel format, so that its copies need no conversion.
    const bool text = m.VideoMode() == 3;
    const int width = text ? kTextWidth : kVgaWidth, height = text ? kTextHeight : kVgaHeight;
    if (!source_ || sourceW_ != width || sourceH_ != height) {
      if (source_) SDL_DestroyTexture(source_);
      source_ =
          SDL_CreateTexture(renderer_, pictureFormat_, SDL_TEXTUREACCESS_STREAMING, width, height);
      sourceFresh_ = false;
      if (!source_) return;
      SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
      // Opaque pictures: copies, not blends.
      SDL_SetTextureBlendMode(source_, SDL_BLENDMODE_NONE);
      sourceW_ = width;
      sourceH_ = height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (text || !sourceFresh_) {
      bandTop_ = 0;
      bandBottom_ = height - 1;
    }
    const SDL_Rect band{0, bandTop_, width, bandBottom_ - bandTop_ + 1};
    if (SDL_LockTexture(source_, &band, &pixels, &pitch) != 0) return;
    sourceFresh_ = true;
    if (text) {
      RenderScreen(m, frame_);
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const uint8_t* rgb = frame_.rgb.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, rgb += 3) {
          row[x] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
        }
      }
    } else {
      uint32_t colour[256];
      DacColours(m.Dac(), colour);
      const uint8_t* vram = m.VideoMemory();
      for (int y = band.y; y < band.y + band.h; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + (y - band.y) * pitch);
        for (int x = 0; x < width; ++x) row[x] = colour[vram[y * width + x]];
      }
    }
    SDL_UnlockTexture(source_);
    reupload_ = false;
  }
  if (!source_) return;
  int ow = 1, oh = 1;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_Rect dest = FitAspect(ow, oh);

  SDL_Texture* shown = source_;
  if (targets_) {
    // Nearest neighbour up to the first whole multiple at least as large as the window's
    // picture, then smoothed down onto it: sharp pixels, even at any size.
    int kx = std::clamp((dest.w + sourceW_ - 1) / sourceW_, 1, std::max(1, maxTexture_ / sourceW_));
    int ky = std::clamp((dest.h + sourceH_ - 1) / sourceH_, 1, std::max(1, maxTexture_ / sourceH_));
    int w = sourceW_ * kx, h = sourceH_ * ky;
    if (!scaled_ || w != scaledW_ || h != scaledH_) {
      if (scaled_) SDL_DestroyTexture(scaled_);
      scaled_ = SDL_CreateTexture(renderer_, pictureFormat_, SDL_TEXTUREACCESS_TARGET, w, h);
      if (scaled_) {
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
      }
      scaledW_ = w;
      scaledH_ = h;
      scaledFresh_ = false;
    }
    if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
      // The rows that changed, unless the whole copy is due.
      if (scaledFresh_ && !upload) {
        // Unchanged since the last copy: a redraw of the window only.
      } else if (scaledFresh_ && !(bandTop_ == 0 && bandBottom_ == sourceH_ - 1)) {
        const SDL_Rect from{0, bandTop_, sourceW_, bandBottom_ - bandTop_ + 1};
        const SDL_Rect to{0, bandTop_ * ky, w, from.h * ky};
        SDL_RenderCopy(renderer_, source_, &from, &to);
      } else {
        SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      }
      scaledFresh_ = true;
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = scaled_;
    }
  }
  // Black bars where the picture leaves room; a picture that fills the output covers it all.
  if (dest.w != ow || dest.h != oh || !softwareRenderer_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, shown, nullptr, &dest);
  Finish(m, screenshot);
}

void SdlHost::Finish(pc::Machine& m, bool screenshot) {
  int ow = 1, oh = 1;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (screenshot) {
    std::vector<uint8_t> pixels(size_t(ow) * oh * 3);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, pixels.data(), ow * 3) !=
            0 ||
        !WritePng(options_.screenshotPath, ow, oh, pixels.data())) {
      err_ << options_.program << ": cannot save the screenshot "
           << EscapeForTerminal(options_.screenshotPath) << '\n';
    }
    screenshotDone_ = true;
    if (options_.closeAfterScreenshot) {
      m.RequestClose();
      m.RequestClose();
    }
  }
  SDL_RenderPresent(renderer_);
  redraw_ = false;
  ++framesPresented_;
}

namespace {

// a + (b - a) * w / 256 on each colour of two 0xFFRRGGBB pixels.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t rb = ((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8;
  const uint32_t g = ((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8;
  return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

// Where the picture's n pixels along one side take their colour from the screen's `size`:
// each screen pixel k times over (k the first whole multiple at least the picture's size),
// then smoothed down to n, as the renderers' own path shows it.
void SmoothedSide(int n, int size, int k, std::vector<int16_t>& from, std::vector<int16_t>& to,
                  std::vector<uint16_t>& weight) {
  from.resize(size_t(n));
  to.resize(size_t(n));
  weight.resize(size_t(n));
  const int scaled = size * k;
  for (int i = 0; i < n; ++i) {
    // The centre of picture pixel i on the scaled side, in 1/256 of a scaled pixel.
    const int64_t at = std::max<int64_t>(0, ((2 * int64_t(i) + 1) * scaled * 256 / n - 256) / 2);
    const int first = static_cast<int>(std::min<int64_t>(at >> 8, scaled - 1));
    const int second = std::min(first + 1, scaled - 1);
    from[size_t(i)] = static_cast<int16_t>(first / k);
    to[size_t(i)] = static_cast<int16_t>(second / k);
    weight[size_t(i)] = from[size_t(i)] == to[size_t(i)] ? 0 : static_cast<uint16_t>(at & 255);
  }
}

}  // namespace

void SdlHost::ScalePicture(int w, int h) {
  const int kx =
      std::clamp((w + kVgaWidth - 1) / kVgaWidth, 1, std::max(1, maxTexture_ / kVgaWidth));
  const int ky =
      std::clamp((h + kVgaHeight - 1) / kVgaHeight, 1, std::max(1, maxTexture_ / kVgaHeight));
  SmoothedSide(w, kVgaWidth, kx, columnFrom_, columnTo_, columnWeight_);
  SmoothedSide(h, kVgaHeight, ky, rowFrom_, rowTo_, rowWeight_);
  firstReader_.assign(kVgaHeight, h);
  lastReader_.assign(kVgaHeight, -1);
  for (int y = 0; y < h; ++y) {
    for (int row : {rowFrom_[size_t(y)], rowTo_[size_t(y)]}) {
      firstReader_[size_t(row)] = std::min(firstReader_[size_t(row)], y);
      lastReader_[size_t(row)] = std::max(lastReader_[size_t(row)], y);
    }
  }
  blended_.resize(kVgaWidth);
}

// The software renderer scales nothing well: here the window's picture is made straight from
// the screen, and only the picture rows that read a changed screen row are made again and
// copied to the window.
void SdlHost::PresentSoftware(pc::Machine& m, bool upload, bool screenshot) {
  int ow = 1, oh = 1;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const SDL_Rect dest = FitAspect(ow, oh);
  if (!picture_ || pictureW_ != dest.w || pictureH_ != dest.h) {
    if (picture_) SDL_DestroyTexture(picture_);
    picture_ =
        SDL_CreateTexture(renderer_, pictureFormat_, SDL_TEXTUREACCESS_STREAMING, dest.w, dest.h);
    pictureFresh_ = false;
    if (!picture_) return;
    SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
    pictureW_ = dest.w;
    pictureH_ = dest.h;
    ScalePicture(dest.w, dest.h);
  }
  int top = 0, bottom = dest.h - 1;
  const bool make = upload || !pictureFresh_;
  if (pictureFresh_ && upload) {
    top = firstReader_[size_t(bandTop_)];
    bottom = lastReader_[size_t(bandBottom_)];
  }
  if (make && top <= bottom) {
    const SDL_Rect rows{0, top, dest.w, bottom - top + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, &rows, &pixels, &pitch) != 0) return;
    uint32_t colour[256];
    DacColours(m.Dac(), colour);
    const uint8_t* vram = m.VideoMemory();
    const uint32_t* previous = nullptr;
    for (int y = top; y <= bottom; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + (y - top) * pitch);
      const size_t r = size_t(y);
      // A picture row smoothed from the same rows as the one above is the same row.
      if (previous && rowFrom_[r] == rowFrom_[r - 1] && rowTo_[r] == rowTo_[r - 1] &&
          rowWeight_[r] == rowWeight_[r - 1]) {
        std::memcpy(out, previous, size_t(dest.w) * 4);
        previous = out;
        continue;
      }
      const uint8_t* a = vram + rowFrom_[r] * kVgaWidth;
      const uint8_t* b = vram + rowTo_[r] * kVgaWidth;
      const uint32_t w = rowWeight_[r];
      for (int x = 0; x < kVgaWidth; ++x) {
        blended_[size_t(x)] = w == 0 ? colour[a[x]] : Blend(colour[a[x]], colour[b[x]], w);
      }
      for (int x = 0; x < dest.w; ++x) {
        const size_t c = size_t(x);
        const uint32_t left = blended_[size_t(columnFrom_[c])];
        out[x] = columnWeight_[c] == 0
                     ? left
                     : Blend(left, blended_[size_t(columnTo_[c])], columnWeight_[c]);
      }
      previous = out;
    }
    SDL_UnlockTexture(picture_);
    pictureFresh_ = true;
    reupload_ = false;
  }
  // The window keeps what it showed: a picture that fills it needs only its new rows copied.
  const bool fills = dest.w == ow && dest.h == oh;
  if (redraw_ || !fills || !make || top > bottom || (top == 0 && bottom == dest.h - 1)) {
    if (!fills) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, picture_, nullptr, &dest);
  } else {
    const SDL_Rect from{0, top, dest.w, bottom - top + 1};
    const SDL_Rect to{dest.x, dest.y + top, dest.w, from.h};
    SDL_RenderCopy(renderer_, picture_, &from, &to);
  }
  Finish(m, screenshot);
}

int RunSdl(const SdlRun& run, const std::function<void()>& game, std::ostream& out,
           std::ostream& err) {
  const std::string& program = run.settings.programName;
  if (!DisplayNamed(err, (program + " --headless").c_str())) return 2;
  SdlOptions options = run.options;
  options.program = program;
  SdlHost host(options, err);
  std::string error;
  if (!host.Open(error)) {
    if (host.NoDisplay()) {
      err << program << ": no display to open a window on (" << error << ")\n(" << program
          << " --headless runs without a window)\n";
      return 2;
    }
    err << program << ": cannot open the window: " << error << "\n(" << program
        << " --headless runs without a window)\n";
    return 1;
  }
  pc::Machine machine(run.settings);
  host.Attach(machine);
  int status = RunSession(machine, host, game, out);
  host.Detach(machine);
  if (!host.CloseRecording()) {
    err << program << ": writing " << EscapeForTerminal(run.options.wavPath) << " failed\n";
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace host
