#include "platform/sdl_shell.h"

#include <SDL.h>

#include <cstdio>

#include "platform/display.h"

namespace zub {

struct SdlShell::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int32_t width = 0, height = 0;  // back buffer
  int32_t naturalWidth = 0, naturalHeight = 0;
  int orientation = 0;
  bool penDown = false;

  ~Window() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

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
  window_.reset();
  SDL_Quit();
}

bool SdlShell::CreateWindow(const std::string& title, int32_t width, int32_t height, int orientation) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "zub: no display available: %s\n", SDL_GetError());
    return false;
  }
  auto window = std::make_unique<Window>();
  window->naturalWidth = width;
  window->naturalHeight = height;
  window->orientation = orientation;
  const bool swapped = orientation == 1 || orientation == 3;
  window->width = swapped ? height : width;
  window->height = swapped ? width : height;

  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    while (window->width * (scale + 1) <= usable.w && window->height * (scale + 1) <= usable.h - 40) ++scale;
  }
  window->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    window->width * scale, window->height * scale, SDL_WINDOW_SHOWN);
  if (!window->window) {
    std::fprintf(stderr, "zub: cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!window->renderer) window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_SOFTWARE);
  if (!window->renderer) {
    std::fprintf(stderr, "zub: cannot draw into the window: %s\n", SDL_GetError());
    return false;
  }
  SDL_RenderSetLogicalSize(window->renderer, window->width, window->height);
  SDL_RenderSetIntegerScale(window->renderer, SDL_TRUE);
  window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                      window->width, window->height);
  if (!window->texture) {
    std::fprintf(stderr, "zub: cannot make the screen texture: %s\n", SDL_GetError());
    return false;
  }
  window_ = std::move(window);
  return true;
}

void SdlShell::DestroyWindow() { window_.reset(); }

bool SdlShell::PollEvent(ShellEvent& event) {
  if (raiseRequested && raiseRequested() && window_) {
    SDL_RestoreWindow(window_->window);
    SDL_RaiseWindow(window_->window);
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    event = ShellEvent{};
    switch (e.type) {
      case SDL_QUIT:
        event.kind = ShellEvent::kClose;
        return true;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          event.kind = ShellEvent::kActivate;
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          event.kind = ShellEvent::kDeactivate;
          return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          event.kind = ShellEvent::kClose;
          return true;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        event.kind = e.type == SDL_KEYDOWN ? ShellEvent::kKeyDown : ShellEvent::kKeyUp;
        event.code = VirtualKeyFromSdl(e.key.keysym.sym);
        event.repeat = e.key.repeat != 0;
        if (event.code != 0) return true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION: {
        if (!window_) break;
        int32_t x, y;
        if (e.type == SDL_MOUSEMOTION) {
          if (!window_->penDown) break;
          event.kind = ShellEvent::kPenMove;
          x = e.motion.x;
          y = e.motion.y;
        } else {
          if (e.button.button != SDL_BUTTON_LEFT) break;
          window_->penDown = e.type == SDL_MOUSEBUTTONDOWN;
          event.kind = window_->penDown ? ShellEvent::kPenDown : ShellEvent::kPenUp;
          x = e.button.x;
          y = e.button.y;
        }
        BufferToDevice(window_->orientation, window_->naturalWidth, window_->naturalHeight, x, y);
        event.x = x;
        event.y = y;
        return true;
      }
      default:
        break;
    }
  }
  return false;
}

void SdlShell::Present(const Surface& backBuffer) {
  if (!window_) return;
  SDL_UpdateTexture(window_->texture, nullptr, backBuffer.Pixels(), backBuffer.PitchBytes());
  SDL_SetRenderDrawColor(window_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(window_->renderer);
  SDL_RenderCopy(window_->renderer, window_->texture, nullptr, nullptr);
  SDL_RenderPresent(window_->renderer);
}

void SdlShell::FatalError(const std::string& text, const std::string& title) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace zub
