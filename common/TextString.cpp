/*
 * Implements a growing, zero-terminated byte string for GBK text. Assigning and building go
 * through Put, which sizes the buffer with SetLength and Grow; these keep capacity above length so
 * that the terminator fits. Forward searches run through FindIn to the GBK scanner, and Count
 * leaves its hits in a position table from which Replace then works. That table belongs to the
 * class and not to one string, so each Count overwrites the result of the one before. The
 * conversions at the end build on Replace and Put.
 */
#include "common/TextString.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/GbkScan.h"

#include "common/ChineseForms.h"
#include "platform/base/bstr.h"
#include "platform/text/gbk.h"
#include "platform/text/chinese_forms.h"

namespace {

inline bool IsLeadByte(unsigned char c) { return c >= 0x80; }

int TextLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// The bytes [p, p + n) as an owned copy when they lie inside [buf, buf + size),
// so that an operation may take its argument from the string it changes.
bool Overlaps(const char* p, const char* buf, int size) {
  return p && p >= buf && p < buf + size;
}

}  // namespace

// Counts the living strings: the first one allocates the two class buffers below and the
// destructor of the last one frees them.
int TextString::livingCount = 0;
int32_t* TextString::positionTable = nullptr;
char* TextString::fileBlock = nullptr;

int USEGBK = 0;
StringList WORD_GB2;
StringList WORD_GBK;

namespace {

TextString::OutOfMemoryHandler outOfMemoryHandler = nullptr;

[[noreturn]] void OutOfMemory() {
  if (outOfMemoryHandler) outOfMemoryHandler();
  // A handler that returns still ends here, so the code after a failed allocation never runs with
  // a null buffer.
  std::abort();
}

}  // namespace

void TextString::SetOutOfMemoryHandler(OutOfMemoryHandler handler) { outOfMemoryHandler = handler; }

// ---------------------------------------------------------------------------
// Construction and memory

// How many entries of positionTable the last Count may have written; the
// rest are zero, so the next Count clears only these.
static int positionsInUse = 0;

static void AttachClassBuffers() {
  if (TextString::livingCount++ == 0 || !TextString::positionTable) {
    TextString::positionTable = static_cast<int32_t*>(
        std::calloc(TextString::kPositionEntries, sizeof(int32_t)));
    // calloc hands out a zeroed table, so the next Count has nothing to clear.
    positionsInUse = 0;
    TextString::fileBlock = static_cast<char*>(std::calloc(TextString::kFileBlockSize, 1));
  }
}

TextString::TextString(int cap, const char* source, int step) {
  AttachClassBuffers();
  growStep = step > 0 ? step : 256;
  if (!source) {
    length = 0;
    // Without a source the buffer has just the size asked for, but at least one byte for the
    // terminator.
    capacity = cap > 0 ? cap : 1;
  } else {
    length = TextLength(source);
    int larger = cap > length + 1 ? cap : length + 1;
    // Rounds up to a multiple of 16 above the larger need: a 20-byte text with cap 10 needs 21
    // bytes and gets 32.
    capacity = (larger / 16 + 1) * 16;
  }
  text = static_cast<char*>(std::malloc(capacity));
  if (!text) OutOfMemory();
  if (length) std::memcpy(text, source, length);
  text[length] = 0;
}

TextString::TextString(const TextString& source) {
  AttachClassBuffers();
  growStep = 256;
  length = source.length;
  // Taking at least the source's capacity leaves room for its length and the terminator. The grow
  // step is not copied; it starts at 256 again.
  capacity = source.capacity > 256 ? source.capacity : 256;
  text = static_cast<char*>(std::malloc(capacity));
  if (!text) OutOfMemory();
  std::memcpy(text, source.text, length);
  text[length] = 0;
}

TextString::~TextString() {
  std::free(text);
  if (--livingCount == 0) {
    std::free(positionTable);
    std::free(fileBlock);
    positionTable = nullptr;
    fileBlock = nullptr;
  }
}

// Makes room for n bytes and the terminating zero; keeps the content.
void TextString::Grow(int n) {
  // The size is rounded down to a multiple of 256 and, if that does not exceed n, up instead. With
  // a step of 32, n = 300 gives 364, rounded down to 256, which is too small, so 512 is taken; a
  // step of 256 gives 768. The sum is done in 64 bits so that a large n reaches the limit check
  // below and does not overflow.
  long long want = (static_cast<long long>(n) + 2LL * growStep) / 256 * 256;
  if (want <= n) want = ((static_cast<long long>(n) + 2LL * growStep) / 256 + 1) * 256;
  char* grown = want <= INT32_MAX ? static_cast<char*>(std::malloc(want)) : nullptr;
  if (!grown) OutOfMemory();
  std::memcpy(grown, text, length);
  grown[length] = 0;
  std::free(text);
  text = grown;
  capacity = static_cast<int32_t>(want);
}

void TextString::SetLength(int n) {
  if (n < 0) n = 0;
  // n equal to the capacity must grow too, since the terminator needs a byte of its own. When the
  // string gets longer, the bytes between the old and the new end are not set here; the caller
  // fills them.
  if (n >= capacity) Grow(n);
  length = n;
  text[n] = 0;
}

void TextString::Empty() {
  length = 0;
  text[0] = 0;
}

int TextString::UpdateLength(int step) {
  // Finds the length again after the buffer was written to directly. If there is no zero within
  // the capacity, the last byte is given up for one.
  const void* zero = std::memchr(text, 0, capacity);
  if (zero) {
    length = static_cast<int>(static_cast<const char*>(zero) - text);
  } else {
    length = capacity - 1;
    text[length] = 0;
  }
  if (step > 1) growStep = step;
  return length;
}

char* TextString::At(int pos) {
  // A position out of range gives the address of the terminator, so reading through the result
  // yields a zero byte.
  return pos >= 0 && pos < length ? text + pos : text + length;
}

// ---------------------------------------------------------------------------
// Assignment and building

// Content := (or, with append, content +=) count bytes from source.
void TextString::Put(const char* source, int count, bool append) {
  if (count < 0) count = 0;
  // SetLength writes a terminator and may free the old buffer before the bytes are copied, so a
  // source inside this buffer is saved first. The second call gets the copy, which no longer
  // overlaps.
  if (Overlaps(source, text, capacity)) {
    std::string copy(source, count);
    Put(copy.data(), count, append);
    return;
  }
  int at = append ? length : 0;
  SetLength(at + count);
  if (count) std::memcpy(text + at, source, count);
}

TextString& TextString::Assign(const TextString& source) {
  if (&source != this) Put(source.text, source.length, false);
  return *this;
}

TextString& TextString::Assign(const char* source) {
  if (source != text) Put(source, TextLength(source), false);
  return *this;
}

TextString& TextString::Append(const TextString& source) {
  Put(source.text, source.length, true);
  return *this;
}

TextString& TextString::Append(const char* source) {
  Put(source, TextLength(source), true);
  return *this;
}

TextString& TextString::Append(const char* source, int count) {
  if (source) Put(source, count, true);
  return *this;
}

// A search writes thousands of numbers, which the C library's formatting
// makes slow.
int TextString::FormatDecimal(int n, char* digits) {
  char reversed[12];
  int count = 0;
  // Negating as unsigned keeps the smallest int defined: it becomes 2147483648. With its sign that
  // is 11 characters, which fit the callers' 12-byte arrays; no terminator is written.
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  int length = 0;
  if (n < 0) digits[length++] = '-';
  while (count) digits[length++] = reversed[--count];
  return length;
}

TextString& TextString::AppendNumber(int n, bool append) {
  char digits[12];
  Put(digits, FormatDecimal(n, digits), append);
  return *this;
}

TextString& TextString::AppendPadded(int n, const char* pattern, bool append) {
  char digits[12];
  std::string joined = std::string(pattern ? pattern : "") + std::string(digits, FormatDecimal(n, digits));
  int width = TextLength(pattern);
  // The pattern gives both the fill and the width, and the last width characters of the joined
  // text are kept. "000" with 7 joins to "0007" and gives "007"; 1234 gives "234", losing its
  // leading digit.
  Put(joined.data() + joined.size() - width, width, append);
  return *this;
}

TextString& TextString::Left(const TextString& source, int count, bool append) {
  if (count < 0) count = 0;
  if (count > source.length) count = source.length;
  Put(source.text, count, append);
  return *this;
}

TextString& TextString::Right(const TextString& source, int count, bool append) {
  if (count < 0) count = 0;
  if (count > source.length) count = source.length;
  Put(source.text + source.length - count, count, append);
  return *this;
}

TextString& TextString::Mid(const TextString& source, int pos, int count, bool append) {
  if (pos < 0) pos = 0;
  if (pos >= source.length) {
    // Nothing lies at or behind the end, but Put still runs so that the target is emptied when not
    // appending.
    Put(source.text, 0, append);
    return *this;
  }
  int rest = source.length - pos;
  // A negative count means everything up to the end.
  if (count < 0 || count > rest) count = rest;
  Put(source.text + pos, count, append);
  return *this;
}

TextString& TextString::Insert(int pos, const TextString& source) {
  if (&source == this) {
    TextString copy(*this);
    return Insert(pos, copy.text);
  }
  return Insert(pos, source.text);
}

TextString& TextString::Insert(int pos, const char* source) {
  if (pos < 0 || pos > length || !source) return *this;
  int n = TextLength(source);
  if (n == 0) return *this;
  if (Overlaps(source, text, capacity)) {
    std::string copy(source, n);
    return Insert(pos, copy.c_str());
  }
  int old = length;
  SetLength(old + n);
  // The tail is moved before the gap is filled, and may overlap its old place. Inserting "XY" at 1
  // in "abcd" moves "bcd" to 3 and gives "aXYbcd".
  std::memmove(text + pos + n, text + pos, old - pos);
  std::memcpy(text + pos, source, n);
  return *this;
}

TextString& TextString::Delete(int pos, int count) {
  if (length == 0 || count == 0 || pos < 0 || pos >= length) return *this;
  // A negative or too large count deletes to the end: Delete(2, -1) turns "abcdef" into "ab".
  if (count < 0 || count > length - pos) count = length - pos;
  std::memmove(text + pos, text + pos + count, length - pos - count);
  SetLength(length - count);
  return *this;
}

// ---------------------------------------------------------------------------
// Searching

// The search of Find over [start, end) of `hay`: a single byte or a
// two-byte character is found only where a character starts, longer texts
// wherever their bytes are.
static int FindIn(const char* hay, int start, int end, const char* needle, int n) {
  // The second byte of a GBK character can have an ASCII value, such as that of '|', so a plain
  // byte search could hit the middle of a character. The scanner steps from start, which must
  // therefore begin a character itself.
  const char* found;
  if (n == 1 || (n == 2 && IsLeadByte(static_cast<unsigned char>(needle[0]))))
    found = gbk_scan::FindAtCharacter(hay + start, hay + end, needle, n);
  else
    found = end - start >= n ? gbk_scan::FindBytes(hay + start, end - start, needle, n) : nullptr;
  return found ? static_cast<int>(found - hay) : -1;
}

int TextString::Find(const char* needle, int start, int textLength, int end) const {
  if (start < 0 || start >= length || !needle) return -1;
  // A positive textLength replaces the measured length, so that FindChar can pass its single byte
  // without a strlen.
  int n = textLength > 0 ? textLength : TextLength(needle);
  if (n == 0) return -1;
  if (end < 0 || end > length) end = length;
  if (end < start) return -1;
  return FindIn(text, start, end, needle, n);
}

int TextString::Count(const char* needle, int start, int limit) const {
  // The table is zero beyond the positions the last count left in it.
  std::memset(positionTable, 0, positionsInUse * sizeof(int32_t));
  if (limit > 8192) limit = 8192;
  int n = 0;
  int step = TextLength(needle);
  // The search goes on behind each hit, so hits do not overlap: "aa" in "aaaa" is found at 0 and
  // 2. An empty needle gives 0 because Find returns -1 for it.
  for (int p = Find(needle, start); p >= 0 && n < limit; p = Find(needle, p + step))
    positionTable[n++] = p;
  positionsInUse = n;
  return n;
}

int TextString::FindChar(char c, int start) const {
  char one[2] = {c, 0};
  return Find(one, start, 1);
}

int TextString::ReverseFind(const char* needle, int before) const {
  int n = TextLength(needle);
  if (length == 0 || n == 0 || before > length) return -1;
  // before is the highest position at which a match may start; a negative value means the end of
  // the text.
  if (before < 0) before = length;
  for (int p = before; p >= 0; --p) {
    if (p + n <= length && std::memcmp(text + p, needle, n) == 0) return p;
  }
  return -1;
}

int TextString::ReverseFindChar(char c, int before) const {
  char one[2] = {c, 0};
  return ReverseFind(one, before);
}

// ---------------------------------------------------------------------------
// Changing

TextString& TextString::Replace(const char* fromText, const char* toText, int start, int count) {
  if (!fromText) return *this;
  // Both arguments may point into this string, whose bytes move below, so they are copied first.
  const std::string from(fromText), to(toText ? toText : "");
  const int f = static_cast<int>(from.size()), t = static_cast<int>(to.size());
  const int d = t - f;
  for (;;) {
    int k = Count(from.c_str(), start, count >= 0 ? count : 8192);
    if (start < 0 || start > length || k == 0) return *this;
    // The positions refer to the text before this pass; they stay valid while it is rewritten,
    // since nothing in the pass calls Count.
    const int32_t* pos = positionTable;
    const int old = length;
    const int grown = old + d * k;
    auto segmentEnd = [&](int i) { return i + 1 < k ? pos[i + 1] : old; };
    if (t > f) {
      SetLength(grown);
      // When the text grows, the work runs from the last hit back so that no segment is
      // overwritten before it has moved. "a-b-c" with "-" replaced by "==" has hits at 1 and 3:
      // "c" moves to 6 and "==" goes to 4, then "b" moves to 3 and "==" goes to 1.
      for (int i = k - 1; i >= 0; --i) {
        int segStart = pos[i] + f;
        std::memmove(text + pos[i] + i * d + t, text + segStart, segmentEnd(i) - segStart);
        std::memcpy(text + pos[i] + i * d, to.data(), t);
      }
    } else {
      // When the text does not grow, the work runs from the front, and w, the write position,
      // never passes the bytes still to be read. Equal lengths need no move.
      int w = pos[0];
      for (int i = 0; i < k; ++i) {
        int segStart = pos[i] + f;
        int segLength = segmentEnd(i) - segStart;
        if (t < f) std::memmove(text + w + t, text + segStart, segLength);
        std::memcpy(text + w, to.data(), t);
        w += t + segLength;
      }
      // The length is cut only now, since SetLength would otherwise put its zero into bytes not
      // yet moved.
      SetLength(grown);
    }
    // Only a pass without a limit that filled all 8192 places can have left hits behind.
    if (count >= 0 || k < 8192) return *this;
    // The last hit has shifted by d for each of the k - 1 hits before it. Starting behind its new
    // text keeps replacements from being searched again.
    start = pos[k - 1] + (k - 1) * d + t;
  }
}

TextString& TextString::MakeUpper(const char* source) {
  if (source && source != text) Assign(source);
  // Two-byte characters are stepped over whole, because their second byte may lie in the range of
  // 'a' to 'z' and changing it would make another character.
  for (int p = 0; p < length; p += IsLeadByte(text[p]) ? 2 : 1)
    if (text[p] >= 'a' && text[p] <= 'z') text[p] = static_cast<char>(text[p] - 'a' + 'A');
  return *this;
}

TextString& TextString::KeepLastPathPart() {
  MakeLower();
  int slash = ReverseFindChar('/');
  // A path that ends in a slash is kept whole, apart from the lower case: "A/B.TXT" gives "b.txt",
  // "A/B/" gives "a/b/".
  if (slash >= 0 && slash != length - 1) Delete(0, slash + 1);
  return *this;
}

TextString& TextString::MakeLower(const char* source) {
  if (source && source != text) Assign(source);
  for (int p = 0; p < length; p += IsLeadByte(text[p]) ? 2 : 1)
    if (text[p] >= 'A' && text[p] <= 'Z') text[p] = static_cast<char>(text[p] - 'A' + 'a');
  return *this;
}

// ---------------------------------------------------------------------------
// Comparing

int TextString::Compare(const char* other) const {
  if (!other) return -1;
  // The result tells only equal (0) from different (1), not which text comes first.
  return std::strcmp(text, other) != 0;
}
int TextString::IsEqual(const char* other) const { return other && std::strcmp(text, other) == 0; }
int TextString::IsLess(const char* other) const { return other && std::strcmp(text, other) < 0; }
int TextString::IsGreater(const char* other) const { return other && std::strcmp(text, other) > 0; }

// ---------------------------------------------------------------------------
// Conversions

int TextString::ToColor() const {
  if (FindChar('#') < 0) {
    if (IsEqual("red")) return 0xFF0000;
    if (IsEqual("green")) return 0x00FF00;
    return 0x0000FF;
  }
  int result = 0;
  for (int p = 1; p <= 6; ++p) {
    // Places behind the end count as zero digits, so "#FF" gives 0xFF0000.
    unsigned char c = p < length ? static_cast<unsigned char>(text[p]) : 0;
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 'A' - 55;
    else if (c >= 'A' && c <= 'Z') digit = c - 55;
    result = result * 16 + digit;
  }
  return result;
}

static void SubstituteAll(TextString& s, const char* from, const char* to) {
  // ItemText gives null past the end of a list, so a word without a partner in the other list is
  // skipped.
  if (from && to) s.Replace(from, to, 0, -1);
}

TextString& TextString::ToTraditional() {
  if (length == 0) return *this;
  // The word pairs are replaced before the single characters are mapped; ToSimplified takes the
  // same steps in the opposite order.
  for (int i = 0; i < WORD_GB2.GetCount(); ++i)
    SubstituteAll(*this, WORD_GB2.ItemText(i), WORD_GBK.ItemText(i));
  MapChineseForms(text, length, true);
  return *this;
}

TextString& TextString::ToSimplified() {
  if (length == 0) return *this;
  MapChineseForms(text, length, false);
  for (int i = WORD_GB2.GetCount() - 1; i >= 0; --i)
    SubstituteAll(*this, WORD_GBK.ItemText(i), WORD_GB2.ItemText(i));
  return *this;
}

void TextString::ToBstr(BSTR& bstr) {
  // The old value is freed first, so bstr must be null or a valid BSTR on entry. An empty string
  // leaves it null.
  SysFreeString(bstr);
  bstr = nullptr;
  if (length == 0) return;
  // This converts the string itself and not a copy, so its content is traditional after the call.
  if (USEGBK) ToTraditional();
  std::u16string wide = GbkToUtf16(text, length);
  if (!wide.empty()) bstr = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

TextString& TextString::FromBstr(BSTR bstr) {
  size_t n = 0;
  if (bstr) {
    UINT stored = SysStringLen(bstr);
    while (n < stored && bstr[n] != 0) ++n;
  }
  // Only the part before the first zero unit is taken; a null or empty BSTR empties the string.
  if (n == 0) {
    Empty();
    return *this;
  }
  std::string narrow = Utf16ToGbk(bstr, n);
  Put(narrow.data(), static_cast<int>(narrow.size()), false);
  if (USEGBK) ToSimplified();
  UpdateLength();
  return *this;
}
