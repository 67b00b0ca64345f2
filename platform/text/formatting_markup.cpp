// Formatting-only markup: libxml2 reads the text, and it is written anew
// from the tree, with an allow-list of elements and attributes.
//
// What the parser would change or drop although it is part of the text
// (character references, line ends and control bytes, bytes that form no
// GBK character) is kept aside before the parse: each such piece stands in
// the text the parser reads as a mark (U+F8FF, its number, ";") and goes
// back as it was written where the text is written out. In an attribute
// value the piece is read for what it means, so that the value checked is
// the value the browser reads.
#include "platform/text/formatting_markup.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text/gbk.h"

namespace {

// The mark of a kept piece, in UTF-8 (a character of the private use area).
const char kMark[] = "\xEF\xA3\xBF";
constexpr size_t kMarkLength = 3;
constexpr char32_t kMarkChar = 0xF8FF;

// Elements written with their tags.
const char* const kFormatting[] = {
    "a",      "abbr",  "acronym", "address", "b",     "bdo",   "big",    "blockquote", "br",    "caption",
    "center", "cite",  "code",    "col",     "colgroup", "dd", "del",    "dfn",        "dir",   "div",
    "dl",     "dt",    "em",      "font",    "h1",    "h2",    "h3",     "h4",         "h5",    "h6",
    "hr",     "i",     "img",     "ins",     "kbd",   "li",    "mark",   "menu",       "nobr",  "ol",
    "p",      "pre",   "q",       "s",       "samp",  "small", "span",   "strike",     "strong", "sub",
    "sup",    "table", "tbody",   "td",      "tfoot", "th",    "thead",  "tr",         "tt",    "u",
    "ul",     "var",   "wbr",
};
// Elements without content or end tag.
const char* const kEmpty[] = {"br", "col", "hr", "img", "wbr"};
// Elements that go with their content: what they hold runs, loads, or is
// no text of the note. Any other element leaves its content behind.
const char* const kDroppedWhole[] = {
    "applet", "audio",   "base",   "bgsound",  "canvas", "comment", "embed",    "frame", "frameset",
    "head",   "iframe",  "link",   "math",     "meta",   "noembed", "noframes", "noscript", "object",
    "param",  "plaintext", "script", "select", "style",  "svg",     "template", "textarea", "title",
    "video",  "xml",     "xmp",
};
// Attributes any written element keeps.
const char* const kAttributes[] = {
    "align", "alt",   "bgcolor", "border", "cellpadding", "cellspacing", "class", "clear", "color", "colspan",
    "dir",   "face",  "height",  "lang",   "noshade",     "nowrap",      "rowspan", "size", "span", "start",
    "title", "type",  "valign",  "width",
};
// Address schemes a link or picture may use; an address without a scheme
// is relative to the page.
const char* const kSchemes[] = {"http", "https", "ftp", "mailto", "res"};
// What a style attribute must not hold (in lower case, without blanks).
const char* const kStyleBans[] = {"expression", "javascript", "vbscript", "url(", "behavior", "binding",
                                  "@import",    "\\",         "/*",       "&",    "<"};

template <size_t N>
bool In(const char* const (&list)[N], const char* name) {
  for (const char* item : list)
    if (std::strcmp(item, name) == 0) return true;
  return false;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next character of UTF-8 text at `at` (libxml2 gives valid UTF-8).
char32_t NextChar(const std::string& text, size_t& at) {
  int length = static_cast<int>(text.size() - at);
  int c = xmlGetUTF8Char(reinterpret_cast<const unsigned char*>(text.data() + at), &length);
  if (c < 0 || length <= 0) {
    ++at;
    return 0xFFFD;
  }
  at += static_cast<size_t>(length);
  return static_cast<char32_t>(c);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of a character or entity reference at `at` ("&#65;", "&#x41;",
// "&amp;"), 0 when none stands there.
size_t ReferenceAt(const std::string& text, size_t at) {
  size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const size_t digits = i;
    while (i < text.size() && i - digits < 10 && (hex ? IsHex(text[i]) : IsDigit(text[i]))) ++i;
    if (i == digits) return 0;
  } else {
    const size_t name = i;
    while (i < text.size() && i - name < 32 && (IsAlpha(text[i]) || IsDigit(text[i]))) ++i;
    if (i == name || !IsAlpha(text[name])) return 0;
  }
  return i < text.size() && text[i] == ';' ? i + 1 - at : 0;
}

class Writer {
 public:
  // The text as the parser reads it: UTF-8, with the pieces it must not
  // change kept aside.
  std::string Prepare(const std::string& gbk) {
    std::string utf8;
    utf8.reserve(gbk.size() + 16);
    for (size_t i = 0; i < gbk.size();) {
      const unsigned char c = static_cast<unsigned char>(gbk[i]);
      size_t length = 1;
      if (c == 0) {
        ++i;
        continue;
      }
      if (c == '&') length = ReferenceAt(gbk, i);
      if (c == '&' && length == 0) {
        utf8 += '&';
        ++i;
        continue;
      }
      if (c < 0x80 && c != '&' && (c >= 0x20 || c == '\t' || c == '\n')) {
        utf8 += static_cast<char>(c);
        ++i;
        continue;
      }
      if (c >= 0x81 && c <= 0xFE && i + 1 < gbk.size()) {
        const unsigned char second = static_cast<unsigned char>(gbk[i + 1]);
        if (second >= 0x40 && second <= 0xFE && second != 0x7F) length = 2;
      }
      if (c >= 0x80) {
        const std::u16string one = GbkToUtf16(gbk.data() + i, length);
        if (one.size() == 1 && one[0] != u'?' && one[0] != kMarkChar) {
          AppendUtf8(utf8, one[0]);
          i += length;
          continue;
        }
      }
      // A reference, a control byte, or bytes GBK cannot read.
      utf8 += kMark;
      utf8 += std::to_string(kept_.size());
      utf8 += ';';
      kept_.push_back(gbk.substr(i, length));
      i += length;
    }
    return utf8;
  }

  void Write(xmlNode* node) {
    for (; node; node = node->next) {
      switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          Text(reinterpret_cast<const char*>(node->content));
          break;
        case XML_ELEMENT_NODE:
          Element(node);
          break;
        default:  // comments, processing instructions
          break;
      }
    }
  }

  // The result in GBK: the kept pieces go back as they were.
  std::string Result() const {
    std::string gbk;
    std::u16string run;
    auto flush = [&] {
      if (run.empty()) return;
      gbk += Utf16ToGbkWithReferences(run.data(), run.size());
      run.clear();
    };
    for (size_t at = 0; at < out_.size();) {
      size_t kept = 0;
      if (KeptAt(out_, at, &kept)) {
        flush();
        gbk += kept_[kept];
        continue;
      }
      const char32_t c = NextChar(out_, at);
      if (c == 0x20AC) {
        // One byte 0x80 in code page 936, which the text functions would
        // take for the first of two.
        run += u"&#8364;";
      } else if (c >= 0x10000) {
        run += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        run += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        run += static_cast<char16_t>(c);
      }
    }
    flush();
    return gbk;
  }

 private:
  // A mark of a kept piece at `at`: its number, and `at` moved past it.
  bool KeptAt(const std::string& text, size_t& at, size_t* kept) const {
    if (text.compare(at, kMarkLength, kMark) != 0) return false;
    size_t i = at + kMarkLength, number = 0;
    const size_t digits = i;
    while (i < text.size() && IsDigit(text[i]) && i - digits < 9) number = number * 10 + (text[i++] - '0');
    if (i == digits || i >= text.size() || text[i] != ';' || number >= kept_.size()) return false;
    *kept = number;
    at = i + 1;
    return true;
  }

  void Text(const char* content) {
    if (!content) return;
    const std::string text(content);
    for (size_t at = 0; at < text.size();) {
      const size_t from = at;
      size_t kept = 0;
      if (KeptAt(text, at, &kept)) {
        out_.append(text, from, at - from);
        continue;
      }
      const char c = text[at];
      const char* escaped = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
      if (escaped) {
        out_ += escaped;
        ++at;
        continue;
      }
      if (text.compare(at, kMarkLength, kMark) == 0) {
        out_ += "&#63743;";
        at += kMarkLength;
        continue;
      }
      NextChar(text, at);
      out_.append(text, from, at - from);
    }
  }

  // What a kept piece means in an attribute value.
  void AppendMeaning(std::string& value, const std::string& piece, bool* unknown) const {
    if (piece.size() > 1 && piece[0] == '&' && piece[1] == '#') {
      const bool hex = piece[2] == 'x' || piece[2] == 'X';
      const unsigned long code = std::strtoul(piece.c_str() + (hex ? 3 : 2), nullptr, hex ? 16 : 10);
      const bool valid = code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
      AppendUtf8(value, valid ? static_cast<char32_t>(code) : 0xFFFD);
    } else if (piece.size() > 1 && piece[0] == '&') {
      const std::string name = piece.substr(1, piece.size() - 2);
      const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
      if (entity) AppendUtf8(value, entity->value);
      else value += piece;
      // A name the parser does not know the browser may: such a value is
      // no address or style of ours.
      if (!entity) *unknown = true;
    } else if (piece.size() == 1 && static_cast<unsigned char>(piece[0]) < 0x80) {
      value += piece;
    } else {
      AppendUtf8(value, 0xFFFD);
    }
  }

  // An attribute value as the browser reads it.
  std::string Meaning(const char* content, bool* unknown) const {
    std::string value;
    if (!content) return value;
    const std::string text(content);
    for (size_t at = 0; at < text.size();) {
      size_t kept = 0;
      if (KeptAt(text, at, &kept)) {
        AppendMeaning(value, kept_[kept], unknown);
        continue;
      }
      const size_t from = at;
      NextChar(text, at);
      value.append(text, from, at - from);
    }
    return value;
  }

  static std::string Squeezed(const std::string& value) {
    std::string s;
    for (char c : value) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u <= 0x20 || u == 0x7F) continue;
      s += static_cast<char>(u >= 'A' && u <= 'Z' ? u + 32 : u);
    }
    return s;
  }

  static bool SafeAddress(const std::string& value) {
    const std::string s = Squeezed(value);
    const size_t end = s.find_first_of(":/?#");
    if (end == std::string::npos || s[end] != ':') return true;
    return In(kSchemes, s.substr(0, end).c_str());
  }

  static bool SafeStyle(const std::string& value) {
    const std::string s = Squeezed(value);
    for (const char* ban : kStyleBans)
      if (s.find(ban) != std::string::npos) return false;
    return true;
  }

  void Attribute(const char* name, const std::string& value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    for (size_t at = 0; at < value.size();) {
      const size_t from = at;
      const char32_t c = NextChar(value, at);
      if (c == '&') out_ += "&amp;";
      else if (c == '"') out_ += "&quot;";
      else if (c == '<') out_ += "&lt;";
      else if (c == '>') out_ += "&gt;";
      else if (c < 0x20 || c == 0x7F || c == kMarkChar) out_ += "&#" + std::to_string(c) + ";";
      else out_.append(value, from, at - from);
    }
    out_ += '"';
  }

  void Element(xmlNode* node) {
    const char* name = reinterpret_cast<const char*>(node->name);
    if (!name || In(kDroppedWhole, name)) return;
    if (!In(kFormatting, name)) {
      Write(node->children);
      return;
    }
    out_ += '<';
    out_ += name;
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
      const char* key = reinterpret_cast<const char*>(attribute->name);
      const bool address = (std::strcmp(key, "href") == 0 && std::strcmp(name, "a") == 0) ||
                           (std::strcmp(key, "src") == 0 && std::strcmp(name, "img") == 0);
      const bool style = std::strcmp(key, "style") == 0;
      if (!address && !style && !In(kAttributes, key)) continue;
      xmlChar* raw = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
      bool unknown = false;
      const std::string value = Meaning(reinterpret_cast<const char*>(raw), &unknown);
      xmlFree(raw);
      if ((address || style) && unknown) continue;
      if ((address && !SafeAddress(value)) || (style && !SafeStyle(value))) continue;
      Attribute(key, value);
    }
    out_ += '>';
    if (In(kEmpty, name)) return;
    Write(node->children);
    out_ += "</";
    out_ += name;
    out_ += '>';
  }

  std::vector<std::string> kept_;
  std::string out_;
};

// Text with no markup at all: what a text the parser cannot read becomes.
std::string AsText(const std::string& gbk) {
  std::string out;
  for (char c : gbk) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

}  // namespace

std::string FormattingOnly(const std::string& gbk) {
  if (gbk.empty()) return gbk;
  Writer writer;
  // Inside a body the parser opens no paragraph around leading text.
  const std::string text = "<html><body>" + writer.Prepare(gbk);
  const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD |
                      HTML_PARSE_NOIMPLIED | HTML_PARSE_IGNORE_ENC;
  htmlDocPtr doc = htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", options);
  if (!doc) return AsText(gbk);
  writer.Write(doc->children);
  xmlFreeDoc(doc);
  return writer.Result();
}
