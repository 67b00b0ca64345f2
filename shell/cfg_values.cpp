/*
 * Converts the settings between their text in the ini file and the values of CfgValues.
 * ReadCfgValues fills the whole struct through the parsers and also sets the shared g_bMsgMode.
 * For writing, the merge functions take the list the file holds now, lay the pane's own changes
 * over it and return the new text, so that entries the pane did not touch keep the file's values.
 * The list parsers do not fail on short or odd text: entries they do not find become 0. String
 * settings are converted from GBK to UTF-8 on reading, while the lists are parsed from the raw
 * text.
 */
#include "cfg_values.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text/gbk.h"
#include "shell_state.h"

namespace {

std::string Utf8Of(const std::string& gbk) { return GbkToUtf8(gbk); }
int Int(const char* key) { return ReadIniInt("config", key); }
int Ppt(const char* key) { return ReadIniInt("PPTMODE", key); }
std::string Str(const char* section, const char* key) { return Utf8Of(ReadIniString(section, key)); }

}  // namespace

int ParseColourItems(const std::string& text, uint32_t colours[8]) {
  size_t at = 0;
  int found = 0;
  for (int i = 0; i < 8; ++i) {
    colours[i] = 0;
    // Items count by position: the index before "#" is not read, so the first "#" fills colours[0]
    // whatever number precedes it.
    size_t hash = text.find('#', at);
    if (hash == std::string::npos) {
      // With the position at the end, the remaining rounds find no "#" and only store 0.
      at = text.size();
      continue;
    }
    unsigned long rgb = 0;
    size_t p = hash + 1;
    int digits = 0;
    // Eight hex digits fill 32 bits, so the cap keeps a longer run from overflowing; only the low
    // 24 bits are used.
    while (p < text.size() && isxdigit(static_cast<unsigned char>(text[p])) && digits < 8) {
      char c = text[p];
      rgb = rgb * 16 + (isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10));
      ++p;
      ++digits;
    }
    // Red and blue change places, as the text is RRGGBB and a COLORREF holds red lowest:
    // "0#FF8000" gives 0x000080FF.
    colours[i] = static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    at = p;
    ++found;
  }
  return found;
}

void ParseColourList(const std::string& text, uint32_t colours[8]) { ParseColourItems(text, colours); }

std::string FormatColourList(const uint32_t colours[8]) {
  std::string text;
  for (int i = 0; i < 8; ++i) {
    char item[16];
    uint32_t c = colours[i];
    // The reverse of the swap in ParseColourItems: the low byte, red, is printed first, so
    // 0x000080FF as item 0 gives "0#FF8000,".
    snprintf(item, sizeof item, "%1d#%02X%02X%02X,", i, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    text += item;
  }
  text.pop_back();
  return text;
}

namespace {

// The numbers of a width list in the order the text holds them (last first).
std::vector<int> WidthNumbers(const std::string& text) {
  std::vector<int> numbers;
  if (text.find('\'') != std::string::npos) {
    // "='w5',='w4',...": the number after each opening quote.
    size_t at = text.empty() ? 0 : 1;
    // Six is the number of columns; ParseWidthList relies on this cap, since it writes to index 5
    // - i.
    while (numbers.size() < 6) {
      size_t quote = text.find('\'', at);
      if (quote == std::string::npos) break;
      numbers.push_back(atoi(text.c_str() + quote + 1));
      size_t close = text.find('\'', quote + 1);
      if (close == std::string::npos) break;
      at = close + 1;
    }
  } else {
    // A plain list of numbers separated by ",", in the same order.
    size_t at = 0;
    while (numbers.size() < 6 && at < text.size()) {
      numbers.push_back(atoi(text.c_str() + at));
      size_t comma = text.find(',', at);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  return numbers;
}

}  // namespace

void ParseWidthList(const std::string& text, int widths[6]) {
  for (int i = 0; i < 6; ++i) widths[i] = 0;
  std::vector<int> numbers = WidthNumbers(text);
  // A short list fills the last columns and leaves the first at 0: "='60',='50'" gives widths[5] =
  // 60 and widths[4] = 50.
  for (size_t i = 0; i < numbers.size(); ++i) widths[5 - i] = numbers[i];
}

std::string FormatWidthList(const std::vector<std::string>& values) {
  std::string text;
  // The test lowers i before the body uses it, so the unsigned index stops at 0 without wrapping:
  // {"10","20"} gives "='20',='10'".
  for (size_t i = values.size(); i-- > 0;) text += "='" + values[i] + "',";
  if (!text.empty()) text.pop_back();
  return text;
}

std::string FormatPercent(int percent) {
  char text[32];
  // The remainder is padded to two digits: 5 gives "0.05" and 125 gives "1.25".
  snprintf(text, sizeof text, "%d.%02d", percent / 100, percent % 100);
  return text;
}

std::string PluginTag(const std::string& fileName) {
  // The name without its ".txt" (a name with further dots keeps them, so
  // that the tag names the file again).
  std::string name = fileName;
  if (name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".txt") == 0)
    name.erase(name.size() - 4);
  return "\\" + name;
}

std::string PluginTitle(const std::string& bytes) {
  size_t eq = bytes.find('=');
  if (eq == std::string::npos) return std::string();
  size_t end = bytes.find('\r', eq + 1);
  // Without a carriage return the title runs to the end of the bytes, line feeds included;
  // PluginCaption cuts it at the first of them.
  return bytes.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
}

std::string PluginCaption(const std::string& bytes, const std::string& fileName) {
  // The title's first line, without blanks around it.
  std::string title = PluginTitle(bytes);
  title = title.substr(0, title.find('\n'));
  size_t first = title.find_first_not_of(" \t");
  // A line of blanks only becomes empty here and so falls through to the file name below.
  title = first == std::string::npos ? std::string()
                                     : title.substr(first, title.find_last_not_of(" \t") - first + 1);
  if (!title.empty()) return title;
  // A text without a title line (an imported one begins with its first
  // chapter's key) is named by its file.
  std::string name = fileName;
  if (name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".txt") == 0)
    name.erase(name.size() - 4);
  return name;
}

CfgValues ReadCfgValues() {
  CfgValues v;
  ParseColourList(ReadIniString("config", "CSSBGCOLOR"), v.bgColors);
  ParseColourList(ReadIniString("config", "CSSCOLOR"), v.textColors);
  ParseWidthList(ReadIniString("config", "TABLETDWIDTH"), v.widths);
  v.delveSong = Str("config", "DELVESONG");
  v.scrollSpeed = Int("SCROLLSPEED");
  v.openDelay = Int("OPENDELAYTIME");
  v.closeDelay = Int("CLOSEDELAYTIME");
  v.percent = ReadInfoWindowPercent();
  v.fixHight = Int("FIXHIGHT");
  v.songWidth = Int("SONGWIDTH");
  v.substitute = Int("SUBSTITUTE");
  v.extendNote = Int("EXTENDNOTE");
  v.readModel = Int("READMODEL");
  v.lnkor = Int("LNKOR");
  v.writer = Str("config", "WRITER");
  v.equateFile = Str("config", "EQUATEFILE");
  // This one goes to the shared switch instead of the struct, so calling this function again
  // overwrites its current state.
  g_bMsgMode = Int("MSGMODE");
  v.pptFamily = Str("PPTMODE", "PPTFAMILY");
  v.pptBgc = static_cast<uint32_t>(Ppt("PPTBGC"));
  v.pptFwc = static_cast<uint32_t>(Ppt("PPTFWC"));
  v.pptAdd = Ppt("PPTADD");
  v.pptSub = Ppt("PPTSUB");
  v.pptMin = Ppt("PPTMIN");
  v.pptMax = Ppt("PPTMAX");
  v.pptLnHgt = Ppt("PPTLNHGT");
  v.pptFtSize = Ppt("PPTFTSIZE");
  v.pptLeft = Ppt("PPTLEFT");
  v.pptTop = Ppt("PPTTOP");
  v.pptWidth = Ppt("PPTWIDTH");
  v.pptHeight = Ppt("PPTHEIGHT");
  return v;
}

std::string MergeColourList(const std::string& onDisk, const ColourItems& mine, const std::array<bool, 8>& changed) {
  uint32_t merged[8];
  const int held = ParseColourItems(onDisk, merged);
  // The items found fill merged from index 0 without gaps, so held separates the file's colours
  // from the missing ones. With three in the file and only colour 1 changed, 0 and 2 come from the
  // file, 1 and 3 to 7 from mine.
  for (int i = 0; i < 8; ++i)
    if (changed[i] || i >= held) merged[i] = mine[i];
  return FormatColourList(merged);
}

std::string MergeWidthList(const std::string& onDisk, const std::vector<std::string>& mine,
                           const std::array<bool, 6>& changed) {
  // The file holds the widths last first.
  std::vector<int> numbers = WidthNumbers(onDisk);
  std::vector<std::string> merged(mine);
  for (size_t i = 0; i < merged.size() && i < 6; ++i) {
    // Column i stands at 5 - i in the file's order. If the file holds only two numbers, columns 0
    // to 3 keep the values of mine even when they are unchanged.
    size_t stored = 5 - i;
    if (!changed[i] && stored < numbers.size()) merged[i] = std::to_string(numbers[stored]);
  }
  return FormatWidthList(merged);
}

std::string MergeEquateList(const std::string& onDisk, const std::vector<std::string>& switchedOn,
                            const std::vector<std::string>& switchedOff) {
  auto same = [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; };
  auto listed = [&same](const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& other : list)
      if (same(other, item)) return true;
    return false;
  };
  std::vector<std::string> items;
  // An empty text takes one round with an empty item, which is dropped; the last item ends the
  // loop because its comma is set to the text's size.
  for (size_t at = 0; at <= onDisk.size();) {
    size_t comma = onDisk.find(',', at);
    if (comma == std::string::npos) comma = onDisk.size();
    std::string item = onDisk.substr(at, comma - at);
    // Every reader skips empty items: they are not kept.
    if (!item.empty() && !listed(switchedOff, item) && !listed(items, item)) items.push_back(item);
    at = comma + 1;
  }
  // Added after the removal, so a text in both lists ends up switched on. "usr\a,usr\b" with
  // "USR\A" off and "usr\c" on gives "usr\b,usr\c".
  for (const std::string& item : switchedOn)
    if (!listed(items, item)) items.push_back(item);
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}
