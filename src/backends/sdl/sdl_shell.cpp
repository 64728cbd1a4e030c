/*
 * Runs the desktop window on SDL2: it turns SDL's events into ShellEvents for the player and
 * paints the game's frames with the overlay on top. Input passes through Translate, which hands
 * mouse and pad events to Pointer and Controller; what they produce waits in pending_ until
 * PollEvent gives it out one event at a time. Frames arrive through Present, and Redraw composes
 * the whole window from the screen texture and the overlay texture. Redraw, Pointer and WindowZoom
 * all find the picture through Place, so clicks land on what is drawn. CreateWindow must succeed
 * before anything can be shown; most methods check window_ and do little or nothing without it.
 */
#include "backends/sdl/sdl_shell.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "backends/sdl/screen_texture.h"
#include "backends/sdl/screenshot.h"
#include "base/log.h"
#include "graphics/display.h"
#include "input/key_codes.h"
#include "platform/files.h"
#include "platform/stop_signals.h"
#include "shell/overlay.h"
#include "shell/player_key_table.h"
#include "shell/window_icon.h"

namespace zub {

// Everything that lives as long as one window. CreateWindow fills it step by step and may drop it
// half built, so the destructor tests each handle before it frees it.
struct SdlShell::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<ScreenTexture> screen;
  SDL_Texture* overlay = nullptr;
  int32_t overlayWidth = 0, overlayHeight = 0;
  // Kept between redraws, so the pixels handed to the texture stay in one reusable picture.
  OverlayPicture overlayPicture;
  // False until the first Present; Redraw paints only black under the overlay while the screen
  // texture has nothing to show.
  bool framePresented = false;
  int32_t width = 0, height = 0;  // back buffer
  // The size as passed to CreateWindow, before orientation is applied. Pointer needs it to map a
  // click on the turned back buffer to the device's coordinates.
  int32_t naturalWidth = 0, naturalHeight = 0;
  int orientation = 0;
  bool penDown = false;
  // Keyed by SDL's instance id, which button, axis and removal events carry, and not by the device
  // index that an added event carries.
  std::map<SDL_JoystickID, SDL_GameController*> pads;

  // Textures belong to the renderer and the renderer to the window, so they go in that order. The
  // pads are closed here too, while SDL is still running.
  ~Window() {
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    if (overlay) SDL_DestroyTexture(overlay);
    screen.reset();  // before its renderer
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

// Letters, digits, F1 to F12 and numpad 1 to 9 are runs of consecutive codes on both sides, so an
// offset is enough: SDLK_c is 2 past SDLK_a and becomes KeyCode("a") + 2. The other keys go
// through the switch. Left and right Ctrl, Shift and Alt each share one code, as do Return and the
// numpad's Enter.
int32_t VirtualKeyFromSdl(int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return key - SDLK_a + KeyCode("a");
  if (key >= SDLK_0 && key <= SDLK_9) return key - SDLK_0 + KeyCode("digit0");
  if (key >= SDLK_F1 && key <= SDLK_F12) return key - SDLK_F1 + KeyCode("f1");
  // SDL numbers the numpad's 0 after its 9, so it lies outside this run and has its own case
  // below.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return key - SDLK_KP_1 + KeyCode("numpad1");
  switch (key) {
    case SDLK_LEFT: return KeyCode("left");
    case SDLK_UP: return KeyCode("up");
    case SDLK_RIGHT: return KeyCode("right");
    case SDLK_DOWN: return KeyCode("down");
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode("return");
    case SDLK_SPACE: return KeyCode("space");
    case SDLK_LCTRL: case SDLK_RCTRL: return KeyCode("ctrl");
    case SDLK_LSHIFT: case SDLK_RSHIFT: return KeyCode("shift");
    case SDLK_LALT: case SDLK_RALT: return KeyCode("alt");
    case SDLK_ESCAPE: return KeyCode("escape");
    case SDLK_BACKSPACE: return KeyCode("backspace");
    case SDLK_TAB: return KeyCode("tab");
    case SDLK_PAUSE: return KeyCode("pause");
    case SDLK_CAPSLOCK: return KeyCode("capslock");
    case SDLK_PAGEUP: return KeyCode("pageup");
    case SDLK_PAGEDOWN: return KeyCode("pagedown");
    case SDLK_END: return KeyCode("end");
    case SDLK_HOME: return KeyCode("home");
    case SDLK_INSERT: return KeyCode("insert");
    case SDLK_DELETE: return KeyCode("delete");
    case SDLK_KP_0: return KeyCode("numpad0");
    case SDLK_KP_MULTIPLY: return KeyCode("multiply");
    case SDLK_KP_PLUS: return KeyCode("add");
    case SDLK_KP_MINUS: return KeyCode("subtract");
    case SDLK_KP_PERIOD: return KeyCode("decimal");
    case SDLK_KP_DIVIDE: return KeyCode("divide");
    case SDLK_SEMICOLON: return KeyCode("semicolon");
    case SDLK_EQUALS: return KeyCode("equals");
    case SDLK_COMMA: return KeyCode("comma");
    case SDLK_MINUS: return KeyCode("minus");
    case SDLK_PERIOD: return KeyCode("period");
    case SDLK_SLASH: return KeyCode("slash");
    case SDLK_BACKQUOTE: return KeyCode("backquote");
    case SDLK_LEFTBRACKET: return KeyCode("leftbracket");
    case SDLK_BACKSLASH: return KeyCode("backslash");
    case SDLK_RIGHTBRACKET: return KeyCode("rightbracket");
    case SDLK_QUOTE: return KeyCode("quote");
    default: return 0;
  }
}

SdlShell::SdlShell() = default;

// The window goes first because its destructor calls SDL, which SDL_Quit shuts down.
SdlShell::~SdlShell() {
  window_.reset();
  SDL_Quit();
}

namespace {

// PadButton lists SDL's controller buttons in SDL's order.
static_assert(static_cast<int>(PadButton::kA) == SDL_CONTROLLER_BUTTON_A &&
              static_cast<int>(PadButton::kUp) == SDL_CONTROLLER_BUTTON_DPAD_UP &&
              static_cast<int>(PadButton::kTouchpad) == SDL_CONTROLLER_BUTTON_TOUCHPAD);
// The cast is valid only inside the range the asserts pin down. SDL's invalid button, -1, arrives
// as 255 in the unsigned byte and is turned away here.
std::optional<PadButton> PadButtonFromSdl(uint8_t button) {
  if (button > SDL_CONTROLLER_BUTTON_TOUCHPAD) return std::nullopt;
  return static_cast<PadButton>(button);
}

}  // namespace

// Picks the largest whole zoom that fits both ways and centres the result. A 240x320 picture in an
// 800x700 area gets min(3, 2) = 2, so it is 480x640 at (160, 30). In a 200x200 area the zoom is 0
// and the scale becomes 0.625, which gives 150x200 at (25, 0). If a size is zero or negative the
// placement stays all zero, so callers test its width before dividing by it.
SdlShell::Placement SdlShell::Place(int32_t pictureWidth, int32_t pictureHeight, int32_t areaWidth,
                                    int32_t areaHeight) {
  Placement at;
  if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return at;
  const int32_t zoom = std::min(areaWidth / pictureWidth, areaHeight / pictureHeight);
  if (zoom >= 1) {
    at.width = pictureWidth * zoom;
    at.height = pictureHeight * zoom;
  } else {
    // Smaller than one picture: scaled down to fit, never cut.
    const double scale = std::min(static_cast<double>(areaWidth) / pictureWidth,
                                  static_cast<double>(areaHeight) / pictureHeight);
    // Truncation can reach 0 in a very narrow area: a 320x240 picture in an area 1 wide and 100
    // high would be 0.75 high. Both sides stay at least 1.
    at.width = std::max(1, static_cast<int32_t>(pictureWidth * scale));
    at.height = std::max(1, static_cast<int32_t>(pictureHeight * scale));
  }
  at.x = (areaWidth - at.width) / 2;
  at.y = (areaHeight - at.height) / 2;
  return at;
}

// Builds the window in a local object and moves it into window_ only when every required part
// exists. An early return frees the parts made so far and leaves window_ untouched. Mappings, pads
// and the icon are optional, and their failure does not stop the window from opening.
bool SdlShell::CreateWindow(const std::string& title, int32_t width, int32_t height, int orientation) {
  // The player handles SIGINT and SIGTERM itself (stop_signals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zub: no display available: %s\n", SDL_GetError());
    return false;
  }
  // The person's mappings go in first, so the pads they describe that are
  // plugged in already are reported as controllers when SDL starts them.
  if (!controllerMappings_.empty() && FileExists(controllerMappings_) &&
      SDL_GameControllerAddMappingsFromFile(controllerMappings_.c_str()) < 0)
    std::fprintf(stderr, "zub: cannot read the controller mappings %s: %s\n", controllerMappings_.c_str(),
                 SDL_GetError());
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no controllers is fine
  auto window = std::make_unique<Window>();
  window->naturalWidth = width;
  window->naturalHeight = height;
  window->orientation = orientation;
  // From here on the window's width and height are the back buffer's, with the orientation
  // applied.
  const BufferSize buffer = OrientedSize(orientation, width, height);
  window->width = buffer.width;
  window->height = buffer.height;

  // The largest zoom the display has room for; it stays 1 if the bounds cannot be read or even
  // zoom 2 is too large. For a 240x320 buffer and a usable area of 1920x1040, 1000 rows are left,
  // 3 x 320 = 960 fits and 4 x 320 = 1280 does not, so the result is 3.
  int fits = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // 40 pixels of the usable height stay free for the title bar and frame,
    // which the usable bounds leave out and the zoomed window adds to its
    // drawing area: without them the largest zoom would push the bottom of
    // the picture off screen.
    while (window->width * (fits + 1) <= usable.w && window->height * (fits + 1) <= usable.h - 40) ++fits;
  }
  // A preference of 0 means the largest zoom that fits, and a larger preference is cut to it: with
  // room for 3, a preference of 2 gives 2, and 5 or 0 gives 3.
  const int scale = preferences_.scale > 0 ? std::min(preferences_.scale, fits) : fits;
  // Remembered so that GetWindowPreferences can tell a zoom the person chose from the one the
  // window opened with.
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
  OverlayPicture icon = WindowIcon();
  // The surface borrows the pixels of `icon`, so `icon` must outlive it. SDL_SetWindowIcon makes
  // its own copy, which is why the surface can be freed right after.
  if (SDL_Surface* iconSurface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                                    icon.width * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window->window, iconSurface);
    SDL_FreeSurface(iconSurface);
  }
  // With vsync, SDL_RenderPresent may wait for the display's refresh. If no such renderer can be
  // made, software drawing is tried before giving up.
  window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!window->renderer) window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_SOFTWARE);
  if (!window->renderer) {
    std::fprintf(stderr, "zub: cannot draw into the window: %s\n", SDL_GetError());
    return false;
  }
  window->screen = ScreenTexture::Create(window->renderer, window->width, window->height);
  if (!window->screen) {
    std::fprintf(stderr, "zub: cannot make the screen texture: %s\n", SDL_GetError());
    return false;
  }
  window_ = std::move(window);
  return true;
}

std::optional<std::string> SdlShell::SaveScreenshotIn(const Surface& frame, const std::string& directory,
                                                     std::string* cause) {
  return SaveNumberedScreenshot(frame, directory, cause);
}

// The whole zoom of the picture as it is drawn now: 480 pixels for a 240 wide buffer is 2. A
// picture shrunk below its own size would divide to 0 and is reported as 1.
int SdlShell::WindowZoom() const {
  if (!window_) return 1;
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(window_->renderer, &outputWidth, &outputHeight);
  const Placement at = Place(window_->width, window_->height, outputWidth, outputHeight);
  return std::max(1, at.width / std::max(1, window_->width));
}

void SdlShell::DestroyWindow() {
  // The size and full-screen state can be read only while the window exists, and the next
  // CreateWindow starts from them.
  if (window_) preferences_ = GetWindowPreferences();
  window_.reset();
  // The frame is borrowed from the caller, so the pointer is dropped with the window that showed
  // it.
  lastFrame_ = nullptr;
}

// Works out the windowed zoom from the present window size: 500x700 for a 240x320 buffer is min(2,
// 2) = 2. In full screen the size says nothing about that zoom, so the stored one is passed on.
// Without a window the stored preferences are the answer.
WindowPreferences SdlShell::GetWindowPreferences() const {
  if (!window_) return preferences_;
  WindowPreferences now;
  now.fullscreen = (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  now.scale = preferences_.scale;
  if (!now.fullscreen) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->window, &w, &h);
    now.scale = std::max(1, std::min(w / window_->width, h / window_->height));
    // A window left at the zoom it opened with keeps the preference as it was
    // ("largest that fits" stays that).
    if (now.scale == createdScale_) now.scale = preferences_.scale;
  }
  return now;
}

void SdlShell::ToggleFullScreen() {
  if (!window_) return;
  const bool full = (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) preferences_ = GetWindowPreferences();  // remember the windowed zoom
  SDL_SetWindowFullscreen(window_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Gives out at most one event per call and returns false when there is none. SDL's queue is read
// only until something is pending, and since one SDL event can yield several ShellEvents, the rest
// wait for the next calls.
bool SdlShell::PollEvent(ShellEvent& event) {
  if (raiseRequested_ && raiseRequested_() && window_) {
    SDL_RestoreWindow(window_->window);
    SDL_RaiseWindow(window_->window);
  }
  // The count is compared with the last one seen, so several signals between two polls ask for a
  // single close. StopRequestedWhileBusy updates the same field, so a signal it has acted on is
  // not reported here again.
  if (const uint32_t signals = StopSignalCount(); signals != signalsSeen_) {
    signalsSeen_ = signals;
    pending_.push_back(ShellEvent{});  // closes, as the window's close button does
  }
  if (reloadDue_ && reloadDue_()) pending_.push_back(ShellEvent{ShellEvent::kReload});
  SDL_Event e;
  while (pending_.empty() && SDL_PollEvent(&e)) Translate(&e);
  // While no frames run (paused, unfocused) the overlay still changes.
  if (overlay_ && overlay_->Version() != overlayShown_ && !playerKeys_.Active()) Redraw();
  if (pending_.empty()) return false;
  event = pending_.front();
  pending_.pop_front();
  // Set when the close is handed out, not when it is queued; TakeCloseAsked reads and clears it.
  if (event.kind == ShellEvent::kClose) closeAsked_ = true;
  return true;
}

void SdlShell::ShowAgain() {
  if (overlay_ && overlay_->Version() != overlayShown_) Redraw();
}

// Sleeps up to `ms` but wakes early for an SDL event. The wait takes that event off SDL's queue,
// so it must be translated here or it would be lost; its result waits in pending_ for PollEvent.
void SdlShell::WaitWhileInactive(uint32_t ms) {
  SDL_Event e;
  if (!window_) {
    clock_.SleepMs(ms);
  } else if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) {
    Translate(&e);
  }
}

// Turns one SDL event into any number of pending ShellEvents, often none. Key and focus events go
// through playerKeys_ first, which decides what is left for the game.
void SdlShell::Translate(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  ShellEvent event;
  std::vector<ShellEvent> out;
  switch (e.type) {
    case SDL_QUIT:
      pending_.push_back(ShellEvent{ShellEvent::kClose});
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          playerKeys_.SetFocused(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED, out);
          Emit(out);
          return;
        case SDL_WINDOWEVENT_CLOSE:
          pending_.push_back(ShellEvent{ShellEvent::kClose});
          return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // No frames run while the game is paused: show the last one again.
          if (!playerKeys_.Active()) Redraw();
          return;
        default:
          return;
      }
    case SDL_DROPFILE: {
      // The receiver owns the dropped file's name. It is copied before SDL_free because the
      // handler below still needs it.
      const std::string path = e.drop.file ? e.drop.file : "";
      SDL_free(e.drop.file);
      // The window closes only if the handler accepts the file by returning true.
      if (!path.empty() && dropped_ && dropped_(path)) pending_.push_back(ShellEvent{ShellEvent::kClose});
      return;
    }
    case SDL_MOUSEWHEEL:
      // Three units of scrolling for each wheel step, with the sign kept: a wheel.y of -2 scrolls
      // by -6.
      if (overlay_ && overlay_->ConsoleShown()) overlay_->ScrollConsole(e.wheel.y * 3);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      PlayerKeys::Key key;
      // The symbol follows the keyboard layout, so the letter on the key counts and not its
      // position. A key without a code comes out as 0.
      key.code = VirtualKeyFromSdl(e.key.keysym.sym);
      key.down = e.type == SDL_KEYDOWN;
      key.repeat = e.key.repeat != 0;
      key.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      key.control = (e.key.keysym.mod & KMOD_CTRL) != 0;
      // The player's keys are never a game's; the desktop's key assignment is
      // the handheld's own (KeyAssignment{}).
      const int32_t gameCode = IsPlayerKey(key.code) ? 0 : controls_.GameCodeOfKey(key.code, KeyAssignment{});
      playerKeys_.HandleKey(key, gameCode, out);
      // The game's key goes down with its first source and up with its last
      // (a pad may hold the same button).
      bool released = false;
      // First presses and releases go through controllers_, with the physical key as the source
      // and taken.code as the game's key, so that a pad holding the same button is taken into
      // account. Repeats and other events do not change what is held and are queued directly.
      for (const ShellEvent& taken : out) {
        if ((taken.kind == ShellEvent::kKeyDown && !taken.repeat) || taken.kind == ShellEvent::kKeyUp) {
          Emit(controllers_.Key(key.code, taken.code, taken.kind == ShellEvent::kKeyDown));
          released = released || taken.kind == ShellEvent::kKeyUp;
        } else {
          pending_.push_back(taken);
        }
      }
      // controllers_ still has to learn that the key is up, or it would go on counting it as a
      // source. The events it returns are dropped on purpose.
      if (!key.down && !released) controllers_.Key(key.code, 0, false);  // a release the game does not hear
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      Pointer(sdlEvent);
      return;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      Controller(sdlEvent);
      return;
    default:
      return;
  }
}

// Only the left button acts as the stylus. A press is offered to the player first, and only one
// that playerKeys_ lets through becomes a pen event.
void SdlShell::Pointer(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  if (!window_) return;
  ShellEvent event;
  int32_t x, y;
  if (e.type == SDL_MOUSEMOTION) {
    // A stylus has no hovering, so movement counts only between pen down and pen up.
    if (!window_->penDown) return;
    event.kind = ShellEvent::kPenMove;
    x = e.motion.x;
    y = e.motion.y;
  } else {
    if (e.button.button != SDL_BUTTON_LEFT) return;
    if (e.type == SDL_MOUSEBUTTONDOWN) {
      int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
      SDL_GetRendererOutputSize(window_->renderer, &outputWidth, &outputHeight);
      SDL_GetWindowSize(window_->window, &windowWidth, &windowHeight);
      const Placement at = Place(window_->width, window_->height, outputWidth, outputHeight);
      // Mouse positions are in the window's points, the placement in its pixels.
      const double scale = windowWidth > 0 ? static_cast<double>(outputWidth) / windowWidth : 1;
      // The click as a fraction of the picture. With the picture 480x640 at (160, 30), a click at
      // (400, 350) gives (0.5, 0.5); clicks on the black border fall below 0 or reach 1 and more.
      // An empty picture gives -1, which is outside too.
      const double fx = at.width > 0 ? (e.button.x * scale - at.x) / at.width : -1;
      const double fy = at.height > 0 ? (e.button.y * scale - at.y) / at.height : -1;
      std::vector<ShellEvent> out;
      const bool reaches = playerKeys_.ClickReachesGame(fx, fy, out);
      Emit(out);
      if (!reaches) {
        // The release that belongs to this press must be swallowed as well, or the game would see
        // the pen lifted without having been put down.
        swallowClick_ = true;
        return;
      }
    }
    if (e.type == SDL_MOUSEBUTTONUP && swallowClick_) {
      swallowClick_ = false;
      return;
    }
    window_->penDown = e.type == SDL_MOUSEBUTTONDOWN;
    event.kind = window_->penDown ? ShellEvent::kPenDown : ShellEvent::kPenUp;
    x = e.button.x;
    y = e.button.y;
  }
  // Window pixels to the device's, through the picture's placement.
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(window_->renderer, &outputWidth, &outputHeight);
  const Placement at = Place(window_->width, window_->height, outputWidth, outputHeight);
  if (at.width > 0 && at.height > 0) {
    const ShownPicture shown{static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.width),
                             static_cast<double>(at.height)};
    PointerToDevice(x, y, shown, window_->orientation, window_->naturalWidth, window_->naturalHeight, event.x,
                    event.y);
  } else {
    BufferToDevice(window_->orientation, window_->naturalWidth, window_->naturalHeight, x, y);
    event.x = x;
    event.y = y;
  }
  pending_.push_back(event);
}

// Opens and closes pads as they come and go and turns their buttons and left stick into the game's
// keys through controllers_. SDL sends button and axis events only for pads that are open.
void SdlShell::Controller(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // For an added pad `which` is a device index, while for a removed one it is the instance id;
      // the two must not be mixed.
      if (window_ && SDL_IsGameController(e.cdevice.which)) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          // Opening a pad that is already open returns the same object with one more reference, so
          // a failed insert gives that extra reference back.
          if (!window_->pads.emplace(id, pad).second) SDL_GameControllerClose(pad);
        }
      }
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (window_) {
        auto it = window_->pads.find(e.cdevice.which);
        if (it != window_->pads.end()) {
          SDL_GameControllerClose(it->second);
          window_->pads.erase(it);
        }
      }
      // Done even when the pad was not in the map, so controllers_ forgets it in every case.
      Emit(controllers_.Removed(e.cdevice.which));
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const auto button = PadButtonFromSdl(e.cbutton.button)) {
        std::vector<ShellEvent> out;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        // A press the player takes never reaches controllers_.Button, so it is not recorded as
        // held for the game. Releases skip the player's test and always go to Button.
        if (!(down && playerKeys_.PadButtonDown(*button, out)))
          playerKeys_.PadKeys(controllers_.Button(e.cbutton.which, *button, down), out);
        Emit(out);
      }
      return;
    case SDL_CONTROLLERAXISMOTION:
      // The right stick and the triggers are ignored. The flag passed to Stick is true for the
      // vertical axis.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        std::vector<ShellEvent> out;
        playerKeys_.PadKeys(controllers_.Stick(e.caxis.which, e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY, e.caxis.value),
                            out);
        Emit(out);
      }
      return;
    default:
      return;
  }
}

// While frames run the request waits for the next Present, so several requests before it give one
// file.
void SdlShell::RequestScreenshot() {
  // A paused game shows no new frame: the shown one is saved at once.
  if (!playerKeys_.Active() && lastFrame_)
    SaveScreenshot(*lastFrame_);
  else
    screenshotRequested_ = true;
}

// Saves the game's own surface, so neither the overlay nor the black border is in the file. The
// result is told as a notice, and the handler is called only after a file was written.
void SdlShell::SaveScreenshot(const Surface& frame) {
  // Where the game's new files go (the game directory, or its saves
  // folder), unless a directory was given; without a game, nowhere.
  int error = 0;
  // The order of choice is the directory that was set, then the one the game's files name, then
  // none. `error` stays 0 unless the lookup reports a cause.
  const std::optional<std::string> directory =
      !screenshotDirectory_.empty() ? std::optional(screenshotDirectory_)
      : gameFiles_                 ? gameFiles_->DirectoryForNewFiles(&error)
                                   : std::nullopt;
  std::string cause;
  if (!directory) {
    if (gameFiles_ && gameFiles_->WritesEnabled())
      zub::Emit(MessageKind::kNotice, "cannot save the screenshot in %s: %s", gameFiles_->Directory().c_str(),
                error ? FileErrorText(error).c_str() : "no folder can be written");
    else
      zub::Emit(MessageKind::kNotice, "no screenshot: there is no game");
  } else if (const auto path = SaveNumberedScreenshot(frame, *directory, &cause)) {
    // The namespace is spelled out because the member function Emit hides the free one inside this
    // class.
    zub::Emit(MessageKind::kNotice, "screenshot saved: %s", path->c_str());
    if (screenshotSaved_) screenshotSaved_(frame, *path);
  } else {
    zub::Emit(MessageKind::kNotice, "cannot save the screenshot in %s: %s", directory->c_str(), cause.c_str());
  }
}

void SdlShell::Present(const Surface& backBuffer) {
  if (!window_) return;
  // Only the address is kept. The caller's surface must stay alive while this window is open,
  // since a screenshot of a paused game reads it later.
  lastFrame_ = &backBuffer;
  if (screenshotRequested_) {
    screenshotRequested_ = false;
    SaveScreenshot(backBuffer);
  }
  window_->screen->Update(backBuffer);
  window_->framePresented = true;
  Redraw();
}

// Paints the whole window each time, because SDL does not promise that the last picture survives
// SDL_RenderPresent. Clearing to black first also makes the border around the picture.
void SdlShell::Redraw() {
  if (!window_) return;
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(window_->renderer, &outputWidth, &outputHeight);
  const Placement at = Place(window_->width, window_->height, outputWidth, outputHeight);
  const SDL_Rect picture{at.x, at.y, at.width, at.height};
  SDL_SetRenderDrawColor(window_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(window_->renderer);
  if (window_->framePresented) SDL_RenderCopy(window_->renderer, window_->screen->Texture(), nullptr, &picture);
  if (overlay_) {
    // Read before drawing, so a change made while the overlay renders still differs from the
    // recorded version and brings another redraw.
    const uint64_t version = overlay_->Version();
    if (overlay_->Visible() && at.width > 0) {
      // Sized in the window's points, as every shell sizes it.
      int windowWidth = 0, windowHeight = 0;
      SDL_GetWindowSize(window_->window, &windowWidth, &windowHeight);
      // Points per pixel: an 800 point window with 1600 pixels of output gives 0.5, so a picture
      // 960 pixels wide sizes the overlay for 480 points.
      const double points = outputWidth > 0 ? static_cast<double>(windowWidth) / outputWidth : 1;
      const OverlaySize size = OverlaySizeFor(at.width * points, at.height * points);
      const int32_t w = size.width, h = size.height;
      bool stale = version != overlayShown_;
      // Also true after a failed creation, so the texture is tried again at the next redraw and
      // the overlay is left out until then.
      if (!window_->overlay || window_->overlayWidth != w || window_->overlayHeight != h) {
        if (window_->overlay) SDL_DestroyTexture(window_->overlay);
        window_->overlay = SDL_CreateTexture(window_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (window_->overlay) SDL_SetTextureBlendMode(window_->overlay, SDL_BLENDMODE_BLEND);
        window_->overlayWidth = w;
        window_->overlayHeight = h;
        // A new texture has no defined contents and must be filled even if the overlay's version
        // is unchanged.
        stale = true;
      }
      if (window_->overlay) {
        // Drawn again only when it changed: the picture beneath it changes
        // every frame, the overlay seldom.
        if (stale) {
          overlay_->Render(w, h, window_->overlayPicture);
          // The pitch is in bytes, four for each pixel: a row 480 wide takes 1920.
          SDL_UpdateTexture(window_->overlay, nullptr, window_->overlayPicture.rgba.data(), w * 4);
        }
        // Stretched over the picture's rectangle, so the overlay covers the game and not the
        // border, whatever size it was rendered at.
        SDL_RenderCopy(window_->renderer, window_->overlay, nullptr, &picture);
      }
    }
    // Recorded for a hidden overlay too; otherwise PollEvent and ShowAgain would see a difference
    // and redraw at every call.
    overlayShown_ = version;
  }
  SDL_RenderPresent(window_->renderer);
}

void SdlShell::CopyText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

// Lets the person break off a long-running script by a signal, by closing the window or by holding
// Escape for a second. It empties SDL's queue: Escape and close requests are used up here, and
// other input is translated and waits in pending_. Without a window only signals count.
bool SdlShell::StopRequestedWhileBusy() {
  bool stop = false;
  if (const uint32_t signals = StopSignalCount(); signals != signalsSeen_) {
    signalsSeen_ = signals;
    stop = true;
  }
  if (!window_) return stop;
  SDL_Event e;
  bool redraw = false;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      stop = true;
    } else if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_ESCAPE) {
      // Zero means not held, so a press at tick 0 is stored as 1. Key repeats find the time
      // already set and do not restart it: held from tick 5000, Escape stops the script from tick
      // 6000.
      if (e.type == SDL_KEYUP) escHeldSince_ = 0;
      else if (escHeldSince_ == 0) escHeldSince_ = std::max<uint32_t>(SDL_GetTicks(), 1);
    } else if (e.type == SDL_WINDOWEVENT &&
               (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      redraw = true;
    } else {
      Translate(&e);  // kept for the game, once the script returns
    }
  }
  // The unsigned difference stays right when the tick counter wraps: held since 4294967000 and
  // read at 704, it is 296 + 704 = 1000.
  if (escHeldSince_ != 0 && SDL_GetTicks() - escHeldSince_ >= 1000) stop = true;
  // A further stop by Escape needs a full second of holding again.
  if (stop) escHeldSince_ = 0;
  if (redraw || (overlay_ && overlay_->Version() != overlayShown_)) Redraw();
  return stop;
}

// The text goes to stderr first, so it is there even if no message box can be shown. The box needs
// no window of ours and blocks until it is dismissed.
void SdlShell::FatalError(const std::string& text, const std::string& title) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace zub
