// The data rebuild of a full setup: errata, search corpus, every index; and
// the tool's reading and rewriting of the settings text.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "BlockTextFile.h"
#include "kalvex.h"
#include "kalvex_os.h"
#include "tool_strings.h"
#include "common/LineBreaks.h"
#include "platform/text/files.h"
#include "platform/text/paths.h"

const SystemText kSystemTexts[10] = {
    {"sys\\Hgbk", "=", 1},        {"sys\\Veltaribook", ":=", 0}, {"sys\\biblefix", "=", 1},
    {"sys\\livewheel", "", 1},    {"sys\\outline", "", 1},       {"sys\\hiddenmanna", "<h1>", 1},
    {"sys\\revoree", "<h1>", 1},  {"sys\\orcjbj", ":=", 0},      {"sys\\jjj", ":=", 0},
    {"sys\\yjgs", ":=", 0},
};

namespace {

const char* const kBibleText = "sys\\Veltaribook.txt";
const char* const kCorpus = "sys\\hgbk.txt";
const char* const kErrata = "correct.txt";
// A copy of the errata file as it was last applied.
const char* const kErrataApplied = "correct.applied";

bool IsBibleName(const std::string& name) {
  return strcasecmp(name.c_str(), "sys\\veltaribook") == 0;
}

}  // namespace

int CountDigits(const TextString& text, int from, int to) {
  int n = 0;
  if (to > text.GetLength()) to = text.GetLength();
  for (int i = from; i >= 0 && i < to; ++i) {
    char c = text.CharAt(i);
    if (c < '0' || c > '9') break;
    ++n;
  }
  return n;
}

namespace {

// Removes every span from `open` through the next `close`, first to last,
// until no `open` is left (one at the block's start ends it too) or no
// `close` follows it.
void RemoveSpans(TextString& block, char open, char close) {
  for (;;) {
    int from = block.FindChar(open);
    if (from <= 0) break;
    int to = block.FindChar(close, from);
    if (to < 0) break;
    block.Delete(from, to - from + 1);
  }
}

}  // namespace

void StripMarkup(TextString& block, BlockTextFile& writer) {
  if (block.GetLength() == 0) return;
  // Numeric character references (the characters outside GBK) stay whole:
  // their "#" is no markup.
  block.Replace("&#", "\x04\x04");
  block.Replace("'a", "'0");
  // Notes between "'0" and "'1".
  for (int p = block.Find("'0"); p > 0; p = block.Find("'0", p + 1)) {
    int q = block.Find("'1", p + 2);
    if (q < 0) break;
    block.Delete(p, q + 2 - p);
  }
  for (int i = 0; i < gMarkupTokens.GetCount(); ++i) {
    TextString* token = gMarkupTokens.ItemString(i);
    if (token->GetLength() > 0) block.Replace(token->GetBuffer(), "");
  }
  block.Replace("$", "#");
  // Cross-reference marks: a backquote and the digits after it.
  for (int p = block.FindChar('`'); p > 0; p = block.FindChar('`')) {
    block.Delete(p, 1 + CountDigits(block, p + 1, block.GetLength()));
  }
  RemoveSpans(block, '<', '>');
  block.Replace(":=", "=");
  block.Replace("'e", "{");
  block.Replace("'f", "}");
  block.Replace("\\", "");
  block.Replace("|", "");
  RemoveSpans(block, '{', '}');  // the notes that 'e and 'f marked
  block.Replace("\x04\x04", "&#");
  block.Append("\n");
  writer.Write(block);
  block.Empty();
}

bool BuildCorpus() {
  std::string biblePath = CfgFile(kBibleText);
  if (!BlockTextFile::Exists(biblePath)) return false;
  std::string corpusPath = CfgFile(kCorpus);
  BlockTextFile bible(biblePath, BlockTextFile::kRead);
  BlockTextFile corpus(corpusPath, BlockTextFile::kReplace);
  if (!bible.IsOpen() || !corpus.IsOpen()) {
    corpus.Delete();
    AddFailure("无法建立检索文件: ", corpusPath);
    return false;
  }
  TextString line(4096, nullptr, 256);
  TextString block(65536, nullptr, 4096);
  bool collecting = false;
  while (!bible.AtEnd()) {
    bible.ReadLine(line);
    int k = line.Find(":=");
    if (k > 0) {
      StripMarkup(block, corpus);
      collecting = (k == 5);
    }
    if (collecting) block.Append(line);
  }
  StripMarkup(block, corpus);
  bool ok = corpus.Commit();
  if (!ok) AddFailure("无法建立检索文件: ", corpusPath);
  return ok;
}

// ---- errata ---------------------------------------------------------------

namespace {

// Applies the corrections of one section to its text through a new copy
// that replaces the text when something matched. A section that cannot be
// applied whole (a line beyond the text's end, lines out of order) changes
// nothing.
class Correction {
 public:
  explicit Correction(std::vector<std::string>* changed) : changed(changed) {}
  ~Correction() { Abandon(); }

  bool IsOpen() const { return open; }
  const std::string& TextPath() const { return textPath; }

  // Opens the section's text and its copy; false (reported) when the text
  // is missing or the copy cannot be made.
  bool Start(const TextString& section) {
    if (!Finish()) return false;
    TextString base("sys\\");
    base.Append(section);
    name.assign(base.GetBuffer(), static_cast<size_t>(base.GetLength()));
    TextString txt(base);
    txt.Append(".txt");
    textPath = CfgFile(txt);
    if (!BlockTextFile::Exists(textPath) || !StaysInside(gCfgPath.GetBuffer(), textPath)) {
      AddFailure("勘误表所指的文件不存在: ", textPath);
      return false;
    }
    // Held from the read of the text to its replacement, as the component
    // holds it while it replaces a record of the text.
    lock = std::make_unique<files::Lock>(textPath);
    if (!lock->Held()) {
      lock.reset();
      AddFailure("文本文件正被其他程序修改: ", textPath);
      return false;
    }
    if (!text.Open(textPath, BlockTextFile::kRead)) {
      lock.reset();
      AddFailure("勘误表所指的文件不存在: ", textPath);
      return false;
    }
    if (!temp.Open(textPath, BlockTextFile::kReplace)) {
      text.Close();
      lock.reset();
      AddFailure("无法建立临时文件: ", textPath);
      return false;
    }
    open = true;
    held.Empty();
    heldNumber = 0;
    matched = false;
    return true;
  }

  // Applies one correction; false when the section cannot be applied (its
  // line lies beyond the text's end or before a line already passed). An
  // empty old text stands at the line's start: the new text goes in front.
  bool Apply(int number, const TextString& from, const TextString& to) {
    for (;;) {
      if (number == heldNumber && heldNumber > 0) {
        if (FindOrEmptyAtStart(held, from.GetBuffer()) >= 0) {
          ReplaceOrPrepend(held, from.GetBuffer(), to.GetBuffer(), 0, 1);
          matched = true;
        }
        return true;
      }
      if (number < heldNumber) return false;
      if (number > heldNumber) {
        if (text.AtEnd()) return false;
        while (heldNumber < number && !text.AtEnd()) {
          WriteHeld();
          text.ReadLine(held);
          ++heldNumber;
        }
        continue;
      }
      return true;  // no line held and no line number
    }
  }

  // Copies the rest of the text and puts the copy in its place when a
  // correction matched; false (reported) when the copy could not take the
  // text's place.
  bool Finish() {
    if (!open) return true;
    open = false;
    WriteHeld();
    TextString line(4096, nullptr, 256);
    while (!text.AtEnd()) {
      text.ReadLine(line);
      if (line.GetLength() > 0) {
        temp.Write(line);
        temp.Write("\r\n", 2);
      }
    }
    held.Empty();
    heldNumber = 0;
    text.Close();
    if (!matched) {
      temp.Close();
      lock.reset();
      return true;
    }
    const bool replaced = temp.Commit();
    lock.reset();
    if (replaced) {
      if (changed) changed->push_back(name);
      return true;
    }
    AddFailure("无法修正文件: ", textPath);
    return false;
  }

  // Leaves the text as it was.
  void Abandon() {
    open = false;
    temp.Close();
    text.Close();
    lock.reset();
    held.Empty();
    heldNumber = 0;
  }

 private:
  void WriteHeld() {
    if (heldNumber > 0 && held.GetLength() > 0) {
      temp.Write(held);
      temp.Write("\r\n", 2);
    }
  }

  std::vector<std::string>* changed;
  bool open = false;
  std::string name, textPath;
  std::unique_ptr<files::Lock> lock;
  BlockTextFile text, temp;
  TextString held{4096, nullptr, 256};
  int heldNumber = 0;
  bool matched = false;
};

// The line of bytes that starts at `start`, without its line end (LF, CR LF
// or a lone CR); `next` is where the following line starts.
void LineOf(const std::string& bytes, size_t start, TextString& line, size_t& next) {
  size_t end = bytes.find_first_of("\r\n", start);
  if (end == std::string::npos) end = bytes.size();
  next = end;
  if (next < bytes.size() && bytes[next] == '\r') ++next;
  if (next < bytes.size() && bytes[next] == '\n') ++next;
  line.Empty();
  line.Append(bytes.data() + start, static_cast<int>(end - start));
}

bool IsSectionLine(const TextString& line) {
  int n = line.GetLength();
  return n >= 2 && line.CharAt(0) == '[' && line.CharAt(n - 1) == ']';
}

}  // namespace

bool ApplyCorrections(std::vector<std::string>* changed) {
  std::string errataPath = CfgFile(kErrata);
  std::string bytes;
  files::ReadStatus read = files::ReadWhole(errataPath, bytes);
  if (read == files::ReadStatus::kMissing) {
    gMessage.Assign("The correct file is not exist!");
    return false;
  }
  if (read == files::ReadStatus::kFailed) {
    gMessage.Assign("The correct file is not exist!");
    AddFailure("无法读取勘误表: ", errataPath);
    return false;
  }
  // correct.applied holds the errata file as far as it was applied: all of
  // it, or the sections before one that could not be applied, whose run
  // then starts there again.
  std::string appliedPath = CfgFile(kErrataApplied);
  std::string applied;
  if (kx::ReadWholeFile(appliedPath, applied) && applied == bytes) {
    gMessage.Assign("勘误表已经应用过，未再次修正。");
    return true;
  }
  size_t start = 0;
  TextString line(4096, nullptr, 256);
  size_t next = 0;
  if (!applied.empty() && applied.size() < bytes.size() && bytes.compare(0, applied.size(), applied) == 0) {
    LineOf(bytes, applied.size(), line, next);
    if (IsSectionLine(line)) start = applied.size();
  }

  // A section that fails (refused name, missing text, a correction that
  // cannot be made, a copy that cannot replace its text) ends the processing
  // and is not marked applied, nor is anything after it: a later run starts
  // with it again, and no section is applied twice.
  Correction correction(changed);
  size_t appliedUpTo = bytes.size();
  size_t sectionStart = start;
  bool failed = false;
  for (; start < bytes.size(); start = next) {
    LineOf(bytes, start, line, next);
    int n = line.GetLength();
    if (IsSectionLine(line)) {
      if (!correction.Finish()) {
        failed = true;
        break;
      }
      sectionStart = start;
      TextString section;
      section.Mid(line, 1, n - 2);
      if (!IsPlainName(section, false)) {
        AddFailure("勘误表中的节名无效: ", std::string(section.GetBuffer()));
        failed = true;
        break;
      }
      if (!correction.Start(section)) {
        failed = true;
        break;
      }
      continue;
    }
    if (!correction.IsOpen()) continue;
    int first = line.FindChar(',');
    int second = first < 0 ? -1 : line.FindChar(',', first + 1);
    if (second < 0) continue;  // not a correction line
    int number = 0;
    for (int j = 0; j < first && line.CharAt(j) >= '0' && line.CharAt(j) <= '9'; ++j)
      number = number < 100000000 ? number * 10 + (line.CharAt(j) - '0') : number;
    TextString from, to;
    from.Mid(line, first + 1, second - first - 1);
    to.Mid(line, second + 1, -1);
    if (!correction.Apply(number, from, to)) {
      // The processing of the errata file ends here, and this section's text
      // stays as it was: the run fails and resumes with this section.
      TextString what("勘误表中的修正超出文件末尾或行号未按递增顺序，此节及其后各节未修正 (");
      what.Append(line);
      what.Append("): ");
      AddFailure(what.GetBuffer(), correction.TextPath());
      correction.Abandon();
      failed = true;
      break;
    }
  }
  if (!failed && !correction.Finish()) failed = true;
  if (failed) appliedUpTo = sectionStart;
  if (!kx::WriteFileReplacing(appliedPath, bytes.substr(0, appliedUpTo)))
    AddFailure("无法记录已应用的勘误表: ", appliedPath);
  gMessage.Assign("已成功的按堪误表修正了相关文件！");
  return true;
}

void RebuildAfterCorrections(const std::vector<std::string>& changed) {
  bool bibleChanged = false;
  for (const std::string& name : changed) {
    if (IsBibleName(name)) bibleChanged = true;
    for (const SystemText& t : kSystemTexts) {
      if (strcasecmp(t.name, name.c_str()) == 0) {
        BuildIndex(TextString(t.name), t.byLine, TextString(t.key));
      }
    }
  }
  if (bibleChanged && BuildCorpus())
    BuildIndex(TextString(kSystemTexts[0].name), kSystemTexts[0].byLine,
               TextString(kSystemTexts[0].key));
}

void RebuildData() {
  std::vector<std::string> changed;
  ApplyCorrections(&changed);
  bool bibleChanged = false;
  for (const std::string& name : changed) bibleChanged = bibleChanged || IsBibleName(name);
  std::string corpusPath = CfgFile(kCorpus);
  struct stat st;
  bool corpusMissing = stat(corpusPath.c_str(), &st) != 0 || st.st_size == 0;
  if (corpusMissing || bibleChanged) BuildCorpus();
  for (const SystemText& t : kSystemTexts) BuildIndex(TextString(t.name), t.byLine, TextString(t.key));
  // Every user text, in the order of the folder listing.
  std::string usr = CfgFile("usr");
  DIR* dir = opendir(usr.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string file = e->d_name;
    if (file.size() < 4 || strcasecmp(file.c_str() + file.size() - 4, ".txt") != 0) continue;
    if (!kx::IsRegularFile(usr + "/" + file)) continue;
    size_t dot = file.find('.');
    names.push_back(file.substr(0, dot));
  }
  closedir(dir);
  for (const std::string& base : names) {
    if (base.empty()) continue;
    TextString name("usr\\");
    name.Append(Utf8ToGbk(base).c_str());
    BuildIndex(name, 0, TextString(":="));
  }
}

// ---- settings text --------------------------------------------------------

bool LoadIniText(const std::string& path, TextString& out) {
  out.Empty();
  std::string bytes;
  // A missing file is an empty text; one that cannot be read whole is no
  // text at all, and nothing may be written from it.
  if (files::ReadWhole(path, bytes) == files::ReadStatus::kFailed) return false;
  out.Append(bytes.data(), static_cast<int>(bytes.size()));
  out.Replace(" =", "=");
  out.Replace("= ", "=");
  return true;
}

namespace {

// Line ends are found by bytes: a GBK lead byte before a CR or an LF (a
// broken character) never swallows it. A lone CR ends a line too.
int FindLineEnd(const TextString& text, int from) {
  const char* bytes = text.GetBuffer();
  for (int i = from < 0 ? 0 : from; i < text.GetLength(); ++i)
    if (bytes[i] == '\r' || bytes[i] == '\n') return i;
  return -1;
}

// End of the value that starts at `from`: the next line end, or the end of
// the text.
int ValueEnd(const TextString& text, int from) {
  int end = FindLineEnd(text, from);
  return end < 0 ? text.GetLength() : end;
}

// The quote that closes the quoted value opened at `open`, found by bytes
// as every reader finds it (a lead byte before it does not hide it); -1
// when there is none.
int ClosingQuote(const TextString& text, int open) {
  const char* bytes = text.GetBuffer();
  for (int i = open + 1; i < text.GetLength(); ++i)
    if (bytes[i] == '"') return i;
  return -1;
}

// Where the line after the one holding `at` starts (CR LF, LF or a lone CR
// ends it); the text's length when it is the last line.
int NextLineStart(const TextString& text, int at) {
  int end = FindLineEnd(text, at);
  if (end < 0) return text.GetLength();
  if (text.CharAt(end) == '\r' && end + 1 < text.GetLength() && text.CharAt(end + 1) == '\n') ++end;
  return end + 1;
}

// Puts all bytes of `bytes` into the text at `at`, zero bytes included, so
// that a value holding one is never cut short.
void InsertBytes(TextString& text, int at, const TextString& bytes) {
  TextString rest;
  rest.Mid(text, at, -1);
  text.SetLength(at);
  text.Append(bytes);
  text.Append(rest);
}

}  // namespace

int FindIniKey(const TextString& text, const char* key) {
  const char* bytes = text.GetBuffer();
  for (int at = FindOrEmptyAtStart(text, key); at >= 0; at = FindOrEmptyAtStart(text, key, at + 1)) {
    int p = at;
    while (p > 0 && (bytes[p - 1] == ' ' || bytes[p - 1] == '\t')) --p;
    if (p == 0 || bytes[p - 1] == '\n' || bytes[p - 1] == '\r') return at;
  }
  return -1;
}

void GetIniValue(const TextString& text, const char* key, TextString& out) {
  out.Empty();
  int p = FindIniKey(text, key);
  if (p < 0) return;
  int from = p + static_cast<int>(strlen(key));
  if (text.CharAt(from) == '"') {
    int close = ClosingQuote(text, from);
    out.Mid(text, from + 1, close < 0 ? -1 : close - from - 1);
    RemoveLineBreaks(out);
    return;
  }
  out.Mid(text, from, ValueEnd(text, from) - from);
  out.Replace(" ", "");
}

void ReplaceIniValueAt(TextString& text, int from, const TextString& value) {
  int end = from;
  if (text.CharAt(from) == '"') {  // a quoted value may span lines
    int close = ClosingQuote(text, from);
    if (close >= 0) end = close + 1;
  }
  text.Delete(from, ValueEnd(text, end) - from);
  // A value is one line: a line break in it would start another entry, and
  // a double quote would open a quoted value that runs on into the next.
  TextString oneLine(value);
  RemoveBytes(oneLine, "\r\n\"");
  InsertBytes(text, from, oneLine);
}

bool SetIniValue(TextString& text, const char* key, const TextString& value) {
  int p = FindIniKey(text, key);
  if (p >= 0) {
    ReplaceIniValueAt(text, p + static_cast<int>(strlen(key)), value);
    return true;
  }
  // A missing key goes into the [config] section, on a line of its own.
  TextString entry(value);
  RemoveBytes(entry, "\r\n\"");
  entry.Insert(0, key);
  entry.Append("\r\n");
  TextString lower(text);
  lower.MakeLower();
  int section = -1;
  for (int at = lower.Find("[config]"); at >= 0; at = lower.Find("[config]", at + 1)) {
    if (at == 0 || lower.CharAt(at - 1) == '\n' || lower.CharAt(at - 1) == '\r') {
      section = at;
      break;
    }
  }
  // A text whose last line has no line end gets one; a lone CR there is
  // completed to CR LF rather than doubled.
  auto endLastLine = [&text]() {
    int n = text.GetLength();
    if (n > 0 && text.CharAt(n - 1) == '\r') text.Append("\n");
    else if (n > 0 && text.CharAt(n - 1) != '\n') text.Append("\r\n");
  };
  if (section >= 0) {
    int next = NextLineStart(text, section);
    if (next >= text.GetLength()) {
      endLastLine();
      text.Append(entry);
    } else {
      InsertBytes(text, next, entry);
    }
    return false;
  }
  endLastLine();
  text.Append("[config]\r\n");
  text.Append(entry);
  return false;
}
