// The data rebuild of a full setup: errata, search corpus, every index; and
// the tool's reading and rewriting of the settings text.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "BlockTextFile.h"
#include "kalvex.h"
#include "kalvex_os.h"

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
  block.Replace("'a", "'0");
  // Notes between "'0" and "'1".
  for (int p = block.Find("'0"); p > 0; p = block.Find("'0", p + 1)) {
    int q = block.Find("'1", p + 2);
    if (q < 0) break;
    block.Delete(p, q + 2 - p);
  }
  for (int i = 0; i < gMarkupTokens.GetCount(); ++i) {
    TextString* token = gMarkupTokens.Item(i);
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
  block.Append("\n");
  writer.Write(block);
  block.Empty();
}

bool BuildCorpus() {
  std::string biblePath = CfgFile(kBibleText);
  if (!BlockTextFile::Exists(biblePath)) return false;
  std::string corpusPath = CfgFile(kCorpus);
  std::string tempPath = corpusPath + ".new";
  BlockTextFile bible(biblePath, BlockTextFile::kRead);
  BlockTextFile corpus(tempPath, BlockTextFile::kCreate);
  if (!bible.IsOpen() || !corpus.IsOpen()) {
    corpus.Delete();
    AddFailure("无法建立检索文件: ", corpusPath);
    return false;
  }
  TextString line(nullptr, 256, 4096);
  TextString block(nullptr, 4096, 65536);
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
  bool ok = !corpus.WriteFailed();
  corpus.Close();
  if (ok) ok = rename(tempPath.c_str(), corpusPath.c_str()) == 0;
  if (!ok) {
    kx::RemoveFile(tempPath);
    AddFailure("无法建立检索文件: ", corpusPath);
  }
  return ok;
}

// ---- errata ---------------------------------------------------------------

namespace {

// Applies the corrections of one section to its text through a ".tex" copy.
class Correction {
 public:
  explicit Correction(std::vector<std::string>* changed) : changed(changed) {}
  ~Correction() { Finish(); }

  bool IsOpen() const { return open; }

  void Start(const TextString& section) {
    Finish();
    TextString base("sys\\");
    base.Append(section);
    name.assign(base.GetBuffer(), static_cast<size_t>(base.GetLength()));
    TextString txt(base);
    txt.Append(".txt");
    textPath = CfgFile(txt);
    if (!BlockTextFile::Exists(textPath) || !text.Open(textPath, BlockTextFile::kRead)) {
      AddFailure("勘误表所指的文件不存在: ", textPath);
      return;
    }
    size_t dot = textPath.rfind('.');
    tempPath = textPath.substr(0, dot) + ".tex";
    if (!temp.Open(tempPath, BlockTextFile::kCreate)) {
      text.Close();
      AddFailure("无法建立临时文件: ", tempPath);
      return;
    }
    open = true;
    held.Empty();
    heldNumber = 0;
    matched = false;
  }

  // Applies one correction; false when the processing of the errata ends.
  bool Apply(int number, const TextString& from, const TextString& to) {
    for (;;) {
      if (number == heldNumber && heldNumber > 0) {
        if (held.Find(from.GetBuffer()) >= 0) {
          held.Replace(from.GetBuffer(), to.GetBuffer(), 0, 1);
          matched = true;
        }
        return true;
      }
      if (text.AtEnd()) {
        Finish();
        return false;
      }
      if (number > heldNumber) {
        while (heldNumber < number && !text.AtEnd()) {
          WriteHeld();
          text.ReadLine(held);
          ++heldNumber;
        }
        continue;
      }
      if (number < heldNumber) {
        Finish();
        return false;
      }
      return true;  // no line held and no line number
    }
  }

  void Finish() {
    if (!open) return;
    open = false;
    WriteHeld();
    TextString line(nullptr, 256, 4096);
    while (!text.AtEnd()) {
      text.ReadLine(line);
      if (line.GetLength() > 0) {
        temp.Write(line);
        temp.Write("\r\n", 2);
      }
    }
    held.Empty();
    heldNumber = 0;
    bool written = !temp.WriteFailed();
    temp.Close();
    text.Close();
    if (matched && written && rename(tempPath.c_str(), textPath.c_str()) == 0) {
      if (changed) changed->push_back(name);
      return;
    }
    kx::RemoveFile(tempPath);
    if (matched) AddFailure("无法修正文件: ", textPath);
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
  std::string name, textPath, tempPath;
  BlockTextFile text, temp;
  TextString held{nullptr, 256, 4096};
  int heldNumber = 0;
  bool matched = false;
};

}  // namespace

void ApplyCorrections(std::vector<std::string>* changed) {
  std::string errataPath = CfgFile(kErrata);
  BlockTextFile errata;
  if (!BlockTextFile::Exists(errataPath) || !errata.Open(errataPath, BlockTextFile::kRead)) {
    gMessage.Assign("The correct file is not exist!");
    return;
  }
  TextString whole;
  errata.ReadRest(whole);
  errata.Close();
  std::string bytes(whole.GetBuffer(), static_cast<size_t>(whole.GetLength()));
  std::string appliedPath = CfgFile(kErrataApplied);
  std::string applied;
  if (kx::ReadWholeFile(appliedPath, applied) && applied == bytes) {
    gMessage.Assign("勘误表已经应用过，未再次修正。");
    return;
  }

  // Lines end in CR LF; an errata file saved with LF alone reads the same.
  whole.Replace("\r\n", "\n");
  StringList lines;
  lines.Split(whole, "\n", 4);
  Correction correction(changed);
  bool going = true;
  for (int i = 0; going && i < lines.GetCount(); ++i) {
    TextString& line = *lines.Item(i);
    int n = line.GetLength();
    if (n >= 2 && line.CharAt(0) == '[' && line.CharAt(n - 1) == ']') {
      correction.Finish();
      TextString section;
      section.Mid(line, 1, n - 2);
      if (!IsPlainName(section, false)) {
        AddFailure("勘误表中的节名无效: ", std::string(section.GetBuffer()));
        continue;
      }
      correction.Start(section);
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
    going = correction.Apply(number, from, to);
  }
  correction.Finish();
  if (!kx::WriteFileReplacing(appliedPath, bytes)) AddFailure("无法记录已应用的勘误表: ", appliedPath);
  gMessage.Assign("已成功的按堪误表修正了相关文件！");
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
  BlockTextFile file;
  if (BlockTextFile::Exists(path) && file.Open(path, BlockTextFile::kRead)) file.ReadRest(out);
  out.Replace(" =", "=");
  out.Replace("= ", "=");
  return true;
}

namespace {

// End of the value that starts at `from`: the next line end (CR or LF), or
// the end of the text.
int ValueEnd(const TextString& text, int from) {
  int cr = text.FindChar('\r', from);
  int lf = text.FindChar('\n', from);
  if (cr < 0) return lf < 0 ? text.GetLength() : lf;
  if (lf < 0) return cr;
  return cr < lf ? cr : lf;
}

}  // namespace

void GetIniValue(const TextString& text, const char* key, TextString& out) {
  out.Empty();
  int p = text.Find(key);
  if (p < 0) return;
  int from = p + static_cast<int>(strlen(key));
  if (text.CharAt(from) == '"') {
    int close = text.FindChar('"', from + 1);
    out.Mid(text, from + 1, close < 0 ? -1 : close - from - 1);
    out.Replace("\r\n", "");
    return;
  }
  out.Mid(text, from, ValueEnd(text, from) - from);
  out.Replace(" ", "");
}

void ReplaceIniValueAt(TextString& text, int from, const TextString& value) {
  int end = from;
  if (text.CharAt(from) == '"') {  // a quoted value may span lines
    int close = text.FindChar('"', from + 1);
    if (close >= 0) end = close + 1;
  }
  text.Delete(from, ValueEnd(text, end) - from);
  if (from == text.GetLength()) text.Append(value);
  else text.Insert(from, value);
}

bool SetIniValue(TextString& text, const char* key, const TextString& value) {
  int p = text.Find(key);
  if (p >= 0) {
    ReplaceIniValueAt(text, p + static_cast<int>(strlen(key)), value);
    return true;
  }
  // A missing key goes into the [config] section, on a line of its own.
  TextString entry(key);
  entry.Append(value);
  entry.Append("\r\n");
  TextString lower(text);
  lower.MakeLower();
  int section = -1;
  for (int at = lower.Find("[config]"); at >= 0; at = lower.Find("[config]", at + 1)) {
    if (at == 0 || lower.CharAt(at - 1) == '\n') {
      section = at;
      break;
    }
  }
  if (section >= 0) {
    int lf = text.FindChar('\n', section);
    if (lf >= 0) {
      text.Insert(lf + 1, entry);
    } else {
      text.Append("\r\n");
      text.Append(entry);
    }
    return false;
  }
  int n = text.GetLength();
  if (n > 0 && text.CharAt(n - 1) != '\n') text.Append("\r\n");
  text.Append("[config]\r\n");
  text.Append(entry);
  return false;
}
