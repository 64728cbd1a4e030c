#include "backends/web/web_audio.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstring>

namespace zub {
namespace {

// 2048 frames a block: 46 ms at 44100 Hz, which the page's thread keeps up
// with between animation frames.
constexpr int kBlockFrames = 2048;

// Makes the context (suspended until SetPaused(false)) and its processor,
// which calls zub_web_audio_fill for every block. False when the browser
// refuses the sample rate or has no Web Audio.
EM_JS(bool, zub_audio_open, (WebAudioOutput* output, int frequency, int blockFrames), {
  try {
    const context = new AudioContext({sampleRate: frequency});
    const node = context.createScriptProcessor(blockFrames, 0, 2);
    node.onaudioprocess = (e) => {
      const out = e.outputBuffer;
      const samples = Module._zub_web_audio_fill(output, out.length) >> 2;
      out.copyToChannel(HEAPF32.subarray(samples, samples + out.length), 0);
      out.copyToChannel(HEAPF32.subarray(samples + out.length, samples + 2 * out.length), 1);
    };
    node.connect(context.destination);
    context.suspend();
    Module.zubAudio = {context: context, node: node, paused: true};
    return true;
  } catch (error) {
    console.warn('zub: no sound: ' + error);
    return false;
  }
});

EM_JS(void, zub_audio_close, (), {
  const audio = Module.zubAudio;
  if (!audio) return;
  audio.node.onaudioprocess = null;
  audio.node.disconnect();
  audio.context.close();
  Module.zubAudio = null;
});

// The page resumes a context the browser kept suspended on its next click or
// key (see index.html); `paused` tells it whether the game wants sound.
EM_JS(void, zub_audio_pause, (bool paused), {
  const audio = Module.zubAudio;
  if (!audio) return;
  audio.paused = paused;
  if (paused) audio.context.suspend();
  else audio.context.resume();
});

}  // namespace

bool WebAudioOutput::Open(const AudioFormat& format, Source source) {
  Close();
  if (format.channels < 1 || format.channels > 2 || (format.bits != 8 && format.bits != 16)) return false;
  if (!zub_audio_open(this, static_cast<int>(format.frequency), kBlockFrames)) {
    std::fprintf(stderr, "zub: no sound in this browser at %u Hz\n", format.frequency);
    return false;
  }
  format_ = format;
  source_ = std::move(source);
  open_ = true;
  return true;
}

void WebAudioOutput::Close() {
  if (!open_) return;
  zub_audio_close();
  open_ = false;
  source_ = nullptr;
}

void WebAudioOutput::SetPaused(bool paused) {
  if (open_) zub_audio_pause(paused);
}

const float* WebAudioOutput::Fill(int frames) {
  const size_t count = static_cast<size_t>(frames);
  planar_.assign(count * 2, 0.0f);
  if (!source_) return planar_.data();
  block_.resize(count * format_.BytesPerFrame());
  source_(block_.data(), count);
  float* left = planar_.data();
  float* right = left + count;
  for (size_t i = 0; i < count; ++i) {
    for (uint32_t c = 0; c < format_.channels; ++c) {
      float sample;
      if (format_.bits == 16) {
        int16_t value;
        std::memcpy(&value, &block_[(i * format_.channels + c) * 2], 2);
        sample = value / 32768.0f;
      } else {
        sample = (block_[i * format_.channels + c] - 128) / 128.0f;
      }
      (c == 0 ? left : right)[i] = sample;
    }
    if (format_.channels == 1) right[i] = left[i];
  }
  return planar_.data();
}

}  // namespace zub

extern "C" EMSCRIPTEN_KEEPALIVE const float* zub_web_audio_fill(zub::WebAudioOutput* output, int frames) {
  return output->Fill(frames);
}
