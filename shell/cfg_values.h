// The settings the pane shows and the text forms of their values in
// "bible.ini": reading them, and merging a list this pane changed into the
// list the file holds now.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The values the pane reads from "bible.ini" when the main frame is built.
struct CfgValues {
  int pptLeft = 0, pptTop = 0, pptWidth = 0, pptHeight = 0;
  uint32_t pptBgc = 0, pptFwc = 0;  // COLORREF 0x00BBGGRR
  int pptAdd = 0, pptSub = 0, pptMin = 0, pptMax = 0, pptLnHgt = 0, pptFtSize = 0;
  int substitute = 0, lnkor = 0, extendNote = 0, readModel = 0;
  uint32_t bgColors[8] = {}, textColors[8] = {};
  int openDelay = 0, closeDelay = 0, scrollSpeed = 0, percent = 0, fixHight = 0, songWidth = 0;
  int widths[6] = {};
  std::string pptFamily, delveSong, writer, equateFile;  // UTF-8
};
// Reads every key of the pane (and sets g_bMsgMode from "MSGMODE").
CfgValues ReadCfgValues();

// The colour list form "0#RRGGBB,1#RRGGBB,...": eight colours as COLORREF.
void ParseColourList(const std::string& text, uint32_t colours[8]);
std::string FormatColourList(const uint32_t colours[8]);
// The column widths, stored last first ("='w5',='w4',...").
void ParseWidthList(const std::string& text, int widths[6]);
std::string FormatWidthList(const std::vector<std::string>& valuesFirstToLast);
// "MAXWINDOWWIDTH" from a percent: 60 gives "0.60".
std::string FormatPercent(int percent);
// The tag of a user text: "\" and the file name without its extension
// ("kjv.txt" gives "\kjv"); its title from the file's first bytes ("" when
// they hold no "=").
std::string PluginTag(const std::string& fileName);
std::string PluginTitle(const std::string& firstBytes);
// The caption of a user text in the pane (GBK): the first line of its title,
// or its file name without ".txt" when that line is blank.
std::string PluginCaption(const std::string& firstBytes, const std::string& fileName);

// The colours of a list text, as ParseColourList reads them; how many of the
// eight the text holds (those after them are 0).
int ParseColourItems(const std::string& text, uint32_t colours[8]);
// The list to write when this pane changed the colours marked in `changed`:
// those from `mine`, the others as the file holds them (`onDisk`, its text
// now), or from `mine` where the file holds none.
using ColourItems = std::array<uint32_t, 8>;
std::string MergeColourList(const std::string& onDisk, const ColourItems& mine, const std::array<bool, 8>& changed);
// The same for the six column widths (first to last, as the grid shows them).
std::string MergeWidthList(const std::string& onDisk, const std::vector<std::string>& mine,
                           const std::array<bool, 6>& changed);
// The parallel texts' list the file holds (`onDisk`) with the texts this
// pane switched on added at its end and those it switched off taken out;
// each item "usr\" and a name, "," between them.
std::string MergeEquateList(const std::string& onDisk, const std::vector<std::string>& switchedOn,
                            const std::vector<std::string>& switchedOff);
