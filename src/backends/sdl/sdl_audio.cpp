#include "backends/sdl/sdl_audio.h"

#include <SDL.h>

#include <dlfcn.h>

#include "base/log.h"

namespace zub {
namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its errors to stderr unless given a handler. SDL loads the
// system's library by the same name, so the handler set here is the one it
// uses; the library stays loaded for the rest of the process.
void SilenceAlsa() {
  static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaMessage);
}

}  // namespace

bool SdlAudioOutput::Open(const AudioFormat& format, Source source) {
  Close();
  if (quiet_) SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Emit(MessageKind::kNotice, "no sound device: %s", SDL_GetError());
    return false;
  }
  source_ = std::move(source);
  frameBytes_ = format.BytesPerFrame();
  silence_ = format.bits == 8 ? 0x80 : 0;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(format.frequency);
  wanted.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  wanted.channels = static_cast<Uint8>(format.channels);
  // About 20 ms per buffer.
  Uint16 samples = 256;
  while (samples < 4096 && samples * 50u < format.frequency) samples = static_cast<Uint16>(samples * 2);
  wanted.samples = samples;
  wanted.callback = &SdlAudioOutput::Callback;
  wanted.userdata = this;
  // No changes allowed: SDL converts to whatever the device really takes.
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    Emit(MessageKind::kNotice, "no sound device: %s", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    source_ = nullptr;
    return false;
  }
  return true;
}

void SdlAudioOutput::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for a running callback
  device_ = 0;
  source_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::SetPaused(bool paused) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int length) {
  auto* output = static_cast<SdlAudioOutput*>(self);
  // Nothing may leave the audio thread: a failure there is a moment of silence.
  try {
    output->source_(stream, static_cast<size_t>(length) / output->frameBytes_);
  } catch (...) {
    SDL_memset(stream, output->silence_, static_cast<size_t>(length));
  }
}

}  // namespace zub
