// Settings of bible.ini: loading, the whole-text lookup, the configuration
// read and the rewriting of single values.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ChineseForms.h"
#include "common/LineBreaks.h"
#include "component/Forzvq.h"
#include "component/HtmlText.h"
#include "component/TextFile.h"
#include "platform/base/window.h"
#include "platform/dom/dom.h"
#include "platform/text/files.h"
#include "platform/text/profile.h"

namespace {

// The width of the page's screen; before any page has handed its window
// over (the engine's start-up), that of the screen the reader reports.
int ScreenWidth(dom::Window* window) {
  dom::ScreenInfo screen;
  if (window && window->Screen(screen) && screen.width > 0) return screen.width;
  return GetSystemMetrics(SM_CXSCREEN);
}

// Leading decimal number of a text, as the C library reads it, whatever the
// process's locale; 0 when there is none.
double ParseDecimal(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  double value = 0.0;
  const char* end = text + std::strlen(text);
  if (*text == '+') ++text;
  std::from_chars(text, end, value);
  return value;
}

int ParseInt(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  const char* end = text + std::strlen(text);
  int value = 0;
  if (*text == '+') ++text;
  std::from_chars(text, end, value);
  return value;
}

// Deletes the one character before every "#" (colour lists carry their
// item's index there).
void DropColorIndexes(TextString& list) {
  int p = list.FindChar('#', 0);
  while (p > 0) {
    list.Delete(p - 1, 1);
    p = list.FindChar('#', p);
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The file as the component holds it: one blank before and one after every
// "=" removed (one pass each).
void DropBlanksAroundEquals(TextString& text) {
  text.Replace(" =", "=");
  text.Replace("= ", "=");
}

// The span of key's value in raw: key must start a line (after blanks), be
// followed by at most one blank and "=". The value runs from behind the "="
// (and one blank) to the line's end; a quoted value runs to its closing quote
// and on to the end of that line. Returns false when no line holds the key.
bool FindValueSpan(const TextString& raw, const char* name, int nameLength, int& begin, int& end) {
  const char* text = raw.GetBuffer();
  int length = raw.GetLength();
  for (int line = 0; line < length;) {
    int p = line;
    while (p < length && IsBlank(text[p])) ++p;
    if (length - p >= nameLength && std::memcmp(text + p, name, nameLength) == 0) {
      int q = p + nameLength;
      if (q < length && text[q] == ' ') ++q;
      if (q < length && text[q] == '=') {
        begin = q + 1;
        if (begin < length && text[begin] == ' ') ++begin;
        int stop = begin;
        if (stop < length && text[stop] == '"') {
          const void* close = std::memchr(text + stop + 1, '"', length - stop - 1);
          stop = close ? static_cast<int>(static_cast<const char*>(close) - text) + 1 : length;
        }
        const void* lf = std::memchr(text + stop, '\n', length - stop);
        end = lf ? static_cast<int>(static_cast<const char*>(lf) - text) : length;
        if (end > begin && text[end - 1] == '\r') --end;
        if (end < begin) end = begin;
        return true;
      }
    }
    const void* lf = std::memchr(text + line, '\n', length - line);
    if (!lf) break;
    line = static_cast<int>(static_cast<const char*>(lf) - text) + 1;
  }
  return false;
}

}  // namespace

void Forzvq::LoadIniText(TextString& text, const TextString& path) {
  // The file's snapshot: read from the disk only when it changed.
  const ProfileReader file(path.GetBuffer());
  text.Empty();
  text.Append(file.Text().data(), static_cast<int>(file.Text().size()));
  DropBlanksAroundEquals(text);
}

int Forzvq::FindIniKey(const TextString& text, const char* key) {
  int first = text.Find(key);
  for (int found = first; found >= 0; found = text.Find(key, found + 1)) {
    int p = found;
    while (p > 0 && IsBlank(text.GetBuffer()[p - 1])) --p;
    if (p == 0 || text.GetBuffer()[p - 1] == '\n') return found;
  }
  return first;
}

void Forzvq::GetIniValue(const char* key, TextString& out) {
  out.Empty();
  int found = FindIniKey(iniText, key);
  if (found < 0) return;
  int begin = found + static_cast<int>(std::strlen(key));
  const char* text = iniText.GetBuffer();
  int length = iniText.GetLength();
  if (begin < length && text[begin] == '"') {
    ++begin;
    const void* close = std::memchr(text + begin, '"', length - begin);
    int end = close ? static_cast<int>(static_cast<const char*>(close) - text) : length;
    out.Append(text + begin, end - begin);
    out.Replace("\r\n", "");
    out.Replace("\n", "");
  } else {
    // A plain value ends at the line's end: CR LF, a lone LF or a lone CR.
    int end = begin;
    while (end < length && text[end] != '\n' && text[end] != '\r') ++end;
    out.Append(text + begin, end - begin);
    out.Replace(" ", "");
  }
}

const char* Forzvq::Message(int index) const {
  const char* item = messages.ItemText(index);
  return item ? item : "";
}

const char* Forzvq::BgColor(int index) const {
  const char* item = settings.bgColors.ItemText(index);
  return item ? item : "";
}

const char* Forzvq::TextColor(int index) const {
  const char* item = settings.textColors.ItemText(index);
  return item ? item : "";
}

bool Forzvq::PickColor(TextString& color) {
  // The dialog starts at the colour's "#RRGGBB" (black when it has none).
  uint32_t initial = 0;
  int hash = color.FindChar('#', 0);
  if (hash >= 0 && color.GetLength() >= hash + 7) {
    unsigned long rgb = std::strtoul(std::string(color.GetBuffer() + hash + 1, 6).c_str(), nullptr, 16);
    initial = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }
  uint32_t chosen = 0;
  if (!ChooseColour(nullptr, initial, &chosen)) return false;
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", chosen & 0xFF, (chosen >> 8) & 0xFF, (chosen >> 16) & 0xFF);
  color.Assign(text);
  return true;
}

void Forzvq::ReadConfig() {
  LoadIniText(iniText, iniPath);
  TextString& value = work[0];

  GetIniValue("TABLETDWIDTH=", value);
  settings.columnWidths.Split(value, ",", 5);
  GetIniValue("CSSBGCOLOR=", value);
  DropColorIndexes(value);
  settings.bgColors.Split(value, ",", 4);
  GetIniValue("CSSCOLOR=", value);
  DropColorIndexes(value);
  settings.textColors.Split(value, ",", 4);

  GetIniValue("LANGUAGE=", value);
  {
    // The character-set name is passed on as it stands.
    int saved = USEGBK;
    USEGBK = 0;
    value.ToBstr(settings.language);
    USEGBK = saved;
  }
  GetIniValue("TXTSYSPTH=", settings.sysTextPath);
  settings.sysTextPath.MakeLower();
  GetIniValue("SEARCH=", settings.searchWords);
  GetIniValue("EXCLUSIVE=", settings.exclusionWords);
  GetIniValue("CNAME=", settings.bookNames);
  GetIniValue("SYSKEY=", settings.sysKeys);
  GetIniValue("EQUATEFILE=", settings.equateFiles);

  GetIniValue("MAXWINDOWWIDTH=", value);
  pictureScale = ParseDecimal(value.GetBuffer());
  maxPopupWidth = static_cast<int>(ScreenWidth(pageWindow) * pictureScale);
  GetIniValue("FIXHIGHT=", value);
  pictureScale = ParseDecimal(value.GetBuffer());
  settings.fixHeight = static_cast<int>(pictureScale);
  GetIniValue("TUPER=", value);
  pictureScale = ParseDecimal(value.GetBuffer());

  // The file is read once for all its values.
  const ProfileReader profile(iniPathChars);
  settings.readModel = profile.GetInt("config", "READMODEL", 0);
  settings.songWidth = profile.GetInt("config", "SONGWIDTH", 0);
  settings.scrollSpeed = profile.GetInt("config", "SCROLLSPEED", 0);
  USEGBK = profile.GetInt("config", "USEGBK", 0);
  settings.noPad = profile.GetInt("config", "ISNOPAD", 0);
  settings.extendNote = profile.GetInt("config", "EXTENDNOTE", 0);
  settings.maxSearch = profile.GetInt("config", "MAXSEARCH", 0);
  settings.openDelay = profile.GetInt("config", "OPENDELAYTIME", 0);
  if (settings.openDelay < 100 || settings.openDelay > 2000) settings.openDelay = 300;
  settings.closeDelay = profile.GetInt("config", "CLOSEDELAYTIME", 0);
  if (settings.closeDelay < 0 || settings.closeDelay > 2000) settings.closeDelay = 200;
  settings.classic = profile.GetInt("config", "CLASSIC", 0);
  settings.substitute = profile.GetInt("config", "SUBSTITUTE", 0);
  settings.outlineLinks = profile.GetInt("config", "LNKOR", 0);
  settings.messageMode = profile.GetInt("config", "MSGMODE", 1);
  GetIniValue("WRITER=", settings.writer);
  settings.noSpirit = profile.GetInt("config", "NOSPIRT", 0);

  slide.backColor = profile.GetInt("PPTMODE", "PPTBGC", 255);
  slide.textColor = profile.GetInt("PPTMODE", "PPTFWC", 0);
  slide.addStep = profile.GetInt("PPTMODE", "PPTADD", 4);
  slide.wheelStep = profile.GetInt("PPTMODE", "PPTSUB", 8);
  slide.minFontSize = profile.GetInt("PPTMODE", "PPTMIN", 48);
  slide.maxFontSize = profile.GetInt("PPTMODE", "PPTMAX", 256);
  slide.lineHeight = profile.GetInt("PPTMODE", "PPTLNHGT", 140);
  slide.fontSize = profile.GetInt("PPTMODE", "PPTFTSIZE", 128);
  slide.left = profile.GetInt("PPTMODE", "PPTLEFT", 0);
  slide.top = profile.GetInt("PPTMODE", "PPTTOP", 0);
  slide.width = profile.GetInt("PPTMODE", "PPTWIDTH", 480);
  slide.height = profile.GetInt("PPTMODE", "PPTHEIGHT", 300);
  slide.mode = profile.GetInt("PPTMODE", "MODE", 1);
  slide.font.SetLength(0);
  profile.GetString("PPTMODE", "PPTFAMILY", "", slide.font.GetBuffer(), slide.font.GetCapacity());
  slide.font.UpdateLength();
}

bool Forzvq::SetConfigValue(TextString& value, TextString key) {
  configWriteFailed = false;
  if (busy) {
    // A write refused while a page is being built is a write not done.
    configWriteFailed = value.GetLength() > 0;
    return false;
  }
  busy = 1;
  struct BusyClear {
    int& flag;
    ~BusyClear() { flag = 0; }
  } clearBusy{busy};

  LoadIniText(iniText, iniPath);
  key.MakeUpper();
  // A key names the entry of one line: one holding a line break would be
  // found across two lines.
  if (std::memchr(key.GetBuffer(), '\n', key.GetLength()) || std::memchr(key.GetBuffer(), '\r', key.GetLength()))
    return false;
  if (key.GetLength() == 0 || FindIniKey(iniText, key.GetBuffer()) < 0) return false;

  const bool isColor = key.IsEqual("CSSBGCOLOR=");
  const bool isWidths = key.IsEqual("TABLETDWIDTH=");
  int colorIndex = 0;
  TextString newItem(16);
  if (isColor && value.GetLength() == 0) {
    // No index given: the whole list is read, as for any other key.
    GetIniValue(key.GetBuffer(), value);
    return true;
  }
  if (isColor) {
    // A colour holding "," would split the list differently.
    if (value.FindChar(',', 0) >= 0) return false;
    colorIndex = ParseInt(value.GetBuffer());
    TextString* item = settings.bgColors.ItemString(colorIndex);
    // An index outside the list names no colour: nothing to read or write.
    if (!item) return false;
    if (value.GetLength() == 1) {
      value.Assign(*item);
      return true;
    }
    if (value.GetLength() == 2) {
      value.Assign(*item);
      PickColor(value);
    } else {
      // "5#RRGGBB" sets item 5 to "#RRGGBB": the index is not part of the colour.
      int hash = value.FindChar('#', 0);
      if (hash > 0) {
        bool digits = true;
        for (int i = 0; i < hash; ++i) digits = digits && value.GetBuffer()[i] >= '0' && value.GetBuffer()[i] <= '9';
        if (digits) value.Delete(0, hash);
      }
    }
    // The list as it will be written; the list in memory changes only once
    // the file holds it.
    newItem.Assign(value);
    value.Empty();
    for (int i = 0; i < settings.bgColors.GetCount(); ++i) {
      value.AppendNumber(i, true);
      value.Append(i == colorIndex ? newItem.GetBuffer() : settings.bgColors.ItemText(i));
      value.Append(",");
    }
    value.SetLength(value.GetLength() - 1);
  } else if (isWidths && value.GetLength() > 0) {
    value.Replace("\"", "");
  } else if (value.GetLength() == 0) {
    GetIniValue(key.GetBuffer(), value);
    return true;
  }

  TextString text(value);
  FileForm(text);
  IniRewrite item{&key, &text};
  const bool written = RewriteIniValues(&item, 1);
  configWriteFailed = !written;

  if (isColor) {
    // A colour that did not reach the file is no new colour: no result.
    if (!written || !item.found) return false;
    settings.bgColors.ItemString(colorIndex)->Assign(newItem);
    value.Assign(newItem);
    return true;
  }
  if (isWidths) {
    if (written && item.found) settings.columnWidths.Split(value, ",", 5);
    return false;
  }
  busy = 0;
  ReadConfig();
  return false;
}

void Forzvq::FileForm(TextString& text) {
  // One trailing backquote dropped, a lone blank is empty, a value with
  // blanks is quoted. Line breaks would start new entries, and a double
  // quote of its own would make readers take the value for a quoted one
  // that runs on into the next lines: both are left out.
  RemoveBytes(text, "\r\n\"");
  int n = text.GetLength();
  if (n > 0 && text.GetBuffer()[n - 1] == '`') text.SetLength(n - 1);
  if (text.IsEqual(" ")) text.Empty();
  if (text.FindChar(' ', 0) >= 0) {
    text.Insert(0, "\"");
    text.Append("\"");
  }
}

bool Forzvq::RewriteIniValues(IniRewrite* items, int count) {
  // Only the values' bytes change; every other byte of the file stays. A
  // file that cannot be read whole is not written, and values the file
  // already holds are not written again. The read, the change and the write
  // hold the file's lock, so that a value another process writes meanwhile
  // is not written over.
  for (int i = 0; i < count; ++i) items[i].found = false;
  std::string raw;
  const std::string native = TextFile::NativePath(iniPath);
  files::Lock lock(native);
  if (!lock.Held() || files::ReadWhole(native, raw) != files::ReadStatus::kOk) return false;
  TextString whole(static_cast<int>(raw.size()) + 256);
  whole.Append(raw.data(), static_cast<int>(raw.size()));
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    const TextString& key = *items[i].key;
    const TextString& text = *items[i].text;
    int begin = 0, end = 0;
    int nameLength = key.GetLength();
    if (nameLength > 0 && key.GetBuffer()[nameLength - 1] == '=') --nameLength;
    if (!FindValueSpan(whole, key.GetBuffer(), nameLength, begin, end)) continue;
    items[i].found = true;
    if (end - begin == text.GetLength() && std::memcmp(whole.GetBuffer() + begin, text.GetBuffer(), end - begin) == 0)
      continue;
    whole.Delete(begin, end - begin);
    whole.Insert(begin, text);
    changed = true;
  }
  if (!changed) return true;
  if (!TextFile::ReplaceWhole(iniPath, whole)) return false;
  // What was written is what the file holds now.
  iniText.Assign(whole);
  DropBlanksAroundEquals(iniText);
  return true;
}

void Forzvq::SaveSearchWords(const TextString& words, const TextString& exclusions) {
  configWriteFailed = false;
  if (busy) {
    configWriteFailed = true;
    return;
  }
  busy = 1;
  LoadIniText(iniText, iniPath);
  TextString searchKey("SEARCH="), exclusionKey("EXCLUSIVE=");
  TextString searchText(words), exclusionText(exclusions);
  FileForm(searchText);
  FileForm(exclusionText);
  IniRewrite items[2];
  int count = 0;
  // A key the file lacks is not added.
  if (FindIniKey(iniText, "SEARCH=") >= 0) items[count++] = IniRewrite{&searchKey, &searchText};
  if (FindIniKey(iniText, "EXCLUSIVE=") >= 0) items[count++] = IniRewrite{&exclusionKey, &exclusionText};
  if (count > 0) configWriteFailed = !RewriteIniValues(items, count);
  busy = 0;
  if (count > 0) ReadConfig();
}

bool Forzvq::GetCfg(const TextString& argument, TextString& result) {
  TextString key(256);
  int equals = argument.FindChar('=', 0);
  if (equals >= 0) {
    key.Left(argument, equals + 1);
    result.Mid(argument, equals + 1, -1);
  } else {
    result.Assign(argument);
  }
  return SetConfigValue(result, key);
}

bool Forzvq::GetCfg(BSTR argument, BSTR* result) {
  // A character GBK lacks goes into the file as its character reference and
  // comes back to the page as itself.
  TextString text(256);
  TextFromPage(argument ? argument : u"", argument ? SysStringLen(argument) : 0, text);
  TextString value(256);
  if (!GetCfg(text, value)) return false;
  if (result) TextToPage(value, *result);
  return true;
}
