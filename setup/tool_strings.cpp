/*
 * Searching and replacing in a TextString are done in place on its buffer, with an empty search
 * text treated as a match at the front, and a handler for exhausted memory ends the process.
 */
#include "tool_strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/gbk.h"

int FindOrEmptyAtStart(const TextString& s, const char* text, int start) {
  if (start < 0 || start >= s.GetLength()) return -1;
  if (!text || !*text) return 0;
  return s.Find(text, start);
}

TextString& ReplaceOrPrepend(TextString& s, const char* fromText, const char* toText, int start,
                             int count) {
  if (!fromText || start < 0 || start > s.GetLength()) return s;
  // The copies keep both texts valid even if they point into s, whose buffer changes below.
  const std::string from(fromText), to(toText ? toText : "");
  const int f = static_cast<int>(from.size()), t = static_cast<int>(to.size());
  int p = FindOrEmptyAtStart(s, from.c_str(), start);
  for (int done = 0; p >= 0 && (count < 0 || done < count); ++done) {
    const int old = s.GetLength();
    // Growth comes before the tail is moved and shrinking after it, so no byte is lost. For "b" to
    // "XY" in "abcd", the length becomes 5 and the 2 bytes "cd" move from 2 to 3.
    if (t > f) s.SetLength(old + t - f);
    char* text = s.GetBuffer();
    std::memmove(text + p + t, text + p + f, old - p - f);
    std::memcpy(text + p, to.data(), t);
    if (t <= f) s.SetLength(old + t - f);
    if (f == 0 && count < 0) break;  // an empty text would be found forever
    p = FindOrEmptyAtStart(s, from.c_str(), p + t);
  }
  return s;
}

namespace {

[[noreturn]] void PrintAndExit() {
  std::string message = GbkToUtf8(std::string("错误: 内存冲突!"));
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(-1);
}

}  // namespace

void ExitWhenOutOfMemory() { TextString::SetOutOfMemoryHandler(PrintAndExit); }
