// Narrow literals of the component and the setup tool are GBK bytes
// whichever compiler builds them: g++ by its execution character set, clang
// from the converted copy of the sources that the fuzzing build compiles.
// Exits non-zero (naming the literal) when a byte differs.
#include <cstdio>
#include <cstring>

namespace {

struct Case {
  const char* name;
  const char* literal;
  size_t size;
  const char* bytes;
};

#define CASE(name, literal, bytes) {name, literal, sizeof(literal) - 1, bytes}

const Case kCases[] = {
    CASE("plain", "创世记", "\xB4\xB4\xCA\xC0\xBC\xC7"),
    CASE("a hex digit after a character", "创a1", "\xB4\xB4" "a1"),
    CASE("joined literals", "起初" "神", "\xC6\xF0\xB3\xF5\xC9\xF1"),
    CASE("escapes kept", "\xA1\xA1约\n", "\xA1\xA1\xD4\xBC\n"),
    CASE("punctuation", "，。（）：", "\xA3\xAC\xA1\xA3\xA3\xA8\xA3\xA9\xA3\xBA"),
    CASE("a quote inside", "\"经\"", "\"\xBE\xAD\""),
    CASE("raw", R"(篇\n)", "\xC6\xAA\\n"),
};

}  // namespace

int main() {
  int failed = 0;
  for (const Case& c : kCases) {
    if (c.size != std::strlen(c.bytes) || std::memcmp(c.literal, c.bytes, c.size) != 0) {
      std::fprintf(stderr, "GBK literal differs: %s\n", c.name);
      ++failed;
    }
  }
  if (u8"创"[0] != static_cast<char>(0xE5)) {
    std::fprintf(stderr, "a UTF-8 literal was converted\n");
    ++failed;
  }
  return failed ? 1 : 0;
}
