// Keyed texts: reading a record through its ".inx" index and the component's
// index writer. The index table itself is IndexEntry's (IndexEntry.cpp).
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/ChapterCodes.h"
#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "component/IndexEntry.h"
#include "component/TextFile.h"
#include "platform/text/gbk.h"
#include "platform/text/paths.h"
#include "platform/text/profile.h"

namespace {

constexpr char kSubRecordStart = 0x1A;
constexpr char kSubRecordEnd = 0x1B;

int LeadingNumber(const char* text) {
  int value = 0;
  std::from_chars(text, text + std::strlen(text), value);
  return value;
}

// A text name that stays inside the cfg folder ("bible", "sys\\bible").
bool StaysInCfg(const TextString& name) { return IsContainedName(name.GetBuffer()); }

// The key as it stands at the start of its key line: a chapter key by its
// five digits.
void KeyLineStart(const TextString& key, TextString& out) {
  out.Assign(key);
  if (out.GetLength() > 5 && IsChapterCode(out, 0)) out.SetLength(5);
}

bool IsAsciiDigits(const TextString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (text.GetBuffer()[i] < '0' || text.GetBuffer()[i] > '9') return false;
  return text.GetLength() > 0;
}

// Whether `line` is a key line of `key`: it begins with the key and a byte
// that can start no longer key (a separator such as ":=", "=" or "<h1>"),
// or it carries the key in a "<key:...>" tag.
bool IsKeyLineOf(const char* line, int length, const TextString& key) {
  const int n = key.GetLength();
  if (n > 0 && length > n && std::memcmp(line, key.GetBuffer(), n) == 0) {
    const unsigned char after = static_cast<unsigned char>(line[n]);
    if (after < 0x80 && !std::isalnum(after) && after != '_') return true;
  }
  std::string tag = "<key:" + std::string(key.GetBuffer(), n) + ">";
  return std::string(line, length).find(tag) != std::string::npos;
}

// Whether a line begins with the key (whatever separator follows) or
// carries it in a "<key:...>" tag.
bool StartsWithKey(const char* line, int length, const TextString& key) {
  const int n = key.GetLength();
  return (length >= n && std::memcmp(line, key.GetBuffer(), n) == 0) || IsKeyLineOf(line, length, key);
}

// Whether the record that the index gives for `key` is the key's: the
// offset stands at the key line or right behind it. Running numbers (three
// digits, numbered by line) are found in no line and cannot be checked.
bool RecordFitsKey(TextFile& text, int offset, const TextString& record, const TextString& key) {
  if (key.GetLength() == 3 && IsAsciiDigits(key)) return true;
  const void* lf = std::memchr(record.GetBuffer(), '\n', static_cast<size_t>(record.GetLength()));
  const int first = lf ? static_cast<int>(static_cast<const char*>(lf) - record.GetBuffer()) : record.GetLength();
  if (StartsWithKey(record.GetBuffer(), first, key)) return true;
  if (offset <= 0) return false;
  const int back = offset < 512 ? offset : 512;
  TextString before(512);
  text.ReadRange(before, offset - back, back);
  if (before.GetLength() != back || before.GetBuffer()[back - 1] != '\n') return false;
  int end = back - 1;
  int start = end;
  while (start > 0 && before.GetBuffer()[start - 1] != '\n') --start;
  return StartsWithKey(before.GetBuffer() + start, end - start, key);
}

// The record of `key` found by reading the text itself, for an index that
// does not fit its text: from the first key line of the key (or from the
// line after it, when the key line holds nothing but the key and its
// separator) to the next line that holds the same separator.
void ScanForRecord(TextFile& text, const TextString& key, IndexEntry& entry, TextString& out) {
  out.Empty();
  entry.offset = -1;
  entry.recordLength = -1;
  entry.nextKey.Empty();
  TextString all(256);
  text.ReadAll(all);
  const char* bytes = all.GetBuffer();
  const int size = all.GetLength();
  std::string separator;
  int start = -1, end = size;
  for (int line = 0; line < size;) {
    const char* lf = static_cast<const char*>(std::memchr(bytes + line, '\n', size - line));
    const int next = lf ? static_cast<int>(lf - bytes) + 1 : size;
    int stop = lf ? next - 1 : size;
    if (stop > line && bytes[stop - 1] == '\r') --stop;
    if (start < 0) {
      if (IsKeyLineOf(bytes + line, stop - line, key)) {
        // The separator: the bytes behind the key up to a letter, a digit
        // or a character (at most four).
        int s = line + key.GetLength();
        while (s < stop && separator.size() < 4 && static_cast<unsigned char>(bytes[s]) < 0x80 &&
               !std::isalnum(static_cast<unsigned char>(bytes[s])))
          separator += bytes[s++];
        start = s >= stop && !separator.empty() ? next : line;
      }
    } else if (!separator.empty()) {
      const std::string current(bytes + line, stop - line);
      const size_t at = current.find(separator);
      if (at != std::string::npos && at > 0) {
        end = line;
        break;
      }
    } else {
      end = line;
      break;
    }
    line = next;
  }
  if (start < 0) return;
  entry.offset = start;
  entry.recordLength = end - start;
  out.Mid(all, start, end - start);
}

}  // namespace

// --- Records ------------------------------------------------------------------

bool Forzvq::InsideOurFolders(const TextString& path) const {
  const std::string native = TextFile::NativePath(path);
  return StaysInside(TextFile::NativePath(baseFolder), native) || StaysInside(DocumentsFolder(), native);
}

int Forzvq::ReadIndexedRecord(TextString& out, IndexEntry& entry, bool notes, TextString path, TextString key) {
  TextString indexPath(path);
  indexPath.Append(".inx");
  TextString textPath(path);
  textPath.Append(notes ? ".nte" : ".txt");
  if (!InsideOurFolders(indexPath) || !InsideOurFolders(textPath)) {
    out.Empty();
    entry.offset = -1;
    entry.recordLength = -1;
    entry.marker.Empty();
    entry.isEmpty = 1;
    return 0;
  }
  TextFile index(indexPath, TextFile::kRead);
  index.ReadAll(out);
  index.Close();

  int colon = key.FindChar(':', 0);
  const int fallback = colon >= 0 ? colon + 4 : key.GetLength();
  entry.Parse(out);
  entry.marker.Empty();
  entry.isEmpty = 0;
  TextString suffix(256);
  if (colon >= 0) {
    suffix.Mid(key, colon, -1);
    key.SetLength(colon);
  }
  // A suffix longer than a marker holds names no sub-record.
  if (suffix.GetLength() > IndexEntry::kMarkerSuffixMax) {
    entry.offset = -1;
    entry.recordLength = -1;
    out.Empty();
    return 0;
  }
  entry.marker.Assign(suffix);
  TextString ownKey(key);
  entry.Lookup(key);
  if (entry.offset < 0) {
    out.Empty();
    return 0;
  }

  TextFile text(textPath, TextFile::kRead);
  text.ReadRange(out, entry.offset, entry.recordLength);
  // An index older than its text (or another text's) points into the wrong
  // place: the record is then looked for in the text itself.
  TextString lineKey(16);
  KeyLineStart(ownKey, lineKey);
  if (text.IsOpen() && !RecordFitsKey(text, entry.offset, out, lineKey)) ScanForRecord(text, lineKey, entry, out);
  text.Close();
  if (entry.offset < 0) {
    out.Empty();
    return 0;
  }

  int n = out.GetLength();
  const char* bytes = out.GetBuffer();
  while (n > 0 && (bytes[n - 1] == '_' || bytes[n - 1] == '\n' || bytes[n - 1] == '\r')) --n;
  out.SetLength(n);
  // When the offsets point behind the key lines, the range ends with the
  // next record's key line: cut it off, and only it. That line is the key and
  // its separator and nothing else; a line of the record's own text that
  // merely begins with the next key stays.
  if (n > 0 && out.GetBuffer()[n - 1] == '=' && entry.nextKey.GetLength() > 0) {
    int lf = out.ReverseFind("\n");
    int lineStart = lf >= 0 ? lf + 1 : 0;
    const int keyLength = entry.nextKey.GetLength();
    const int rest = n - lineStart - keyLength;
    const char* separator = out.GetBuffer() + lineStart + keyLength;
    const bool keyLine = (rest == 1 && separator[0] == '=') || (rest == 2 && std::memcmp(separator, ":=", 2) == 0);
    if (keyLine && std::memcmp(out.GetBuffer() + lineStart, entry.nextKey.GetBuffer(), keyLength) == 0) {
      int cut = lf;
      if (cut > 0 && out.GetBuffer()[cut - 1] == '\r') --cut;
      if (cut > 0) out.SetLength(cut);
      else out.Empty();
    }
  }
  // A record that is nothing but its own key line (offsets at the key lines,
  // no text below it) is empty.
  n = out.GetLength();
  if (n > 0 && out.GetBuffer()[n - 1] == '=' && out.FindChar('\n', 0) < 0 && ownKey.GetLength() > 0 &&
      n > ownKey.GetLength() && std::memcmp(out.GetBuffer(), ownKey.GetBuffer(), ownKey.GetLength()) == 0)
    out.Empty();
  entry.isEmpty = out.GetLength() == 0;

  if (suffix.GetLength() > 0) {
    TextString& marker = entry.marker;
    marker.Empty();
    marker.Append(&kSubRecordStart, 1);
    marker.Append(suffix.GetBuffer() + 1, suffix.GetLength() - 1);
    marker.Append(&kSubRecordEnd, 1);
    int d = out.GetLength() > 0 ? out.Find(marker.GetBuffer(), 0, marker.GetLength()) : -1;
    if (d >= 0) {
      int e = out.FindChar(kSubRecordStart, d + 1);
      if (e < 0) e = out.GetLength();
      if (entry.offset > INT32_MAX - d) {
        entry.offset = -1;
        out.Empty();
        return 0;
      }
      entry.offset += d;
      entry.recordLength = e - d;
      TextString part(256);
      part.Mid(out, d, e - d);
      out.Assign(part);
    } else {
      int wanted = LeadingNumber(suffix.GetBuffer() + 1);
      int r = fallback;
      for (int p = out.FindChar(kSubRecordStart, 0); p >= 0; p = out.FindChar(kSubRecordStart, p + 1)) {
        if (LeadingNumber(out.GetBuffer() + p + 1) >= wanted) {
          r = p;
          break;
        }
      }
      if (entry.offset > INT32_MAX - r) {
        entry.offset = -1;
        out.Empty();
        return 0;
      }
      entry.offset += r;
      entry.recordLength = 0;
      out.Empty();
    }
  }
  return entry.offset;
}

void Forzvq::LoadTextByKey(TextString name, TextString key, int mode, TextString& out) {
  out.Empty();
  name.KeepLastPathPart();
  if (!StaysInCfg(name)) return;
  if (settings.sysKeys.GetLength() > 0 && settings.sysKeys.Find(name.GetBuffer()) >= 0) {
    name.Insert(0, settings.sysTextPath);
    if (!StaysInCfg(name)) return;
  }
  name.Insert(0, baseFolder);
  isUserText = name.Find("usr\\") >= 0;
  bool notes = mode == 2;
  if (notes) mode = 0;

  IndexEntry entry;
  ReadIndexedRecord(out, entry, notes, name, key);
  if (out.GetLength() == 0) return;

  // A user text is plain text from a file of anyone's making: whatever it
  // holds is shown, never run or taken as markup.
  if (isUserText) EscapeHtmlText(out);
  if (settings.substitute) {
    if (messages.ItemText(69) && messages.ItemText(70)) out.Replace(Message(69), Message(70));
    if (messages.ItemText(71) && messages.ItemText(72)) out.Replace(Message(71), Message(72));
  }
  if (!isUserText) {
    out.Replace("&#", "\x04\x04");
    ExpandTagCodes(out);
    if (mode != 0) LinkLoadedReferences(out, key);
  }
}

void Forzvq::LinkLoadedReferences(TextString& text, TextString& key) {
  // References in parentheses, then those in brackets with the key as the
  // default target (none for keys beginning with "r").
  LinkParenReferences(text, false);
  if (key.GetLength() > 0 && key.GetBuffer()[0] == 'r') key.Empty();
  LinkBracketReferences(text, key.GetBuffer());
}

void Forzvq::ResolveInxEntry(TextString name, IndexEntry& entry, TextString key, TextString& out) {
  out.Empty();
  entry.offset = -1;
  entry.recordLength = -1;
  TextString& value = work[1];
  value.SetLength(255);
  GetPrivateProfileStringA("INX", name.GetBuffer(), "", value.GetBuffer(), 256, iniPathChars);
  value.UpdateLength();
  value.Replace("%writor%", settings.writer.GetBuffer());

  TextString lower(name);
  lower.MakeLower();
  if (lower.IsEqual("biblefix")) {
    static const char* const kMarkup[][2] = {
        {"[", ""},        {"]", ""},       {"<B>", "@"},  {"</B>", "#"},
        {"<U>", "%"},     {"</U>", "^"},   {"<BR>", "_"}, {"\r\n<HR>\r\n", "<hr>"},
        {"<NOBR>", "\\"}, {"</NOBR>", "|"},
    };
    for (const auto& pair : kMarkup) iniText.Replace(pair[0], pair[1]);
  }

  int comma = value.FindChar(',', 0);
  if (comma >= 0) value.SetLength(comma);
  TextString path(256);
  if (value.Find("sys\\") == 0) {
    if (!IsContainedName(value.GetBuffer())) return;
    path.Assign(baseFolder);
    path.Append(value);
  } else {
    // The user's notes: Documents\pendrik\<writer>.
    if (!IsPlainName(settings.writer.GetBuffer())) return;
    std::string documents = Utf8ToGbk(DocumentsFolder());
    path.Assign(documents.c_str());
    path.Append("\\pendrik\\");
    path.Append(settings.writer);
  }
  ReadIndexedRecord(out, entry, true, path, key);
}

void Forzvq::BuildIndex(bool lineStart, TextString stem, TextString key) {
  if (stem.GetLength() == 0) return;
  // A native absolute stem (the notes under Documents) keeps its case;
  // names of the cfg folder are lower-case.
  if (stem.GetBuffer()[0] != '/') {
    stem.MakeLower();
    if (stem.Find(":\\") < 0) stem.Insert(0, baseFolder);
  }
  TextString textPath(stem);
  textPath.Append(".nte");
  if (!TextFile::Exists(textPath)) {
    textPath.Assign(stem);
    textPath.Append(".txt");
    if (!TextFile::Exists(textPath)) return;
  }
  if (!InsideOurFolders(textPath)) return;

  TextString table(65536, nullptr, 4096);
  IndexEntry writer;
  writer.Parse(table);
  TextString line(256);
  TextString entryKey(256);
  int number = 0;
  TextFile text(textPath, TextFile::kRead);
  while (!text.AtEnd()) {
    int start = text.consumed;
    text.ReadLine(line);
    int next = text.consumed;
    if (key.GetLength() > 0) {
      int p = line.Find(key.GetBuffer());
      if (p < 1) continue;
      entryKey.Left(line, p);
      writer.SetKey(entryKey);
      writer.SetOffset(static_cast<uint32_t>(lineStart ? start : next));
    } else if (lineStart) {
      number = (number + 1) % 1000;
      entryKey.AppendPadded(number, "000");
      writer.SetKey(entryKey);
      writer.SetOffset(static_cast<uint32_t>(start));
    }
  }
  entryKey.Empty();
  writer.SetKey(entryKey);
  writer.SetOffset(static_cast<uint32_t>(text.consumed));
  text.Close();

  TextString indexPath(stem);
  indexPath.Append(".inx");
  if (InsideOurFolders(indexPath)) TextFile::ReplaceWhole(indexPath, table);
}
