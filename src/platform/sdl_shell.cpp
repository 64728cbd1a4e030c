/*
 * Runs the desktop window on SDL2 and turns SDL's input into the player's own events. CreateWindow
 * builds a window, renderer and texture; Present uploads the back buffer into that texture and
 * shows it. PollEvent feeds SDL events to Translate, which appends zero or more shell events to
 * pending_, and hands them out one at a time. The F12 key only sets a flag that the next Present
 * acts on. Window preferences outlive the window: DestroyWindow stores them for the next
 * CreateWindow.
 */
#include "platform/sdl_shell.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/display.h"
#include "platform/log.h"
#include "platform/game_files.h"
#include "platform/screenshot.h"

namespace zub {

struct SdlShell::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int32_t width = 0, height = 0;  // back buffer
  int32_t naturalWidth = 0, naturalHeight = 0;
  int orientation = 0;
  bool penDown = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads;

  // Also runs on a window that CreateWindow left half built, hence the null tests. The texture
  // goes before its renderer and the renderer before its window, since each belongs to the next.
  ~Window() {
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

// The range tests rely on SDL numbering these keys consecutively: SDLK_c gives 2 + 65 = 67, F5
// gives 4 + 112 = 116. Keypad 0 has its own case because SDL places it after keypad 9, while the
// virtual-key codes place it before 1.
int32_t VirtualKeyFromSdl(int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return key - SDLK_a + 65;
  if (key >= SDLK_0 && key <= SDLK_9) return key - SDLK_0 + 48;
  if (key >= SDLK_F1 && key <= SDLK_F12) return key - SDLK_F1 + 112;
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return key - SDLK_KP_1 + 97;
  switch (key) {
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
    case SDLK_SPACE: return 32;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_ESCAPE: return 27;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
  }
}

SdlShell::SdlShell() = default;

SdlShell::~SdlShell() {
  // Window's destructor calls SDL, so it has to run before SDL_Quit.
  window_.reset();
  SDL_Quit();
}

namespace {

// Buttons without a counterpart here, such as Y and the shoulder buttons, give nothing, and
// Translate then queues no event for them.
std::optional<PadButton> PadButtonFromSdl(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::kA;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::kB;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::kX;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::kStart;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::kRight;
    default: return std::nullopt;
  }
}

}  // namespace

bool SdlShell::CreateWindow(const std::string& title, int32_t width, int32_t height, int orientation) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zub: no display available: %s\n", SDL_GetError());
    return false;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no controllers is fine
  // Held locally until every part exists: an early return destroys what was made so far and leaves
  // window_ as it was.
  auto window = std::make_unique<Window>();
  window->naturalWidth = width;
  window->naturalHeight = height;
  window->orientation = orientation;
  // Orientations 1 and 3 are quarter turns, so a 240x320 screen gets a 320x240 back buffer. The
  // natural size is kept for mapping the pen back.
  const bool swapped = orientation == 1 || orientation == 3;
  window->width = swapped ? height : width;
  window->height = swapped ? width : height;

  // Finds the largest whole zoom that fits the first display, keeping 40 units of height free. For
  // 240x320 on a usable 1920x1040, zoom 3 needs 960 of the 1000 left and zoom 4 would need 1280,
  // so fits is 3. If the bounds cannot be read it stays 1.
  int fits = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    while (window->width * (fits + 1) <= usable.w && window->height * (fits + 1) <= usable.h - 40) ++fits;
  }
  // A preference of 0 or less means the largest zoom that fits; a larger wish is capped, so 5
  // becomes 3 when only 3 fits.
  const int scale = preferences_.scale > 0 ? std::min(preferences_.scale, fits) : fits;
  createdScale_ = scale;
  uint32_t flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  if (preferences_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    window->width * scale, window->height * scale, flags);
  if (!window->window) {
    std::fprintf(stderr, "zub: cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window->window, window->width, window->height);
  window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_PRESENTVSYNC);
  // Without a renderer that waits for vertical sync, drawing falls back to SDL's software
  // renderer.
  if (!window->renderer) window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_SOFTWARE);
  if (!window->renderer) {
    std::fprintf(stderr, "zub: cannot draw into the window: %s\n", SDL_GetError());
    return false;
  }
  // Keeps the game's aspect: the largest integer zoom that fits, letterboxed.
  SDL_RenderSetLogicalSize(window->renderer, window->width, window->height);
  SDL_RenderSetIntegerScale(window->renderer, SDL_TRUE);
  // Present fills the whole texture from the back buffer, so that buffer must have this size and
  // 16-bit 5-6-5 pixels.
  window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                      window->width, window->height);
  if (!window->texture) {
    std::fprintf(stderr, "zub: cannot make the screen texture: %s\n", SDL_GetError());
    return false;
  }
  window_ = std::move(window);
  return true;
}

void SdlShell::DestroyWindow() {
  // Read while the window still exists, because its size and full-screen state are gone after the
  // reset.
  if (window_) preferences_ = GetWindowPreferences();
  window_.reset();
}

WindowPreferences SdlShell::GetWindowPreferences() const {
  if (!window_) return preferences_;
  WindowPreferences now;
  now.fullscreen = (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  // In full screen the window's size says nothing about the chosen zoom, so the stored one is
  // reported; ToggleFullscreen saves it before switching.
  now.scale = preferences_.scale;
  if (!now.fullscreen) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->window, &w, &h);
    // The smaller of the two whole zooms counts: an 800x700 window around a 240x320 buffer gives
    // min(3, 2) = 2. A window smaller than the buffer still reports 1.
    now.scale = std::max(1, std::min(w / window_->width, h / window_->height));
    // A window left at the zoom it opened with keeps the preference as it was
    // ("largest that fits" stays that).
    if (now.scale == createdScale_) now.scale = preferences_.scale;
  }
  return now;
}

void SdlShell::ToggleFullscreen() {
  if (!window_) return;
  const bool full = (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) preferences_ = GetWindowPreferences();  // remember the windowed zoom
  SDL_SetWindowFullscreen(window_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlShell::PollEvent(ShellEvent& event) {
  if (raiseRequested && raiseRequested() && window_) {
    // A minimised window has to be restored before raising it can bring it into view.
    SDL_RestoreWindow(window_->window);
    SDL_RaiseWindow(window_->window);
  }
  SDL_Event e;
  while (pending_.empty() && SDL_PollEvent(&e)) Translate(&e);
  // The loop above stops at the first SDL event that yields something, so an empty queue here
  // means SDL has nothing more to deliver.
  if (pending_.empty()) return false;
  event = pending_.front();
  pending_.pop_front();
  return true;
}

// Takes an untyped pointer so that the header needs no SDL types; the argument must point to an
// SDL_Event.
bool SdlShell::Translate(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  ShellEvent event;
  auto emit = [this](const ShellEvent& ev) { pending_.push_back(ev); };
  auto emitAll = [this](const std::vector<ShellEvent>& evs) { pending_.insert(pending_.end(), evs.begin(), evs.end()); };
  switch (e.type) {
    case SDL_QUIT:
      event.kind = ShellEvent::kClose;
      emit(event);
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) event.kind = ShellEvent::kActivate;
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) event.kind = ShellEvent::kDeactivate;
      else if (e.window.event == SDL_WINDOWEVENT_CLOSE) event.kind = ShellEvent::kClose;
      else return false;
      emit(event);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode key = e.key.keysym.sym;
      const bool down = e.type == SDL_KEYDOWN;
      // The player's own keys never reach the game.
      if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
        // Key repeat is ignored, or holding the key would flip the mode again and again. The
        // release is swallowed as well, so the game never sees half a key press.
        if (down && !e.key.repeat) ToggleFullscreen();
        return false;
      }
      if (key == SDLK_F12) {
        // Saving waits for Present, where the back buffer is at hand.
        if (down && !e.key.repeat) screenshotRequested_ = true;
        return false;
      }
      event.kind = down ? ShellEvent::kKeyDown : ShellEvent::kKeyUp;
      event.code = VirtualKeyFromSdl(key);
      event.repeat = e.key.repeat != 0;
      // Keys without a virtual-key code are dropped, for press and release alike.
      if (event.code == 0) return false;
      emit(event);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      if (!window_) return false;
      int32_t x, y;
      if (e.type == SDL_MOUSEMOTION) {
        // A stylus reports no movement while it is off the screen, so motion counts only between a
        // left press and its release.
        if (!window_->penDown) return false;
        event.kind = ShellEvent::kPenMove;
        x = e.motion.x;
        y = e.motion.y;
      } else {
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        window_->penDown = e.type == SDL_MOUSEBUTTONDOWN;
        event.kind = window_->penDown ? ShellEvent::kPenDown : ShellEvent::kPenUp;
        x = e.button.x;
        y = e.button.y;
      }
      // With a logical size set, SDL reports mouse positions in back-buffer pixels; this turns
      // them from the rotated buffer to the device's natural orientation.
      BufferToDevice(window_->orientation, window_->naturalWidth, window_->naturalHeight, x, y);
      event.x = x;
      event.y = y;
      emit(event);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added controller, which is a device index; the later events carry the instance id,
      // so the map is keyed by that id.
      if (window_ && SDL_IsGameController(e.cdevice.which)) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          // SDL counts the opens of one controller, so a second open of a known pad is closed
          // again and the entry in the map keeps its own.
          if (!window_->pads.emplace(id, pad).second) SDL_GameControllerClose(pad);
        }
      }
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (window_) {
        auto it = window_->pads.find(e.cdevice.which);
        if (it != window_->pads.end()) {
          SDL_GameControllerClose(it->second);
          window_->pads.erase(it);
        }
      }
      emitAll(controllers_.Removed(e.cdevice.which));
      // PollEvent calls in only with an empty queue, so anything in it now came from this event.
      return !pending_.empty();
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const auto button = PadButtonFromSdl(e.cbutton.button))
        emitAll(controllers_.Button(e.cbutton.which, *button, e.type == SDL_CONTROLLERBUTTONDOWN));
      return !pending_.empty();
    case SDL_CONTROLLERAXISMOTION:
      // Only the left stick is used; the second argument tells the vertical axis from the
      // horizontal one.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        emitAll(controllers_.Stick(e.caxis.which, e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY, e.caxis.value));
      return !pending_.empty();
    default:
      return false;
  }
}

void SdlShell::Present(const Surface& backBuffer) {
  if (!window_) return;
  if (screenshotRequested_) {
    // Cleared before the attempt, so one key press gives one try even when saving fails.
    screenshotRequested_ = false;
    int error = 0;
    const std::optional<std::string> directory =
        screenshotDirectory.empty() ? CurrentGameFiles().DirectoryForNewFiles(&error) : screenshotDirectory;
    // The picture is taken from the back buffer, so the window's zoom and letterbox bars do not
    // show in it.
    const auto path = directory ? SaveNumberedScreenshot(backBuffer, *directory) : std::nullopt;
    if (path)
      SystemLog("SCREENSHOT SAVED TO %s", path->c_str());
    else
      SystemLog("CANNOT SAVE SCREENSHOT IN %s", directory ? directory->c_str() : GameDirectory().c_str());
  }
  SDL_UpdateTexture(window_->texture, nullptr, backBuffer.Pixels(), backBuffer.PitchBytes());
  // SDL_RenderClear uses the current draw colour; black paints the bars around the game's picture.
  SDL_SetRenderDrawColor(window_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(window_->renderer);
  SDL_RenderCopy(window_->renderer, window_->texture, nullptr, nullptr);
  SDL_RenderPresent(window_->renderer);
}

void SdlShell::FatalError(const std::string& text, const std::string& title) {
  // Written to the error stream first, so the text is out even if no box can be shown. The box has
  // no parent, so it needs no window.
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace zub
