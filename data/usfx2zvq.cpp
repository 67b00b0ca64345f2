// Build-time converter of the demo data.
//
//   usfx2zvq bible USFX.xml TEXT.txt INDEX.inx [INTROS.txt]
//     turns a USFX Bible (66 books, UTF-8) into the main Bible text of the
//     reader: GBK, CR LF lines, one record per chapter under the key line
//     "BBCCC:=", each verse a line "$" + number + text; a book page record
//     "BB0002j:=" before the first chapter of each book and a start page
//     "0000000:=" linking every book at the end. Bracketed notes
//     (U+3014 ... U+3015) become cross-reference marks "`k" in the verse and
//     footnotes "~k" + text after a small heading at the end of the chapter,
//     heading and footnotes together inside one "'e" ... "'f" span.
//     Characters GBK cannot hold become decimal character references and are
//     listed on standard output. The index is written beside it in the reader's
//     byte format (chapter keys as two bytes + ":", others as text, "=" and a
//     32-bit little-endian offset of the line after the key line; a terminal
//     entry with an empty key and the file size). INTROS.txt (UTF-8) adds
//     records of our own after the start page: the preface and the
//     introductions of the sections, each under its seven-character key line.
//
//   usfx2zvq text IN OUT
//     converts a UTF-8 text file to GBK with CR LF line ends.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const unsigned char kChapterCounts[67] = {
    0,  50, 40, 27, 36, 34, 24, 21, 4,  31, 24, 22, 25, 29, 36, 10, 13, 10,
    42, 150, 31, 12, 8, 66, 52, 5,  48, 12, 14, 3,  9,  1,  4,  7,  3,  3,
    3,  2,  14, 4,  28, 16, 24, 21, 28, 16, 16, 13, 6,  6,  4,  4,  5,  3,
    6,  4,  3,  1,  13, 5,  5,  3,  5,  1,  1,  1,  22};

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Writes a new file beside the old one and renames it into place, so an
// index the setup tool left read-only is replaced too.
bool WriteFile(const std::string& path, const std::string& data) {
  std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Decodes one UTF-8 character at s[i]; returns its length (1 for a bad byte).
size_t Utf8Char(const std::string& s, size_t i, uint32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) n = 1;
  cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return n;
}

// UTF-8 to GBK, character by character; what GBK cannot hold becomes "&#N;"
// and is reported with the place it was found.
class GbkWriter {
 public:
  GbkWriter() : cd_(iconv_open("GBK", "UTF-8")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::perror("iconv_open");
      std::exit(2);
    }
  }
  ~GbkWriter() { iconv_close(cd_); }

  std::string Convert(const std::string& utf8, const std::string& where) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
      uint32_t cp;
      size_t n = Utf8Char(utf8, i, cp);
      if (n == 1 && static_cast<unsigned char>(utf8[i]) < 0x80) {
        out += utf8[i];
      } else {
        char in[4];
        std::memcpy(in, utf8.data() + i, n);
        char buf[8];
        char* ip = in;
        size_t il = n;
        char* op = buf;
        size_t ol = sizeof buf;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
          out += "&#" + std::to_string(cp) + ";";
          ++replaced;
          std::cout << "not in GBK: U+" << std::hex << std::uppercase << cp << std::dec
                    << " at " << where << ", written as &#" << cp << ";\n";
        } else {
          out.append(buf, op - buf);
        }
      }
      i += n;
    }
    return out;
  }

  int replaced = 0;

 private:
  iconv_t cd_;
};

std::string Crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') out += "\r\n";
    else out += text[i];
  }
  return out;
}

std::string Digits(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// Attribute value of name="..." inside a tag text.
std::string Attribute(const std::string& tag, const char* name) {
  std::string key = std::string(name) + "=\"";
  size_t p = tag.find(key);
  if (p == std::string::npos) return {};
  p += key.size();
  size_t e = tag.find('"', p);
  return tag.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

// Index of the reader: entries "key=" + offset, chapter keys stored as the
// code minus 1000 (two bytes, little-endian) and ":".
class IndexTable {
 public:
  void Add(const std::string& key, uint32_t offset) {
    int code = ChapterCode(key);
    if (code) {
      unsigned v = static_cast<unsigned>(code - 1000);
      table_ += static_cast<char>(v & 0xFF);
      table_ += static_cast<char>((v >> 8) & 0xFF);
      table_ += ':';
    } else {
      table_ += key;
    }
    table_ += '=';
    for (int k = 0; k < 4; ++k) table_ += static_cast<char>((offset >> (8 * k)) & 0xFF);
  }
  const std::string& bytes() const { return table_; }

  // Value of a key whose first five characters are a valid chapter code, else 0.
  static int ChapterCode(const std::string& key) {
    int n = std::atoi(key.substr(0, 5).c_str());
    int book = n / 1000, chapter = n % 1000;
    if (book < 1 || book > 66 || chapter < 1 || chapter > kChapterCounts[book]) return 0;
    return n;
  }

 private:
  std::string table_;
};

const char* const kBookIds[66] = {
    "GEN", "EXO", "LEV", "NUM", "DEU", "JOS", "JDG", "RUT", "1SA", "2SA", "1KI",
    "2KI", "1CH", "2CH", "EZR", "NEH", "EST", "JOB", "PSA", "PRO", "ECC", "SNG",
    "ISA", "JER", "LAM", "EZK", "DAN", "HOS", "JOL", "AMO", "OBA", "JON", "MIC",
    "NAM", "HAB", "ZEP", "HAG", "ZEC", "MAL", "MAT", "MRK", "LUK", "JHN", "ACT",
    "ROM", "1CO", "2CO", "GAL", "EPH", "PHP", "COL", "1TH", "2TH", "1TI", "2TI",
    "TIT", "PHM", "HEB", "JAS", "1PE", "2PE", "1JN", "2JN", "3JN", "JUD", "REV"};

int BookNumber(const std::string& id) {
  for (int b = 0; b < 66; ++b)
    if (id == kBookIds[b]) return b + 1;
  return 0;
}

struct Chapter {
  int book = 0, chapter = 0;
  std::string body;                // verse lines, UTF-8
  std::vector<std::string> notes;  // footnote texts, UTF-8
};

const char kOpenNote[] = "\xE3\x80\x94";   // U+3014
const char kCloseNote[] = "\xE3\x80\x95";  // U+3015

// Moves bracketed notes of a verse into the chapter's footnotes.
std::string TakeNotes(const std::string& verse, Chapter& ch) {
  std::string out;
  size_t i = 0;
  while (true) {
    size_t a = verse.find(kOpenNote, i);
    size_t b = a == std::string::npos ? a : verse.find(kCloseNote, a);
    if (b == std::string::npos) {
      out += verse.substr(i);
      return out;
    }
    out += verse.substr(i, a - i);
    ch.notes.push_back(verse.substr(a + 3, b - a - 3));
    out += "`" + std::to_string(ch.notes.size());
    i = b + 3;
  }
}

int ConvertBible(const std::string& xmlPath, const std::string& txtPath, const std::string& inxPath,
                 const std::string& introPath) {
  std::string xml;
  if (!ReadFile(xmlPath, xml)) {
    std::cerr << "cannot read " << xmlPath << "\n";
    return 1;
  }
  GbkWriter gbk;
  std::string text;   // GBK output
  IndexTable index;
  std::string bookName;
  std::string bookNames[67];
  int book = 0, verses = 0, chapters = 0;
  Chapter ch;
  bool inHeading = false;
  int verse = 0;
  std::string verseText;

  auto flushVerse = [&]() {
    if (!verse) return;
    std::string t = verseText;
    size_t s = t.find_first_not_of(" \t\r\n");
    size_t e = t.find_last_not_of(" \t\r\n");
    t = s == std::string::npos ? std::string() : t.substr(s, e - s + 1);
    ch.body += "$" + std::to_string(verse) + TakeNotes(t, ch) + "\n";
    ++verses;
    verse = 0;
    verseText.clear();
  };
  auto flushChapter = [&]() {
    flushVerse();
    if (!ch.chapter) return;
    std::string where = kBookIds[ch.book - 1] + std::string(" ") + std::to_string(ch.chapter);
    std::string key = Digits(ch.book * 1000 + ch.chapter, 5);
    text += key + ":=\r\n";
    index.Add(key, static_cast<uint32_t>(text.size()));
    std::string body = ch.body;
    if (!ch.notes.empty()) {
      // The heading and the footnotes stand in one "'e" ... "'f" span, the
      // span the search corpus drops with its notes, so the corpus keeps
      // the verse text only; the footnotes themselves are set small and plain.
      body += "'e\xE5\xB0\x8F\xE6\xB3\xA8_\n<small style=font-weight:normal>";  // heading of the footnotes
      for (size_t k = 0; k < ch.notes.size(); ++k)
        body += "~" + std::to_string(k + 1) + ch.notes[k] + "_\n";
      body += "</small>'f\n";
    }
    text += Crlf(gbk.Convert(body, where));
    ++chapters;
    ch = Chapter();
  };
  auto bookPage = [&]() {
    // The book page: its name and its number of chapters.
    // Keys longer than five characters keep the ":" of their ":=".
    bookNames[book] = bookName;
    std::string key = Digits(book, 2) + "0002j";
    text += key + ":=\r\n";
    index.Add(key + ":", static_cast<uint32_t>(text.size()));
    std::string page = "'e" + bookName + "'f_\n" + "\xE5\x85\xB1" + std::to_string(kChapterCounts[book]) +
                       (book == 19 ? "\xE7\xAF\x87" : "\xE7\xAB\xA0") + "\n";
    text += Crlf(gbk.Convert(page, kBookIds[book - 1]));
  };

  for (size_t i = 0; i < xml.size();) {
    if (xml[i] != '<') {
      size_t e = xml.find('<', i);
      if (e == std::string::npos) e = xml.size();
      if (inHeading) bookName += xml.substr(i, e - i);
      else if (verse) verseText += xml.substr(i, e - i);
      i = e;
      continue;
    }
    size_t e = xml.find('>', i);
    if (e == std::string::npos) break;
    std::string tag = xml.substr(i + 1, e - i - 1);
    i = e + 1;
    if (tag.compare(0, 5, "book ") == 0) {
      flushChapter();
      book = BookNumber(Attribute(tag, "id"));
      bookName.clear();
      if (!book) std::cerr << "unknown book " << tag << "\n";
    } else if (tag == "h") {
      inHeading = true;
    } else if (tag == "/h") {
      inHeading = false;
    } else if (tag.compare(0, 2, "c ") == 0) {
      flushChapter();
      if (book && Attribute(tag, "id") == "1") bookPage();
      ch.book = book;
      ch.chapter = std::atoi(Attribute(tag, "id").c_str());
    } else if (tag.compare(0, 2, "v ") == 0) {
      flushVerse();
      verse = std::atoi(Attribute(tag, "id").c_str());
    } else if (tag == "ve/") {
      flushVerse();
    } else if (tag == "/book") {
      flushChapter();
    }
  }
  flushChapter();

  // The start page "0000000": every book linked to its first chapter, the
  // Old and the New Testament under their headings.
  {
    std::string page = "'e\xE6\x97\xA7\xE7\xBA\xA6'f_\n";  // "旧约"
    for (int b = 1; b <= 66; ++b) {
      if (b == 40) page += "_\n'e\xE6\x96\xB0\xE7\xBA\xA6'f_\n";  // "新约"
      page += "<a href=" + Digits(b * 1000 + 1, 5) + ">" + bookNames[b] + "</a> ";
      if (b % 10 == 0) page += "_\n";
    }
    page += "\n";
    text += "0000000:=\r\n";
    index.Add("0000000:", static_cast<uint32_t>(text.size()));
    text += Crlf(gbk.Convert(page, "start page"));
  }
  // The preface and the introductions of the sections, written by us: each
  // record begins with its seven-character key and ":=" on a line of its own.
  if (!introPath.empty()) {
    std::string intros;
    if (!ReadFile(introPath, intros)) {
      std::cerr << "cannot read " << introPath << "\n";
      return 1;
    }
    size_t at = 0;
    while (at < intros.size()) {
      size_t end = intros.find('\n', at);
      if (end == std::string::npos) end = intros.size();
      std::string line = intros.substr(at, end - at);
      at = end + 1;
      if (line.size() == 9 && line.compare(7, 2, ":=") == 0) {
        text += line + "\r\n";
        index.Add(line.substr(0, 8), static_cast<uint32_t>(text.size()));
      } else {
        text += Crlf(gbk.Convert(line + "\n", introPath));
      }
    }
  }
  index.Add("", static_cast<uint32_t>(text.size()));

  if (!WriteFile(txtPath, text) || !WriteFile(inxPath, index.bytes())) {
    std::cerr << "cannot write " << txtPath << " or " << inxPath << "\n";
    return 1;
  }
  std::cout << chapters << " chapters, " << verses << " verses, " << gbk.replaced
            << " characters outside GBK written as character references\n";
  return chapters == 1189 ? 0 : 1;
}

int ConvertText(const std::string& in, const std::string& out) {
  std::string utf8;
  if (!ReadFile(in, utf8)) {
    std::cerr << "cannot read " << in << "\n";
    return 1;
  }
  GbkWriter gbk;
  if (!WriteFile(out, Crlf(gbk.Convert(utf8, in)))) return 1;
  return gbk.replaced ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "bible" && (argc == 5 || argc == 6))
    return ConvertBible(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : "");
  if (mode == "text" && argc == 4) return ConvertText(argv[2], argv[3]);
  std::cerr << "usage: usfx2zvq bible USFX TEXT INDEX [INTROS] | usfx2zvq text IN OUT\n";
  return 2;
}
