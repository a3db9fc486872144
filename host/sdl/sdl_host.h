// The window host: SDL2 video, input and audio, emulated time following the wall clock.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/common/screen.h"
#include "host/common/wav.h"
#include "host/sdl/window_module.h"
#include "pc/machine.h"

namespace host {

// SdlOptions and SdlRun: host/sdl/window_module.h, which the programs see of this host.

// Where a 4:3 picture sits, letterboxed, in an output of this size.
SDL_Rect FitAspect(int outputWidth, int outputHeight);
// A window position as a screen pixel (320 x 200) of the picture at `dest`, clamped.
void WindowToScreen(const SDL_Rect& dest, int windowX, int windowY, int& screenX, int& screenY);

class SdlHost : public pc::Host {
 public:
  SdlHost(SdlOptions options, std::ostream& err);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Window, renderer and (unless muted) the audio device; the audio may fail and the game
  // then runs silent. False, with the reason, when there is no window.
  bool Open(std::string& error);
  // After a failed Open: no display could be reached at all (not a window that failed).
  bool NoDisplay() const { return noDisplay_; }
  // Connects the machine's audio to the device and the recording.
  void Attach(pc::Machine& m);
  void Detach(pc::Machine& m);
  // False when recording the audio failed.
  bool CloseRecording();

  void Idle(pc::Machine& m) override;

  bool ScreenshotTaken() const { return screenshotDone_; }
  bool AudioOpen() const { return audioDevice_ != 0; }
  uint64_t FramesPresented() const { return framesPresented_; }
  SDL_Window* Window() const { return window_; }

 private:
  void HandleEvent(pc::Machine& m, const SDL_Event& e);
  void ReleaseEverything(pc::Machine& m);
  // Lets go of the buttons the game has now read pressed.
  void ReleaseLateButtons(pc::Machine& m);
  void ToggleFullscreen();
  uint64_t WallCycle() const;
  void Reanchor(uint64_t cycle);
  bool ScreenChanged(pc::Machine& m);
  void MaybePresent(pc::Machine& m);
  void Present(pc::Machine& m, bool upload, bool screenshot);
  void QueueAudio(const int16_t* frames, size_t count);
  SDL_Rect WindowDest() const;
  void PresentSoftware(pc::Machine& m, bool upload, bool screenshot);
  void ScalePicture(int w, int h);
  void Finish(pc::Machine& m, bool screenshot);

  SdlOptions options_;
  std::ostream& err_;
  bool sdlStarted_ = false;
  bool noDisplay_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;  // the screen at its own size
  SDL_Texture* scaled_ = nullptr;  // integer-scaled copy, smoothed onto the window
  // With the software renderer: the window's picture, scaled here from the screen.
  SDL_Texture* picture_ = nullptr;
  int pictureW_ = 0, pictureH_ = 0;
  bool pictureFresh_ = false;
  // For each picture row and column, the two screen rows or columns it is smoothed from and
  // the second one's weight (0..256); for each screen row, the picture rows that read it.
  std::vector<int16_t> rowFrom_, rowTo_, columnFrom_, columnTo_;
  std::vector<uint16_t> rowWeight_, columnWeight_;
  std::vector<int> firstReader_, lastReader_;
  std::vector<uint32_t> blended_;
  int sourceW_ = 0, sourceH_ = 0, scaledW_ = 0, scaledH_ = 0;
  bool targets_ = false;
  bool softwareRenderer_ = false;
  // The textures hold the last picture; then only the rows bandTop_..bandBottom_ changed.
  bool sourceFresh_ = false, scaledFresh_ = false;
  int bandTop_ = 0, bandBottom_ = kVgaHeight - 1;
  // ARGB8888 or the window's XRGB8888: either way 0xFFRRGGBB a pixel.
  Uint32 pictureFormat_ =
      SDL_PIXELFORMAT_ARGB8888;  // its frame persists, so a full picture needs no clear
  int maxTexture_ = 4096;
  SDL_AudioDeviceID audioDevice_ = 0;
  WavWriter wav_;

  uint64_t perfFrequency_ = 1, anchorPerf_ = 0, anchorCycle_ = 0;
  uint64_t lastFrame_ = UINT64_MAX;
  uint64_t quietUntil_ = 0;  // emulated time up to which a quiet game runs without sleeping
  bool redraw_ = true;  // the window needs a present although the screen did not change
  bool reupload_ = true;
  bool videoWritten_ = true;  // the machine said so since the screen was last compared
  uint64_t framesPresented_ = 0;
  uint64_t leavingSince_ = UINT64_MAX;  // emulated time of the first close
  uint64_t screenshotCycle_ = UINT64_MAX;
  bool screenshotDone_ = false;

  // What was last shown, to present only changes.
  int shownMode_ = -1;
  std::vector<uint8_t> shownVram_, shownDac_, shownText_;
  Frame frame_;

  std::set<SDL_Scancode> held_;
  SDL_Scancode swallowed_ = SDL_SCANCODE_UNKNOWN;  // the Enter of Alt+Enter
  uint16_t buttons_ = 0;
  // Buttons released before the game read them pressed: kept down until it has, so that a
  // click shorter than the game's mouse poll is not lost. With the driver's query count at
  // each button's last press.
  uint16_t lateRelease_ = 0;
  uint32_t pressQuery_[2] = {0, 0};
};

// Opens the window and runs `game` in it; returns the exit status (1 when no window opens).
int RunSdl(const SdlRun& run, const std::function<void()>& game, std::ostream& out,
           std::ostream& err);

}  // namespace host
