/*
 * Shows frames drawn by the caller in an SDL window and passes keys and left-button input back to
 * it. RunFrameWindow first gets video through StartVideo, then builds window, renderer and
 * texture, each needing the one before. Its loop draws into one RGB buffer, uploads that to the
 * texture and presents it, but only when an event has marked the picture dirty. Both callbacks run
 * on the calling thread, so a slow one holds up the window.
 */
#include "host/sdl/frame_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// On false SDL's video is not left running, so StartVideo can simply try again.
bool TryVideo(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  // A driver named in SDL_VIDEODRIVER is accepted even if it shows nothing; these three are
  // refused only when SDL chose them by itself.
  if ((!asked || !*asked) && driver &&
      (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
       SDL_strcasecmp(driver, "evdev") == 0)) {
    // The message copies the driver's name before SDL_Quit, after which SDL's string may be gone.
    error = std::string("SDL found only its ") + driver + " driver";
    SDL_Quit();
    return false;
  }
  return true;
}

}  // namespace

bool StartVideo(std::string& error) {
  // A busy display server can refuse one connection and take the next: three tries, a tenth of
  // a second apart, tell that from a display that is not there.
  for (int attempt = 1;; ++attempt) {
    if (TryVideo(error)) return true;
    // error keeps the reason of the last try; a missing display costs two delays, 200 ms in all.
    if (attempt == 3) return false;
    SDL_Delay(100);
  }
}

int RunFrameWindow(const std::string& title, int width, int height, int scale, bool fullscreen,
                   const std::function<bool(const FrameWindowInput&)>& handle,
                   const std::function<void(std::vector<uint8_t>& rgb)>& draw) {
  // Must come before SDL starts: otherwise SDL may turn Ctrl+C and SIGTERM into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (std::string error; !StartVideo(error)) {
    std::fprintf(stderr, "korvanta: no display to open a window on (%s)\n", error.c_str());
    return 2;
  }
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width * scale, height * scale,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                            (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
             : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24,
                                                      SDL_TEXTUREACCESS_STREAMING, width, height)
                                  : nullptr;
  // A failure at any step above ends up as a null texture, so this one test covers them all. The
  // message is printed before the clean-up, which could replace SDL's error text.
  if (!texture) {
    std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  // The picture keeps its proportions and whole-step scaling in any window size.
  SDL_RenderSetLogicalSize(renderer, width, height);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  // Three bytes a pixel without padding, which is why the upload's pitch is width * 3: a 320 x 200
  // frame takes 192000 bytes in rows of 960.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  bool running = true, dirty = true;
  while (running) {
    if (dirty) {
      draw(rgb);
      SDL_UpdateTexture(texture, nullptr, rgb.data(), width * 3);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      dirty = false;
    }
    SDL_Event e;
    // A timeout leaves dirty false, so an idle window is not drawn again.
    if (!SDL_WaitEventTimeout(&e, 100)) continue;
    // Takes everything already queued before drawing, so a burst of key repeats or mouse moves
    // costs one redraw. Once running is false, the remaining events are left unhandled.
    do {
      FrameWindowInput in;
      if (e.type == SDL_QUIT) {
        running = false;
      } else if (e.type == SDL_KEYDOWN) {
        in.key = SDL_GetKeyName(e.key.keysym.sym);
        in.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        // Alt+Enter switches full screen here and never reaches handle.
        if (in.key == "Return" && (e.key.keysym.mod & KMOD_ALT)) {
          const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (!handle(in)) {
          running = false;
        }
        dirty = true;
      } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        in.click = true;
        in.x = e.button.x;  // logical size: already in frame pixels
        in.y = e.button.y;
        if (!handle(in)) running = false;
        dirty = true;
      } else if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK)) {
        in.click = true;  // dragging along the time line seeks as it goes
        in.x = e.motion.x;
        in.y = e.motion.y;
        if (!handle(in)) running = false;
        dirty = true;
      } else if (e.type == SDL_WINDOWEVENT) {
        // The window may have been resized or uncovered, so the frame is presented again without
        // any input.
        dirty = true;
      }
    } while (running && SDL_PollEvent(&e));
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return 0;
}

}  // namespace host
