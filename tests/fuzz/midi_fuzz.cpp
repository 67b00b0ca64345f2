// MIDI: the hymn player's parsing of a Standard MIDI File, the stream
// buffers it fills from the tracks and the stream layer that takes them
// (rendered to memory, no sound card).
//
// The input is the file. The player opens its stream (two buffers filled
// and queued, paused), closes it, then reads the whole tune again into a
// buffer of its own.
// Invariant: buffers hold whole 12-byte events within their capacity.
#include <cstdint>
#include <vector>

#include "component/CMIDI.h"
#include "fuzz_support.h"
#include "platform/midi/render.h"

namespace {

class QuietPlayer : public CMIDI {
 protected:
  void OnError(MMRESULT) override {}
  void OnDiagnostic(int, const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  midi::SetOutput(midi::Output::Memory, std::string(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  // The player borrows the bytes while it lives.
  std::vector<uint8_t> bytes(data, data + size);
  QuietPlayer player;
  player.SetRoundLimit(1);
  bool loaded = player.Create(bytes.empty() ? nullptr : bytes.data(), static_cast<DWORD>(bytes.size()));
  if (!loaded) return 0;
  player.Stop(false);

  // The whole tune once more, into a buffer of the harness.
  if (!player.Rewind()) return 0;
  std::vector<char> memory(CMIDI::kBufferSize);
  CMIDI::StreamBuffer buffer;
  buffer.header.lpData = memory.data();
  buffer.header.dwBufferLength = CMIDI::kBufferSize;
  DWORD flags = CMIDI::kFillRestart;
  for (int round = 0; round < 4096; ++round) {
    buffer.startOffset = 0;
    buffer.capacity = CMIDI::kBufferSize;
    buffer.startTime = 0;
    buffer.spanExceeded = 0;
    CMIDI::FillResult result = player.FillStreamBuffer(flags, buffer);
    flags = 0;
    fuzz::Check(buffer.used <= buffer.capacity && buffer.used % sizeof(MIDIEVENT) == 0,
                "a stream buffer holds whole events within its capacity");
    if (result != CMIDI::kFillOk) break;
    if (player.fillFlags & CMIDI::kAllEnded) break;
  }
  return 0;
}
