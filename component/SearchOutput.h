// Where the full-text search writes its list of verses while it is built:
// into a text (GBK), or straight into the page's UTF-16, so that a long
// list is converted once, piece by piece, and never passed over again.
// Both take the same calls; markup goes through AppendMarkup, which needs
// no conversion.
#pragma once
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/TextString.h"
#include "platform/text/gbk.h"

namespace search_output {

// Appends to a text through its buffer, without a call per piece; the
// text's length is set when the writing is finished.
class Appender {
 public:
  explicit Appender(TextString& text) : text_(text), length_(text.GetLength()) {}
  void Append(const char* bytes, int n) {
    char* to = Room(n);
    // Most pieces are short: they go as copies of fixed size (from both
    // ends, overlapping), without a call.
    if (n >= 8 && n <= 16) {
      std::memcpy(to, bytes, 8);
      std::memcpy(to + n - 8, bytes + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, bytes, 4);
      std::memcpy(to + n - 4, bytes + n - 4, 4);
    } else if (n < 4) {
      for (int i = 0; i < n; ++i) to[i] = bytes[i];
    } else {
      std::memcpy(to, bytes, static_cast<size_t>(n));
    }
    length_ += n;
  }
  void Append(const TextString& text) { Append(text.GetBuffer(), text.GetLength()); }
  void AppendMarkup(const char* ascii, int n) { Append(ascii, n); }
  // The number's digits go straight into the buffer.
  void AppendNumber(int n) { length_ += TextString::FormatDecimal(n, Room(12)); }
  void Finish() { text_.SetLength(length_); }

 private:
  char* Room(int n) {
    if (length_ + n >= text_.GetCapacity()) {
      text_.SetLength(length_);
      text_.SetLength(length_ + n);
    }
    return text_.GetBuffer() + length_;
  }

  TextString& text_;
  int length_;
};

// Appends GBK pieces as UTF-16 units; the room grows by halves and is
// written only by the pieces.
class WideAppender {
 public:
  explicit WideAppender(size_t room) : room_(room) { units_ = Allocate(room_); }
  ~WideAppender() { std::free(units_); }
  WideAppender(const WideAppender&) = delete;
  WideAppender& operator=(const WideAppender&) = delete;

  void Append(const char* gbk, int n) {
    char16_t* to = Room(n);
    // A short piece of ASCII (a number, a verse mark) needs no table.
    if (n <= 4 && Ascii(gbk, n)) {
      for (int i = 0; i < n; ++i) to[i] = static_cast<char16_t>(gbk[i]);
      length_ += static_cast<size_t>(n);
      return;
    }
    length_ += GbkToUtf16Units(gbk, static_cast<size_t>(n), to);
  }
  void Append(const TextString& text) { Append(text.GetBuffer(), text.GetLength()); }
  // ASCII markup, widened as it is: eight bytes at a time, the last eight
  // overlapping the ones before.
  void AppendMarkup(const char* ascii, int n) {
    char16_t* to = Room(n);
#if defined(__SSE2__)
    if (n >= 8) {
      for (int i = 0; i + 8 < n; i += 8) Widen8(ascii + i, to + i);
      Widen8(ascii + n - 8, to + n - 8);
      length_ += static_cast<size_t>(n);
      return;
    }
#endif
    for (int i = 0; i < n; ++i) to[i] = static_cast<char16_t>(ascii[i]);
    length_ += static_cast<size_t>(n);
  }
  void AppendNumber(int n) {
    char digits[12];
    AppendMarkup(digits, TextString::FormatDecimal(n, digits));
  }
  const char16_t* Units() const { return units_; }
  size_t Length() const { return length_; }

 private:
  static char16_t* Allocate(size_t n) {
    void* p = std::malloc(n * sizeof(char16_t));
    if (!p) throw std::bad_alloc();
    return static_cast<char16_t*>(p);
  }
#if defined(__SSE2__)
  static void Widen8(const char* bytes, char16_t* to) {
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(eight, _mm_setzero_si128()));
  }
#endif
  static bool Ascii(const char* bytes, int n) {
    for (int i = 0; i < n; ++i)
      if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
  }
  char16_t* Room(int n) {
    const size_t need = length_ + static_cast<size_t>(n);
    if (need > room_) {
      size_t grown = room_ + room_ / 2;
      room_ = grown > need ? grown : need;
      void* p = std::realloc(units_, room_ * sizeof(char16_t));
      if (!p) throw std::bad_alloc();
      units_ = static_cast<char16_t*>(p);
    }
    return units_ + length_;
  }

  size_t room_;
  size_t length_ = 0;
  char16_t* units_;
};

// The list's writer: into the text, or into UTF-16 units when the page
// takes the list as it is written (no display form to change it to, no
// hidden references left in it).
class ListWriter {
 public:
  // With `wide`, the list goes there and the text stays as it is.
  ListWriter(TextString& text, WideAppender* wide) : text_(text), wide_(wide) {}

  void Append(const char* bytes, int n) {
    if (wide_) wide_->Append(bytes, n);
    else text_.Append(bytes, n);
  }
  void Append(const TextString& text) { Append(text.GetBuffer(), text.GetLength()); }
  void AppendMarkup(const char* ascii, int n) {
    if (wide_) wide_->AppendMarkup(ascii, n);
    else text_.Append(ascii, n);
  }
  void AppendNumber(int n) {
    if (wide_) wide_->AppendNumber(n);
    else text_.AppendNumber(n);
  }
  void Finish() { text_.Finish(); }
  // The UTF-16 list; null when the list went into the text.
  const WideAppender* Wide() const { return wide_; }

 private:
  Appender text_;
  WideAppender* wide_;
};

}  // namespace search_output
