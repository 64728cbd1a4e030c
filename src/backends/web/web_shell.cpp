#include "backends/web/web_shell.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/color.h"
#include "graphics/display.h"
#include "input/key_codes.h"
#include "shell/overlay.h"

namespace zub {
namespace {

constexpr const char* kCanvas = "#screen";

// The canvas's box on the page, in CSS pixels: left, top, width, height,
// and the device pixels of one CSS pixel.
EM_JS(void, zub_canvas_box, (double* box), {
  const r = document.querySelector('#screen').getBoundingClientRect();
  HEAPF64[(box >> 3) + 0] = r.left;
  HEAPF64[(box >> 3) + 1] = r.top;
  HEAPF64[(box >> 3) + 2] = r.width;
  HEAPF64[(box >> 3) + 3] = r.height;
  HEAPF64[(box >> 3) + 4] = window.devicePixelRatio || 1;
});

// The overlay's picture in the canvas over the game's (which the page
// stretches over it); null hides it.
EM_JS(void, zub_put_overlay, (const uint8_t* rgba, int width, int height), {
  const canvas = document.querySelector('#overlay');
  if (!canvas) return;
  canvas.hidden = !rgba;
  if (!rgba) return;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
});

EM_JS(void, zub_put_image, (const uint8_t* rgba, int width, int height), {
  const canvas = document.querySelector('#screen');
  if (!canvas.zubContext) canvas.zubContext = canvas.getContext('2d');
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.zubContext.putImageData(new ImageData(pixels, width, height), 0, 0);
  if (Module.zubShown) Module.zubShown();  // the page shows it scaled
});

// Tells the page that the canvas changed size (it lays the page out anew).
EM_JS(void, zub_canvas_resized, (), {
  if (Module.zubCanvasResized) Module.zubCanvasResized();
});

EM_JS(void, zub_toggle_fullscreen, (), {
  if (Module.zubToggleFullscreen) Module.zubToggleFullscreen();
});

// The vibration of the page's on-screen controls: 1 on, 0 off, -1 where the
// page has none (no controls, or a browser that cannot vibrate); `toggle`
// turns it the other way first.
EM_JS(int, zub_vibration, (int toggle), {
  return Module.zubVibration ? Module.zubVibration(toggle !== 0) : -1;
});

EM_JS(void, zub_copy_text, (const char* text), {
  if (navigator.clipboard) navigator.clipboard.writeText(UTF8ToString(text)).catch(() => {});
});

EM_JS(void, zub_fatal_error, (const char* title, const char* text), {
  if (Module.zubFatalError) Module.zubFatalError(UTF8ToString(title), UTF8ToString(text));
  else console.error(UTF8ToString(title) + ': ' + UTF8ToString(text));
});

}  // namespace

// Codes of keys whose DOM key code is not the platform's.
namespace dom {
constexpr int32_t kFirefoxSemicolon = 59, kFirefoxEquals = 61, kFirefoxMinus = 173;
}

int32_t VirtualKeyFromDom(int32_t code) {
  // The player's keys and the browser's (F1 to F12, Pause, ...) are not the
  // game's.
  if (IsPlayerKey(code)) return 0;
  // Letters, digits, the keypad's digits and operators, and the named keys
  // have the platform's codes as DOM key codes already.
  if ((code >= KeyCode("a") && code <= KeyCode("z")) || (code >= KeyCode("digit0") && code <= KeyCode("digit9")) ||
      (code >= KeyCode("numpad0") && code <= KeyCode("add")) ||
      (code >= KeyCode("subtract") && code <= KeyCode("divide")) || (code >= KeyCode("pageup") && code <= KeyCode("down")) ||
      (code >= KeyCode("semicolon") && code <= KeyCode("backquote")) || (code >= KeyCode("leftbracket") && code <= KeyCode("quote")))
    return code;
  switch (code) {
    case KeyCode("backspace"): case KeyCode("tab"): case KeyCode("return"): case KeyCode("shift"): case KeyCode("ctrl"):
    case KeyCode("alt"): case KeyCode("capslock"): case KeyCode("escape"): case KeyCode("space"): case KeyCode("insert"):
    case KeyCode("delete"):
      return code;
    case dom::kFirefoxSemicolon: return KeyCode("semicolon");
    case dom::kFirefoxEquals: return KeyCode("equals");
    case dom::kFirefoxMinus: return KeyCode("minus");
    default: return 0;
  }
}

struct WebShellEvents {
  static EM_BOOL Key(int type, const EmscriptenKeyboardEvent* e, void* shell) {
    const bool delivered = static_cast<WebShell*>(shell)->Key(
        type == EMSCRIPTEN_EVENT_KEYDOWN, static_cast<int32_t>(e->keyCode), e->repeat, e->ctrlKey || e->metaKey);
    // Keys the game gets do not scroll the page; the browser's shortcuts
    // (with Ctrl, Alt or Meta) keep working.
    const bool modifierKey = e->keyCode >= KeyCode("shift") && e->keyCode <= KeyCode("alt");
    return delivered && (modifierKey || !(e->ctrlKey || e->altKey || e->metaKey));
  }

  static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto* shell = static_cast<WebShell*>(data);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      if (e->button != 0) return EM_FALSE;
      if (shell->ClickReachesGame(e->clientX, e->clientY)) shell->Pen(ShellEvent::kPenDown, e->clientX, e->clientY);
      return EM_TRUE;
    }
    if (!shell->penDown_ || shell->touch_ >= 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) shell->Pen(ShellEvent::kPenMove, e->clientX, e->clientY);
    else if (e->button == 0) shell->Pen(ShellEvent::kPenUp, e->clientX, e->clientY);
    return EM_FALSE;
  }

  // The first finger down is the stylus until it lifts.
  static EM_BOOL Touch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto* shell = static_cast<WebShell*>(data);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (shell->touch_ >= 0 || shell->penDown_ || !shell->ClickReachesGame(t.clientX, t.clientY)) continue;
        shell->touch_ = t.identifier;
        shell->Pen(ShellEvent::kPenDown, t.clientX, t.clientY);
      } else if (t.identifier == shell->touch_) {
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
          shell->Pen(ShellEvent::kPenMove, t.clientX, t.clientY);
        } else {
          shell->Pen(ShellEvent::kPenUp, t.clientX, t.clientY);
          shell->touch_ = -1;
        }
      }
    }
    return EM_TRUE;  // no scrolling, and no mouse events made up from the touch
  }

  static EM_BOOL Focus(int type, const EmscriptenFocusEvent*, void* data) {
    auto* shell = static_cast<WebShell*>(data);
    std::vector<ShellEvent> out;
    shell->playerKeys_.SetFocused(type == EMSCRIPTEN_EVENT_FOCUS, out);
    shell->Emit(out);
    return EM_FALSE;
  }

  static EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    auto* shell = static_cast<WebShell*>(data);
    std::vector<ShellEvent> out;
    shell->playerKeys_.SetVisible(!e->hidden, out);
    shell->Emit(out);
    return EM_FALSE;
  }

  // Listens for the page's events on behalf of `shell`; null stops listening.
  static void Listen(WebShell* shell) {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    const bool on = shell != nullptr;
    emscripten_set_keydown_callback(window, shell, EM_TRUE, on ? Key : nullptr);
    emscripten_set_keyup_callback(window, shell, EM_TRUE, on ? Key : nullptr);
    emscripten_set_mousedown_callback(kCanvas, shell, EM_TRUE, on ? Mouse : nullptr);
    // Moves and the release count wherever the pointer is, as a held
    // stylus leaves the screen.
    emscripten_set_mousemove_callback(window, shell, EM_TRUE, on ? Mouse : nullptr);
    emscripten_set_mouseup_callback(window, shell, EM_TRUE, on ? Mouse : nullptr);
    emscripten_set_touchstart_callback(kCanvas, shell, EM_TRUE, on ? Touch : nullptr);
    emscripten_set_touchmove_callback(kCanvas, shell, EM_TRUE, on ? Touch : nullptr);
    emscripten_set_touchend_callback(kCanvas, shell, EM_TRUE, on ? Touch : nullptr);
    emscripten_set_touchcancel_callback(kCanvas, shell, EM_TRUE, on ? Touch : nullptr);
    // Not in the capture phase: the focus moving between elements of the
    // page (a button that is hidden, say) is no focus change of the page.
    emscripten_set_focus_callback(window, shell, EM_FALSE, on ? Focus : nullptr);
    emscripten_set_blur_callback(window, shell, EM_FALSE, on ? Focus : nullptr);
    emscripten_set_visibilitychange_callback(shell, EM_TRUE, on ? Visibility : nullptr);
  }
};

bool WebShell::CreateWindow(const std::string&, int32_t width, int32_t height, int orientation) {
  naturalWidth_ = width;
  naturalHeight_ = height;
  orientation_ = orientation;
  const BufferSize buffer = OrientedSize(orientation, width, height);
  width_ = buffer.width;
  height_ = buffer.height;
  if (emscripten_set_canvas_element_size(kCanvas, width_, height_) != EMSCRIPTEN_RESULT_SUCCESS) {
    std::fprintf(stderr, "zub: the page has no canvas %s\n", kCanvas);
    return false;
  }
  rgba_.assign(static_cast<size_t>(width_) * height_ * 4, 255);
  zub_canvas_resized();
  AddVibrationEntry();
  WebShellEvents::Listen(this);
  open_ = true;
  return true;
}

// A player who does not want the controls to vibrate turns it off in the
// menu (the page keeps the choice).
void WebShell::AddVibrationEntry() {
  if (vibrationEntry_ || zub_vibration(0) < 0) return;
  vibrationEntry_ = true;
  PauseMenu::Entry entry{"Vibration", "", [](std::vector<ShellEvent>&) { zub_vibration(1); }};
  entry.currentLabel = [] { return std::string(zub_vibration(0) == 1 ? "Vibration: on" : "Vibration: off"); };
  std::vector<PauseMenu::Entry>& entries = playerKeys_.Menu().Main().entries;
  entries.insert(entries.empty() ? entries.end() : entries.end() - 1, std::move(entry));  // before Quit
}

void WebShell::DestroyWindow() {
  if (!open_) return;
  WebShellEvents::Listen(nullptr);
  open_ = false;
  pending_.clear();
  playerKeys_.Reset();
  penDown_ = false;
  touch_ = -1;
  zub_put_overlay(nullptr, 0, 0);
  overlayOnPage_ = false;
}

bool WebShell::PollEvent(ShellEvent& event) {
  // While no frames run the overlay still changes (a toast runs out).
  if (pending_.empty() && !playerKeys_.Active()) ShowOverlay();
  if (pending_.empty()) return false;
  event = pending_.front();
  pending_.pop_front();
  return true;
}

bool WebShell::Key(bool down, int32_t domKeyCode, bool repeat, bool control) {
  PlayerKeys::Key key;
  key.code = domKeyCode;  // the platform's codes, for the player's keys
  key.down = down;
  key.repeat = repeat;
  key.control = control;
  std::vector<ShellEvent> out;
  const bool taken = playerKeys_.HandleKey(key, VirtualKeyFromDom(domKeyCode), out);
  Emit(out);
  return taken;
}

void WebShell::ControlKey(int32_t code, bool down) {
  if (open_) Key(down, code, false, false);
}

void WebShell::CopyText(const std::string& text) { zub_copy_text(text.c_str()); }

void WebShell::ToggleFullScreen() { zub_toggle_fullscreen(); }

bool WebShell::ClickReachesGame(double clientX, double clientY) {
  double box[5];
  zub_canvas_box(box);
  const double x = box[2] > 0 ? (clientX - box[0]) / box[2] : -1, y = box[3] > 0 ? (clientY - box[1]) / box[3] : -1;
  std::vector<ShellEvent> out;
  const bool reaches = playerKeys_.ClickReachesGame(x, y, out);
  Emit(out);
  return reaches;
}

void WebShell::Pen(ShellEvent::Kind kind, double clientX, double clientY) {
  double box[5];
  zub_canvas_box(box);
  if (box[2] <= 0 || box[3] <= 0) return;
  // The page scales the canvas as a whole.
  ShellEvent event;
  event.kind = kind;
  PointerToDevice(clientX, clientY, ShownPicture{box[0], box[1], box[2], box[3]}, orientation_, naturalWidth_,
                  naturalHeight_, event.x, event.y);
  penDown_ = kind != ShellEvent::kPenUp;
  Emit(event);
}

void WebShell::Present(const Surface& backBuffer) {
  if (!open_ || backBuffer.Width() != width_ || backBuffer.Height() != height_) return;
  uint8_t* out = rgba_.data();
  for (int32_t y = 0; y < height_; ++y) {
    const Color565* row = backBuffer.Row(y);
    for (int32_t x = 0; x < width_; ++x, out += 4) {
      const Rgb888 c = ExpandColor(row[x]);
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
    }
  }
  zub_put_image(rgba_.data(), width_, height_);
  ShowOverlay();
}

void WebShell::ShowOverlay() {
  if (!overlay_ || !open_) return;
  if (!overlay_->Visible()) {
    if (overlayOnPage_) zub_put_overlay(nullptr, 0, 0);
    overlayOnPage_ = false;
    return;
  }
  double box[5];
  zub_canvas_box(box);
  // Sized in CSS pixels, as the desktop sizes it in its window's points.
  const OverlaySize size = OverlaySizeFor(box[2], box[3]);
  const int32_t w = size.width, h = size.height;
  if (w <= 0 || h <= 0) return;
  if (overlayOnPage_ && overlay_->Version() == overlayShown_ && w == overlayPicture_.width &&
      h == overlayPicture_.height)
    return;
  overlayShown_ = overlay_->Version();
  overlayOnPage_ = true;
  overlay_->Render(w, h, overlayPicture_);
  zub_put_overlay(overlayPicture_.rgba.data(), w, h);
}

void WebShell::FatalError(const std::string& text, const std::string& title) {
  zub_fatal_error(title.c_str(), text.c_str());
}

}  // namespace zub
