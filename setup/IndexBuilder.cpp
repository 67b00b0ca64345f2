// The index builder: one pass over a text, four key rules, one table written
// in one piece.
#include <sys/stat.h>

#include <cstring>

#include "BlockTextFile.h"
#include "common/ChapterCodes.h"
#include "kalvex.h"
#include "kalvex_os.h"
#include "platform/text/files.h"
#include "platform/text/paths.h"

// Writes one entry except for its offset: the key, "=" and four zero bytes that SetOffset fills
// in, so each AddKey needs its SetOffset before the next one. A key that IsChapterCode accepts is
// packed into three bytes, the code less 1000 with the low byte first and then ":". Code 40005
// gives 39005, stored as 5D 98 and the colon.
void IndexWriter::AddKey(const TextString& key) {
  entryLength = key.GetLength();
  int code = IsChapterCode(key, 0);
  if (code != 0) {
    char stored[3] = {static_cast<char>((code - 1000) & 0xFF),
                      static_cast<char>(((code - 1000) >> 8) & 0xFF), ':'};
    table.Append(stored, 3);
    entryLength = 3;
  } else {
    table.Append(key.GetBuffer(), key.GetLength());
  }
  table.Append("=", 1);
  // A position rather than a pointer, so it stays right even if the table's buffer moves while
  // growing.
  offsetSlot = table.GetLength();
  table.Append("\0\0\0\0", 4);
  entryLength += 5;
  ++entryCount;
}

// Fills the slot left by the last AddKey, low byte first: offset 0x1234 becomes 34 12 00 00.
void IndexWriter::SetOffset(unsigned offset) {
  char* slot = table.GetBuffer() + offsetSlot;
  slot[0] = static_cast<char>(offset & 0xFF);
  slot[1] = static_cast<char>((offset >> 8) & 0xFF);
  slot[2] = static_cast<char>((offset >> 16) & 0xFF);
  slot[3] = static_cast<char>((offset >> 24) & 0xFF);
  cursor += entryLength;
}

namespace {

enum class Rule { Tag, Heading, Separator, Numbered };

// The order matters, since "<key:>" would also pass as a heading. "<h1>" gives Heading, ":=" gives
// Separator and an empty key gives Numbered.
Rule ChooseRule(const TextString& key) {
  int n = key.GetLength();
  if (n >= 5 && strncmp(key.GetBuffer(), "<key:", 5) == 0) return Rule::Tag;
  if (n > 0 && key.CharAt(0) == '<' && key.CharAt(n - 1) == '>') return Rule::Heading;
  if (n > 0) return Rule::Separator;
  return Rule::Numbered;
}

// Only three digits are kept, so the 1000th number is 000 and keys repeat from there on.
void RunningNumber(TextString& out, int& running) {
  out.AppendPadded(running % 1000, "000");
  ++running;
}

// Never through a link: a link in an index's place is left as it is.
void SetReadOnly(const std::string& path) { files::ChangeMode(path, 0, 0222); }

// The mode of a new index: the old one's (or 0644) without write bits.
int ReadOnlyMode(const std::string& path) {
  struct stat st;
  // An old index with mode 0755 gives 0555; a link or a missing file falls back to 0644 and gives
  // 0444.
  mode_t mode = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
  return static_cast<int>(mode & ~0222);
}

}  // namespace

bool BuildIndex(const TextString& nameIn, int byLine, const TextString& keyIn) {
  if (nameIn.GetLength() == 0) return true;
  TextString name(nameIn);
  name.MakeLower();
  name.Replace("/", "\\");
  TextString key(keyIn);
  if (name.IsEqual("sys\\veltaribook")) {
    key.Assign(":=");
    byLine = 0;
  }
  Rule rule = ChooseRule(key);

  TextString textName(name);
  textName.Append(".txt");
  TextString indexName(name);
  indexName.Append(".inx");
  std::string textPath = CfgFile(textName);
  std::string indexPath = CfgFile(indexName);
  // A missing text counts as success, so a caller that must report it has to check first, as
  // IndexNames does.
  if (!BlockTextFile::Exists(textPath)) {
    SetReadOnly(indexPath);
    return true;
  }
  // Texts and indexes are read and written below cfg only.
  const char* cfg = gCfgPath.GetBuffer();
  if (!StaysInside(cfg, textPath) || !StaysInside(cfg, indexPath)) {
    AddFailure("文件不在安装目录之内: ", textPath);
    return false;
  }

  TextString table(65536, nullptr, 4096);
  IndexWriter writer(table);
  BlockTextFile text(textPath, BlockTextFile::kRead);
  if (!text.IsOpen()) {
    AddFailure("无法读取文本文件: ", textPath);
    return false;
  }
  TextString line(4096, nullptr, 256);
  TextString entry(256, nullptr, 64);
  int running = 1;
  const char* k = key.GetBuffer();
  while (!text.AtEnd()) {
    // Taken before ReadLine, which moves the position on to the next line.
    int lineStart = text.Tell();
    text.ReadLine(line);
    int nextStart = text.Tell();
    switch (rule) {
      case Rule::Tag: {
        int p = line.Find(k);
        if (p <= 0) break;
        int from = p + 5;
        int close = line.FindChar('>', from);
        entry.Mid(line, from, close < 0 ? -1 : close - from);
        writer.AddKey(entry);
        writer.SetOffset(static_cast<unsigned>(byLine ? nextStart : lineStart));
        break;
      }
      case Rule::Heading: {
        if (line.Find(k) < 0) break;
        entry.Empty();
        int open = line.Find("<key:");
        if (open >= 0) {
          int close = line.FindChar('>', open + 5);
          if (close >= 0) entry.Mid(line, open + 5, close - open - 5);
        }
        // Named headings use up a number too: if the first heading has a name and the second has
        // none, the second becomes "002".
        if (entry.GetLength() == 0) RunningNumber(entry, running);
        else ++running;
        writer.AddKey(entry);
        writer.SetOffset(static_cast<unsigned>(lineStart));
        break;
      }
      case Rule::Separator: {
        int p = line.Find(k);
        if (p <= 0) break;
        // With a two-character key found beyond column 5, its first character stays in the entry:
        // for ":=", "01001:=" gives "01001" but "John 3:=" gives "John 3:".
        int count = (key.GetLength() == 2 && p > 5) ? p + 1 : p;
        entry.Left(line, count);
        writer.AddKey(entry);
        writer.SetOffset(static_cast<unsigned>(byLine ? lineStart : nextStart));
        break;
      }
      case Rule::Numbered: {
        if (!byLine) break;
        entry.Empty();
        RunningNumber(entry, running);
        writer.AddKey(entry);
        writer.SetOffset(static_cast<unsigned>(lineStart));
        break;
      }
    }
  }
  TextString none;
  // The closing entry has an empty key and the position where reading ended.
  writer.AddKey(none);
  writer.SetOffset(static_cast<unsigned>(text.Tell()));
  text.Close();

  // Built with an explicit length because the table holds zero bytes.
  std::string bytes(table.GetBuffer(), static_cast<size_t>(table.GetLength()));
  if (!files::ReplaceWhole(indexPath, bytes, ReadOnlyMode(indexPath))) {
    AddFailure("无法写入索引文件: ", indexPath);
    return false;
  }
  return true;
}
