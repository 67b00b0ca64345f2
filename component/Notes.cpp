// The user's notes: one file per user name in the "pendrik" folder of the
// Documents folder, one record per chapter ("01001:=" CR LF, then the
// chapter's notes), one sub-record per verse (0x1A, verse, 0x1B, HTML),
// found through an index like every text. Also the normalising of the note
// editor's HTML and the saving of a record through a temporary file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ChapterCodes.h"
#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "component/IndexEntry.h"
#include "component/TextFile.h"
#include "platform/base/bstr.h"
#include "platform/com/registry.h"
#include "platform/dom/dom.h"
#include "platform/text/files.h"
#include "platform/text/gbk.h"
#include "platform/text/paths.h"
#include "platform/text/profile.h"

namespace {

constexpr int kCopyChunk = 32768;
constexpr char kSubRecordStart[] = "\x1A";
constexpr char kSubRecordEnd[] = "\x1B";

// A value of the settings file, at most 255 bytes.
void ReadProfile(const char* section, const char* key, const char* ini, TextString& out) {
  char buffer[256];
  DWORD n = GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, ini);
  out.Empty();
  out.Append(buffer, static_cast<int>(n));
}

bool EqualBytes(const TextString& a, const TextString& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetLength()) == 0;
}

bool StartsWithBytes(const TextString& text, int at, const TextString& prefix) {
  return at >= 0 && at + prefix.GetLength() <= text.GetLength() &&
         std::memcmp(text.GetBuffer() + at, prefix.GetBuffer(), prefix.GetLength()) == 0;
}

void Unlink(const TextString& path) {
  std::string native = TextFile::NativePath(path);
  if (!native.empty()) ::unlink(native.c_str());
}

// The index of stem fits its text (stem + extension): it ends with the
// terminal entry, the empty key and the text's size.
bool IndexFits(const TextString& stem, const char* extension) {
  TextString path(stem);
  path.Append(extension);
  TextFile text(path, TextFile::kRead);
  if (!text.IsOpen()) return false;
  const int size = text.size;
  text.Close();
  path.Assign(stem);
  path.Append(".inx");
  TextFile index(path, TextFile::kRead);
  TextString table(256);
  index.ReadAll(table);
  const int n = table.GetLength();
  if (n < 5 || table.GetBuffer()[n - 5] != '=') return false;
  return ReadLittleEndian32(table.GetBuffer() + n - 4) == static_cast<uint32_t>(size);
}

bool Write(files::Replacement& out, const TextString& text) {
  return out.Write(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
}

// Copies the bytes [from, to) of in to out through buffer, in chunks.
bool CopyBytes(TextFile& in, files::Replacement& out, int from, int to, TextString& buffer) {
  for (int pos = from; pos < to; pos += kCopyChunk) {
    int n = to - pos < kCopyChunk ? to - pos : kCopyChunk;
    in.ReadRange(buffer, pos, n);
    if (buffer.GetLength() != n || !Write(out, buffer)) return false;
  }
  return true;
}

// The native path of the notes file of a stem, whose lock guards the file
// and its index.
std::string NotesFile(const TextString& stem) {
  TextString path(stem);
  path.Append(".nte");
  return TextFile::NativePath(path);
}

// A note as the notes file stores it: the key readers take every line that
// holds the separator (after its first byte) for a key line, and 0x1A and
// 0x1B mark a verse's note. Where a note holds them they become character
// references, which the notes view shows as what they were. A whole
// chapter's text keeps its own verse marks.
void StoreSafely(TextString& text, const TextString& separator, bool verseMarks) {
  std::string bytes(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
  const std::string sep(separator.GetBuffer(), static_cast<size_t>(separator.GetLength()));
  const unsigned char first = sep.empty() ? 0 : static_cast<unsigned char>(sep[0]);
  if (first > 0 && first < 0x80 && first != '&' && first != '#' && first != ';' && !(first >= '0' && first <= '9')) {
    const std::string reference = "&#" + std::to_string(first) + ";";
    for (size_t at = bytes.find(sep); at != std::string::npos; at = bytes.find(sep, at + reference.size()))
      bytes.replace(at, 1, reference);
  }
  // The bytes 1 to 4 stand in for "@", "#", "%" and "&#" while a note is
  // shown; a note's own go in as references too.
  std::string marked;
  for (char c : bytes) {
    if ((c >= 0x01 && c <= 0x04) || (verseMarks && (c == 0x1A || c == 0x1B)))
      marked += "&#" + std::to_string(static_cast<int>(c)) + ";";
    else
      marked += c;
  }
  bytes.swap(marked);
  if (bytes.size() == static_cast<size_t>(text.GetLength())) return;
  text.SetLength(0);
  text.Append(bytes.data(), static_cast<int>(bytes.size()));
}

// The line of text that starts at `at` (without its CR LF) and where the
// next line starts.
void LineAt(const TextString& text, int at, int end, TextString& line, int& next) {
  int lf = text.Find("\n", at, 1, end);
  next = lf >= 0 ? lf + 1 : end;
  int stop = lf >= 0 ? lf : end;
  if (stop > at && text.GetBuffer()[stop - 1] == '\r') --stop;
  line.Mid(text, at, stop - at);
}

}  // namespace

// ---------------------------------------------------------------------------
// Where the notes live

void Forzvq::ReadUserRegistryValue(TextString& out, const char* subkey, const char* valueName) {
  out.Empty();
  if (!subkey || !valueName) return;
  std::string value;
  if (!reg::Store().QueryValue(reg::Hive::CurrentUser, subkey, valueName, &value).ok()) return;
  out.Assign(value.c_str());
}

bool Forzvq::NotesStem(TextString& stem) {
  stem.Empty();
  // The user name becomes a file name: it must stay inside the folder.
  if (settings.writer.GetLength() == 0 || !IsPlainName(settings.writer.GetBuffer())) return false;
  std::string documents = Utf8ToGbk(DocumentsFolder());
  stem.Assign(documents.c_str());
  stem.Append("\\pendrik\\");
  stem.Append(settings.writer);
  return true;
}

void Forzvq::NotesSeparator(TextString& separator) {
  ReadProfile("INX", "WRITOR", iniPathChars, separator);
  int comma = separator.FindChar(',');
  if (comma >= 0) separator.Delete(0, comma + 1);
  // The notes file's key lines end in ":=" whatever the entry says.
  if (separator.GetLength() == 0) separator.Assign(":=");
}

bool Forzvq::PrepareNotesFile(const TextString& stem) {
  TextString path(stem);
  path.Append(".nte");
  // Made or mended under the notes file's lock, never over another
  // process's save. A lock file that cannot be made (a folder nobody may
  // write in) leaves the notes to be read only.
  files::Lock lock(NotesFile(stem));
  if (lock.Busy()) return false;
  if (!TextFile::Exists(path)) {
    if (!lock.Held()) return false;
    // One key line per chapter; written whole, or not at all.
    TextString lines(16384);
    for (int book = 1; book <= 66; ++book) {
      for (int chapter = 1; chapter <= ChapterCount(book); ++chapter) {
        lines.AppendPadded(book * 1000 + chapter, "00000", true);
        lines.Append(":=\r\n");
      }
    }
    if (!TextFile::ReplaceWhole(path, lines)) return false;
  }
  if (lock.Held() && !IndexFits(stem, ".nte")) {
    TextString separator(16);
    NotesSeparator(separator);
    BuildIndex(true, stem, separator);
  }
  return true;
}

void Forzvq::SetNotesView(dom::Window* window, dom::Browser* view) {
  notesBrowser = view;
  if (window) notesWindow = window;
}

// ---------------------------------------------------------------------------
// Showing a note

int Forzvq::OpenNotes(TextString& text, int isKey) {
  if (isKey) {
    TextString key(text);
    noteKey.Assign(text);
    text.Empty();
    if (settings.writer.GetLength() == 0) {
      ReadProfile("NOTE", "NONOTE", iniPathChars, text);
      // Shown as a note is: its formatting only.
      KeepFormattingOnly(text);
    } else {
      TextString stem(256);
      const bool named = NotesStem(stem);
      // Read under the notes file's lock too: a save elsewhere replaces the
      // file and its index one after the other.
      files::Lock lock(named ? NotesFile(stem) : std::string());
      if (named && !lock.Busy() && PrepareNotesFile(stem)) {
        IndexEntry entry;
        ReadIndexedRecord(text, entry, true, stem, key);
        // A whole chapter record shows what stands below its key line; one
        // that holds only its key line holds no note.
        if (text.GetLength() >= 7 && IsChapterCode(text, 0) && std::memcmp(text.GetBuffer() + 5, ":=", 2) == 0) {
          int below = 7;
          while (below < text.GetLength() && (text.GetBuffer()[below] == '\r' || text.GetBuffer()[below] == '\n') &&
                 below < 9)
            ++below;
          text.Delete(0, below);
        }
        if (text.GetLength() > 0) {
          if (settings.substitute) {
            if (messages.ItemText(69) && messages.ItemText(70)) text.Replace(Message(69), Message(70));
            if (messages.ItemText(71) && messages.ItemText(72)) text.Replace(Message(71), Message(72));
          }
          text.Replace("&#", "\x04\x04");
          ExpandTagCodes(text);
          text.Replace("\x04\x04", "&#");
          // A note may come from anyone (a notes file taken in, an old
          // save): it shows its formatting, and nothing in it runs.
          KeepFormattingOnly(text);
          text.Replace(kSubRecordStart, "<Q>", 0, 1);
          text.Replace(kSubRecordEnd, "</Q>", 0, 1);
        }
      }
    }
    if (text.GetLength() == 0) {
      const int code = std::atoi(key.GetBuffer());
      const int book = code / 1000;
      TextString name(16);
      if (book >= 1 && book <= 66) name.Mid(settings.bookNames, (book - 1) * 5, 4);
      name.Replace("。", "");
      EscapeHtmlText(name);
      text.Assign("您没有 <font color=red weight=bold>");
      text.Append(name);
      text.AppendNumber(code % 1000, true);
      text.Append(":");
      text.AppendNumber(key.GetLength() > 6 ? std::atoi(key.GetBuffer() + 6) : 0, true);
      text.Append("</font> 的笔记心得。");
    }
    TextString mark(256);
    ReadProfile("NOTE", "MKCOLOR", iniPathChars, mark);
    text.Insert(0, mark);
  }

  text.ToBstr(popupTitle);
  noteKey.Assign(text);
  if (notesBrowser && notesWindow) {
    dom::Document* document = notesWindow->GetDocument();
    dom::ElementPtr body = document && document->HasBody() ? document->Body() : nullptr;
    if (body) body->SetInnerHtml(popupTitle ? std::u16string(popupTitle, SysStringLen(popupTitle)) : std::u16string());
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Normalising the editor's HTML

void Forzvq::SaveEditedNote(TextString& text) {
  TextString tail(64);
  int save = text.Find("Save:=");
  if (save >= 0) {
    tail.Mid(text, save, text.GetLength() - save);
    text.SetLength(save);
  }

  text.Replace(" TagName=\"A\"", "");

  // Links to chapters become the bracket form "[" + label + "]", which the
  // chapter pages link again; the address before the first chapter code is
  // removed everywhere.
  TextString prefix(256);
  bool havePrefix = false;
  for (int a = text.Find("<A href="); a >= 0;) {
    int next = a + 1;
    int e = text.FindChar('>', a);
    if (e >= 0) {
      int end = e > 0 && text.GetBuffer()[e - 1] == '"' ? e - 1 : e;
      int slash = text.ReverseFindChar('/', end);
      int s = slash > a ? slash + 1 : a + 8 + (text.GetBuffer()[a + 8] == '"' ? 1 : 0);
      if (s <= end && ::IsChapterCode(text.GetBuffer() + s, end - s, 0)) {
        if (!havePrefix) {
          havePrefix = true;
          if (s > a + 9) prefix.Mid(text, a + 9, s - a - 9);
        }
        text.Delete(a, e - a);
        text.At(a)[0] = '[';
        int close = text.Find("</A>", a);
        if (close >= 0) {
          text.Delete(close, 3);
          text.At(close)[0] = ']';
          next = close + 1;
        }
      }
    }
    a = text.Find("<A href=", next);
  }
  if (havePrefix && prefix.GetLength() > 0) text.Replace(prefix.GetBuffer(), "");

  static const char* const kNested[][2] = {
      {"<I><B>", "<B>"},   {"<B><I>", "<I>"},   {"</I></B>", "</I>"}, {"</B></I>", "</B>"},
      {"<B><B>", "<B>"},   {"<I><I>", "<I>"},   {"</B></B>", "</B>"}, {"</I></I>", "</I>"},
  };
  for (const auto& rule : kNested)
    while (text.Find(rule[0]) >= 0) text.Replace(rule[0], rule[1]);

  if (tail.GetLength() == 0) return;
  tail.Delete(0, 6);
  int semicolon = tail.FindChar(';');
  if (semicolon < 0) return;
  TextString name(64), title(64);
  name.Left(tail, semicolon);
  title.Mid(tail, semicolon + 1, tail.GetLength() - semicolon - 1);
  SaveNote(text, name, title);
}

// ---------------------------------------------------------------------------
// Saving a record

int Forzvq::SaveNote(TextString& text, TextString name, TextString title) {
  pageHtml.Assign(name);
  pageHtml.MakeUpper();
  TextString entryName(pageHtml);

  // The file the entry names, and the separator its index is built with.
  TextString value(256), separator(16), stem(256);
  ReadProfile("INX", entryName.GetBuffer(), iniPathChars, value);
  value.Replace("%writor%", settings.writer.GetBuffer());
  int comma = value.FindChar(',');
  const bool notes = value.Find("sys\\") != 0;
  // A note key without a verse ("01001:" or "01001") addresses the whole
  // chapter record: what stands below its key line.
  bool wholeChapter = false;
  if (notes) {
    const int colon = title.FindChar(':');
    if (!IsChapterCode(title, 0)) return -1;
    if (colon < 0 ? title.GetLength() != 5 : colon != 5) return -1;
    if (colon < 0 || colon + 1 == title.GetLength()) {
      wholeChapter = true;
      title.SetLength(5);
    }
    // A save never creates the notes file; it only mends a stale index.
    if (!NotesStem(stem)) return -1;
    TextString file(stem);
    file.Append(".nte");
    if (!TextFile::Exists(file) || !PrepareNotesFile(stem)) return -1;
    NotesSeparator(separator);
  } else {
    if (comma < 0) return -1;
    separator.Mid(value, comma + 1, value.GetLength() - comma - 1);
    value.SetLength(comma);
    if (separator.GetLength() == 0 || !IsContainedName(value.GetBuffer())) return -1;
    stem.Assign(baseFolder);
    stem.Append(value);
  }
  TextString recordFile(stem);
  recordFile.Append(notes ? ".nte" : ".txt");
  if (!TextFile::Exists(recordFile) || !InsideOurFolders(recordFile)) return -1;
  // From the read of the record to the new index the file is locked: a
  // save of another process comes before or after this one, never between.
  files::Lock lock(TextFile::NativePath(recordFile));
  if (!lock.Held()) return -1;

  // The record as the index finds it; the text is converted for texts.
  IndexEntry entry;
  bool emptyChapter = false;
  for (int attempt = 0;; ++attempt) {
    iniText.Assign(text);
    ResolveInxEntry(entryName, entry, title, pageHtml);
    if (!notes) break;
    // The chapter must start with its key line where the index says, and
    // end where the next one starts; else the index is made anew once.
    TextString table(256), chapterKey(8), record(256);
    TextString indexPath(stem);
    indexPath.Append(".inx");
    {
      TextFile index(indexPath, TextFile::kRead);
      index.ReadAll(table);
    }
    IndexEntry chapter;
    chapter.Parse(table);
    chapterKey.Left(title, 5);
    TextString keyLine(chapterKey);
    keyLine.Append(":=");
    chapter.Lookup(chapterKey);
    bool fits = false;
    if (chapter.offset >= 0 && (wholeChapter || entry.offset >= chapter.offset + keyLine.GetLength())) {
      TextFile file(recordFile, TextFile::kRead);
      const int length = chapter.recordLength < 0 ? file.size - chapter.offset : chapter.recordLength;
      file.ReadRange(record, chapter.offset, length + 7);
      TextString nextLine(chapter.nextKey);
      nextLine.Append(":=");
      fits = StartsWithBytes(record, 0, keyLine) && entry.offset <= chapter.offset + length &&
             (chapter.recordLength < 0 ? chapter.offset + length == file.size : StartsWithBytes(record, length, nextLine));
      // The whole chapter: from behind its key line and its line end to the
      // next key line; the text there is the record's current text.
      if (fits && wholeChapter) {
        const int below = keyLine.GetLength() + 2;
        fits = StartsWithBytes(record, keyLine.GetLength(), TextString("\r\n")) && length >= below;
        if (fits) {
          entry.offset = chapter.offset + below;
          entry.recordLength = length - below;
          entry.marker.Empty();
          pageHtml.Mid(record, below, length - below);
          int n = pageHtml.GetLength();
          while (n > 0 && (pageHtml.GetBuffer()[n - 1] == '\r' || pageHtml.GetBuffer()[n - 1] == '\n')) --n;
          pageHtml.SetLength(n);
        }
      }
      if (fits) {
        record.SetLength(length);
        int n = record.GetLength();
        while (n > 0 && (record.GetBuffer()[n - 1] == '\r' || record.GetBuffer()[n - 1] == '\n' ||
                         record.GetBuffer()[n - 1] == '_'))
          --n;
        emptyChapter = n == keyLine.GetLength();
      }
    }
    if (fits) break;
    if (attempt > 0 || chapter.offset < 0) return -1;
    BuildIndex(true, stem, separator);
  }
  text.Assign(iniText);
  if (entry.offset < 0) return -1;
  // The header OpenNotes put in front of a note never reaches the file.
  int open = text.Find("<Q>");
  int close = open >= 0 ? text.Find("</Q>", open) : -1;
  if (close >= 0) text.Delete(0, close + 4);
  // What a page hands in keeps its formatting; nothing in it is stored
  // that would run where it is shown. Unchanged is what would be stored.
  KeepFormattingOnly(text);
  if (EqualBytes(text, pageHtml)) return -2;
  // A chapter's text ends with a line end of its own before the next key
  // line, as the first verse note of a chapter brings one.
  if (notes) entry.isEmpty = wholeChapter ? text.GetLength() > 0 : emptyChapter;

  TextFile in(recordFile, TextFile::kRead);
  if (!in.IsOpen()) return -1;
  const int size = in.size;
  int start = entry.offset;
  int end = entry.recordLength < 0 ? size : entry.offset + entry.recordLength;
  if (start > size || end > size || end < start) return -1;
  if (!notes && end > start) {
    // A key line of its own at the start stays; the next record's key line,
    // which ends the range when the offsets stand behind the key lines,
    // stays too.
    TextString range(256), line(256), own(title);
    in.ReadRange(range, start, end - start);
    own.Append(separator);
    int next = 0;
    LineAt(range, 0, range.GetLength(), line, next);
    if (EqualBytes(line, own)) start += next;
    if (entry.nextKey.GetLength() > 0) {
      int body = range.GetLength();
      if (body > 0 && range.GetBuffer()[body - 1] == '\n') --body;
      int lastLine = body > 0 ? range.ReverseFind("\n", body - 1) + 1 : 0;
      if (lastLine >= next && StartsWithBytes(range, lastLine, entry.nextKey)) {
        LineAt(range, lastLine, range.GetLength(), line, next);
        TextString nextOwn(entry.nextKey);
        nextOwn.Append(separator);
        if (StartsWithBytes(line, 0, nextOwn)) end = entry.offset + lastLine;
      }
    }
    if (end < start) end = start;
  }

  // The new file is made beside the old one under a name of its own and
  // takes its place only when it is whole.
  const std::string recordNative = TextFile::NativePath(recordFile);
  bool ok;
  {
    files::Replacement out(recordNative);
    ok = out.IsOpen() && CopyBytes(in, out, 0, start, pageHtml);
    if (ok && text.GetLength() > 0) ok = Write(out, entry.marker);
    if (notes) StoreSafely(text, separator, !wholeChapter);
    if (entry.isEmpty || title.GetBuffer()[0] == '@' || title.GetBuffer()[0] == '%') text.Append("\r\n");
    ok = ok && Write(out, text) && CopyBytes(in, out, end, size, pageHtml);
    in.Close();
    ok = ok && out.Commit(TextFile::ReplacementMode(recordNative));
  }
  if (!ok) return -1;

  BuildIndex(true, stem, separator);
  // An index that could not be written would point into the old file.
  if (!IndexFits(stem, notes ? ".nte" : ".txt")) {
    TextString indexPath(stem);
    indexPath.Append(".inx");
    Unlink(indexPath);
  }
  return 0;
}
