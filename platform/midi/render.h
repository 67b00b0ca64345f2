// Where the MIDI streams' sound goes. By default, to the audio driver that
// fluidsynth's settings choose. For tests and machines without a sound card
// the synthesizer's output can be rendered instead, faster than real time:
// the stream's own thread renders the audio between events, so the time of
// every event is exact in rendered frames.
//
// The environment variable PENDRIK_MIDI_RENDER chooses rendering for a
// process that has not chosen by a call: "memory", or the path of a WAV file
// (16-bit stereo at kRenderRate) that the process writes. The choice holds
// for streams opened after it. PENDRIK_MIDI_RENDER_SECONDS, when set, is
// how many seconds are rendered at most (kDefaultRenderSeconds otherwise).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace midi {

constexpr int kRenderRate = 22050;
// Rendered audio beyond this many seconds is not kept; a stream that reaches
// it waits (as if starved) until it is stopped or closed.
constexpr int kDefaultRenderSeconds = 120;

enum class Output { Device, Memory, File };

// An event as it reached the synthesizer.
struct RenderedEvent {
  uint64_t frame;  // rendered frames before it
  uint8_t type;    // MEVT_SHORTMSG or MEVT_TEMPO
  uint32_t value;  // the short message or the tempo
};

struct RenderCapture {
  std::vector<int16_t> samples;  // interleaved left/right
  std::vector<RenderedEvent> events;
  uint64_t frames = 0;           // frames rendered so far
  int peak = 0;                  // largest absolute sample
};

// Chooses the output for streams opened from now on. Rendering starts with
// an empty capture; `path` is the WAV file for Output::File.
void SetOutput(Output output, const std::string& path = std::string(),
               int maxSeconds = kDefaultRenderSeconds);
// A copy of what has been rendered so far (samples only for Output::Memory).
RenderCapture TakeCapture();
void ClearCapture();

}  // namespace midi
