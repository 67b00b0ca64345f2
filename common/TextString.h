// TextString: the growable byte string that holds every text of the
// component and of the setup tool (paths, settings, records, whole pages).
//
// Text is GBK: a byte at or above 0x80 starts a two-byte character and the
// byte after it belongs to that character whatever its value. Positions and
// counts are byte positions and byte counts. Operations never fail: positions
// out of range are clamped or do nothing, "not found" is -1.
//
// Running out of memory (or a text reaching 2 GB) calls the out-of-memory
// handler, which ends the process; by default it aborts.
#pragma once
#include <cstdint>

#include "platform/base/wintypes.h"

class TextString {
 public:
  // growStep <= 0 gives 256. Without a text the capacity is as given (at
  // least 1); with a text it is the smallest multiple of 16 above the larger
  // of the argument and the text's length + 1.
  explicit TextString(int capacity = 256, const char* text = nullptr, int growStep = 256);
  // Capacity 256, growth step 256.
  explicit TextString(const char* text) : TextString(256, text, 256) {}
  // Capacity the larger of the source's and 256, growth step 256.
  TextString(const TextString& source);
  ~TextString();
  TextString& operator=(const TextString& source) { return Assign(source); }

  // Memory.
  void SetLength(int n);
  void Empty();
  int UpdateLength(int growStep = 0);
  char* GetBuffer() const { return text; }
  int GetLength() const { return length; }
  int GetCapacity() const { return capacity; }
  int GetGrowStep() const { return growStep; }
  // Where pos stands in the buffer; outside the string, at its terminating
  // zero.
  char* At(int pos);
  // The byte at pos; 0 outside the string.
  char CharAt(int pos) const { return pos >= 0 && pos < length ? text[pos] : 0; }

  // Assignment and building. `append` adds the result after the content.
  TextString& Assign(const TextString& source);
  TextString& Assign(const char* source);
  TextString& Append(const TextString& source);
  TextString& Append(const char* source);
  TextString& Append(const char* source, int count);
  TextString& AppendNumber(int n, bool append = false);
  // Writes n in decimal as AppendNumber does into digits (room for 12
  // bytes); returns the length.
  static int FormatDecimal(int n, char* digits);
  TextString& AppendPadded(int n, const char* pattern, bool append = false);
  TextString& Left(const TextString& source, int count, bool append = false);
  TextString& Right(const TextString& source, int count, bool append = false);
  TextString& Mid(const TextString& source, int pos, int count, bool append = false);
  TextString& Insert(int pos, const TextString& source);
  TextString& Insert(int pos, const char* source);
  TextString& Delete(int pos, int count);

  // Searching.
  // An empty or missing text is never found.
  int Find(const char* text, int start = 0, int textLength = 0, int end = -1) const;
  // Non-overlapping occurrences from start, at most limit (8,192 at most);
  // their positions are left in positionTable.
  int Count(const char* text, int start = 0, int limit = 8192) const;
  int FindChar(char c, int start = 0) const;
  int ReverseFind(const char* text, int before = -1) const;
  int ReverseFindChar(char c, int before = -1) const;

  // Changing.
  TextString& Replace(const char* from, const char* to, int start = 0, int count = -1);
  TextString& MakeLower(const char* source = nullptr);
  TextString& MakeUpper(const char* source = nullptr);
  TextString& KeepLastPathPart();

  // Comparing (byte comparison of the zero-terminated texts). A missing
  // text equals nothing: Compare gives -1, the others 0.
  int Compare(const char* other) const;
  int IsEqual(const char* other) const;
  int IsLess(const char* other) const;
  int IsGreater(const char* other) const;

  // Conversions.
  int ToColor() const;
  TextString& ToTraditional();
  TextString& ToSimplified();
  void ToBstr(BSTR& bstr);
  TextString& FromBstr(BSTR bstr);

  // Class-wide state, alive while at least one string lives.
  static constexpr int kPositionEntries = 8196;
  static constexpr int kFileBlockSize = 4112;
  static int livingCount;
  static int32_t* positionTable;
  static char* fileBlock;

  // Called when memory runs out; must not return. std::abort by default.
  using OutOfMemoryHandler = void (*)();
  static void SetOutOfMemoryHandler(OutOfMemoryHandler handler);

 private:
  void Put(const char* source, int count, bool append);
  void Grow(int n);

  char* text;
  int32_t length;
  int32_t capacity;
  int32_t growStep;
};
