// The mixer's processor time per second of sound, beside SDL_mixer 2 mixing
// the same effects and modules. 16 looping effects (8- and 16-bit PCM, mono
// and stereo, ADPCM, at 11025 to 44100 Hz) and busy 4- and 8-channel modules,
// mixed to 44100 Hz 16-bit stereo.
//
// Every benchmark reports cpu_per_audio_s: seconds of one core's time per
// second of sound. "Offline" renders on the benchmark's thread; "Device"
// goes through an SDL audio device (the disk driver writing to /dev/null as
// fast as it can) and measures the device thread's own time, the same way
// for both mixers. SDL_mixer plays one music at a time, so its runs have
// one module; the zub mixer runs with one and with two.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "audio/sound_system.h"
#include "backends/headless/offline_audio.h"
#include "backends/sdl/sdl_audio.h"
#include "support/audio_fixtures.h"

namespace {

using namespace zub;
using zub::testing::AdpcmSineWave;
using zub::testing::BusyModule;
using zub::testing::SineWave;

constexpr uint32_t kRate = 44100;
constexpr size_t kFramesPerIteration = kRate / 4;

std::vector<std::vector<uint8_t>> Effects() {
  std::vector<std::vector<uint8_t>> effects;
  for (int i = 0; i < 4; ++i) {
    effects.push_back(SineWave(11025, 8, 1, 300 + 50 * i, 1.0, 0.2));
    effects.push_back(SineWave(22050, 16, 1, 500 + 70 * i, 0.7, 0.2));
    effects.push_back(SineWave(44100, 16, 2, 700 + 90 * i, 0.5, 0.2));
    effects.push_back(AdpcmSineWave(22050, 1, 900 + 110 * i, 1.3, 256, 0.2));
  }
  return effects;
}

std::vector<std::vector<uint8_t>> Modules(int count) {
  std::vector<std::vector<uint8_t>> modules = {BusyModule(4, 1), BusyModule(8, 2)};
  modules.resize(static_cast<size_t>(count));
  return modules;
}

int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Frames mixed and the mixing thread's processor time after its last buffer.
struct AudioMeter {
  std::atomic<uint64_t> frames{0};
  std::atomic<int64_t> cpuNs{0};
  void Record(size_t mixed) {
    cpuNs.store(ThreadCpuNs());
    frames.fetch_add(mixed);
  }
};

// Measures whole buffers of the device thread, one quarter second a time.
void MeasureDevice(benchmark::State& state, AudioMeter& meter) {
  while (meter.frames.load() < kRate) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // warm up
  double cpu = 0, audio = 0;
  for (auto _ : state) {
    const uint64_t f0 = meter.frames.load();
    const int64_t c0 = meter.cpuNs.load();
    while (meter.frames.load() < f0 + kFramesPerIteration) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const uint64_t f1 = meter.frames.load();
    const int64_t c1 = meter.cpuNs.load();
    state.SetIterationTime(static_cast<double>(c1 - c0) / 1e9);
    cpu += static_cast<double>(c1 - c0) / 1e9;
    audio += static_cast<double>(f1 - f0) / kRate;
  }
  state.counters["cpu_per_audio_s"] = cpu / audio;
}

struct ZubScene {
  std::vector<std::unique_ptr<SoundSample>> samples;
  std::vector<std::unique_ptr<MusicModule>> modules;

  bool Start(SoundSystem& mixer, int moduleCount) {
    for (const auto& file : Effects()) {
      auto sample = std::make_unique<SoundSample>(mixer.Format());
      if (sample->LoadFromMemory(file.data(), file.size(), true) != 0) return false;
      sample->SetLoop(true);
      if (mixer.PlaySample(*sample) < 0) return false;
      samples.push_back(std::move(sample));
    }
    for (const auto& file : Modules(moduleCount)) {
      auto module = std::make_unique<MusicModule>();
      if (module->LoadFromMemory(file.data(), file.size(), true) != 0) return false;
      module->SetLoop(true);
      if (mixer.PlayModule(*module) < 0) return false;
      modules.push_back(std::move(module));
    }
    return true;
  }
};

void BM_ZubOffline(benchmark::State& state) {
  SoundSystem mixer;
  mixer.SetOutput(std::make_unique<OfflineAudioOutput>());
  ZubScene scene;
  if (mixer.Init(kRate, 16, true, 2, 16) != 0 || !scene.Start(mixer, static_cast<int>(state.range(0)))) {
    state.SkipWithError("cannot start the scene");
    return;
  }
  std::vector<uint8_t> out(kFramesPerIteration * 4);
  double cpu = 0;
  for (auto _ : state) {
    const int64_t c0 = ThreadCpuNs();
    mixer.Render(out.data(), kFramesPerIteration);
    benchmark::DoNotOptimize(out.data());
    const double spent = static_cast<double>(ThreadCpuNs() - c0) / 1e9;
    state.SetIterationTime(spent);
    cpu += spent;
  }
  state.counters["cpu_per_audio_s"] = cpu / (static_cast<double>(state.iterations()) * kFramesPerIteration / kRate);
}

// The SDL device output with the meter on its thread.
class MeteredOutput : public AudioOutput {
 public:
  explicit MeteredOutput(AudioMeter& meter) : meter_(meter) {}
  bool Open(const AudioFormat& format, Source source) override {
    return device_.Open(format, [this, source](uint8_t* bytes, size_t frames) {
      source(bytes, frames);
      meter_.Record(frames);
    });
  }
  void Close() override { device_.Close(); }
  void SetPaused(bool paused) override { device_.SetPaused(paused); }

 private:
  AudioMeter& meter_;
  SdlAudioOutput device_;
};

void BM_ZubDevice(benchmark::State& state) {
  AudioMeter meter;
  SoundSystem mixer;
  mixer.SetOutput(std::make_unique<MeteredOutput>(meter));
  ZubScene scene;
  if (mixer.Init(kRate, 16, true, 2, 16) != 0 || !scene.Start(mixer, static_cast<int>(state.range(0)))) {
    state.SkipWithError("cannot start the scene");
    return;
  }
  MeasureDevice(state, meter);
  mixer.Shutdown();
}

void BM_SdlMixerDevice(benchmark::State& state) {
  AudioMeter meter;
  Mix_Init(MIX_INIT_MOD);
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
    state.SkipWithError(Mix_GetError());
    return;
  }
  Mix_AllocateChannels(16);
  std::vector<Mix_Chunk*> chunks;
  const auto effects = Effects();
  for (const auto& file : effects) {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    if (!chunk) {
      state.SkipWithError(Mix_GetError());
      Mix_CloseAudio();
      return;
    }
    Mix_PlayChannel(-1, chunk, -1);
    chunks.push_back(chunk);
  }
  const auto modules = Modules(1);
  Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(modules[0].data(), static_cast<int>(modules[0].size())), 1);
  if (!music) {
    state.SkipWithError(Mix_GetError());
  } else {
    Mix_PlayMusic(music, -1);
    Mix_SetPostMix([](void* user, Uint8*, int length) { static_cast<AudioMeter*>(user)->Record(length / 4); },
                   &meter);
    MeasureDevice(state, meter);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
  }
  Mix_HaltChannel(-1);
  for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
}

BENCHMARK(BM_ZubOffline)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZubDevice)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SdlMixerDevice)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // A device that takes buffers as fast as they come and keeps nothing.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
