// Keyed texts: reading a record through its ".inx" index and the component's
// index writer. The index table itself is IndexEntry's (IndexEntry.cpp).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/ChapterCodes.h"
#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "component/IndexEntry.h"
#include "component/RecordLocate.h"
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
  TextFile text(textPath, TextFile::kRead);
  // The index was built from the text as it stands: it gives the text's
  // size and is not older than the text.
  const int64_t indexedSize = record_locate::IndexedTextSize(out);
  const bool indexCurrent = text.IsOpen() && indexedSize == text.size && index.modified >= text.modified;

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

  // The index is trusted where the text agrees with it: the record it gives
  // begins with the key's key line and ends at the next record, and a key it
  // lacks is absent only from a current index. A text changed after its
  // index was built (or a damaged index) is searched for the key instead.
  TextString lineKey(16);
  record_locate::KeyLineKey(ownKey, lineKey);
  out.Empty();
  if (text.IsOpen() &&
      !record_locate::ReadFittingRecord(text, entry, lineKey, notes, indexedSize, indexCurrent, out) &&
      (entry.offset >= 0 || !indexCurrent))
    record_locate::ScanForRecord(text, lineKey, notes, entry, out);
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

bool Forzvq::LoadTextByKey(TextString name, TextString key, int mode, TextString& out) {
  out.Empty();
  name.KeepLastPathPart();
  if (!StaysInCfg(name)) return false;
  if (settings.sysKeys.GetLength() > 0 && settings.sysKeys.Find(name.GetBuffer()) >= 0) {
    name.Insert(0, settings.sysTextPath);
    if (!StaysInCfg(name)) return false;
  }
  name.Insert(0, baseFolder);
  isUserText = name.Find("usr\\") >= 0;
  bool notes = mode == 2;
  if (notes) mode = 0;

  IndexEntry entry;
  ReadIndexedRecord(out, entry, notes, name, key);
  const bool found = entry.offset >= 0;
  if (out.GetLength() == 0) return found;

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
  return found;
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
