// Small Standard MIDI Files made by the tests themselves.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace midifile {

using Bytes = std::string;

// Seven bits to a byte, high part first, with the top bit set on all but the last byte: 480
// becomes 83 60 (hex), and 0 still gives one byte.
inline Bytes VarLen(uint32_t v) {
  Bytes out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

inline Bytes Raw(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

inline Bytes Be32(uint32_t v) {
  return Raw({int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF});
}

inline Bytes Header(int format, int tracks, int division) {
  return "MThd" + Be32(6) + Raw({0, format, tracks >> 8, tracks & 0xFF, division >> 8, division & 0xFF});
}

// The length is taken from the events as passed and no end mark is added, so the caller appends
// EndOfTrack itself.
inline Bytes Track(const Bytes& events) { return "MTrk" + Be32(static_cast<uint32_t>(events.size())) + events; }

// Event helpers: delta then the message.
inline Bytes NoteOn(uint32_t delta, int ch, int key, int vel = 100) {
  // The channel must stay within 0 to 15, or it would change the kind of message. Each helper
  // writes its status byte in full, so events can be joined in any order.
  return VarLen(delta) + Raw({0x90 | ch, key, vel});
}
inline Bytes NoteOff(uint32_t delta, int ch, int key) { return VarLen(delta) + Raw({0x80 | ch, key, 0}); }
inline Bytes Program(uint32_t delta, int ch, int program) {
  return VarLen(delta) + Raw({0xC0 | ch, program});
}
// The tempo goes out as three bytes, high first: 500000 becomes 07 A1 20.
inline Bytes Tempo(uint32_t delta, uint32_t usPerQuarter) {
  return VarLen(delta) + Raw({0xFF, 0x51, 3, int(usPerQuarter >> 16) & 0xFF,
                              int(usPerQuarter >> 8) & 0xFF, int(usPerQuarter) & 0xFF});
}
inline Bytes EndOfTrack(uint32_t delta = 0) { return VarLen(delta) + Raw({0xFF, 0x2F, 0}); }

}  // namespace midifile
