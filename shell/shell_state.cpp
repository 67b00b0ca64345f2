/*
 * Holds the reader's shared state and wraps access to its settings file. InitShellPaths has to run
 * first, because the read and write helpers take the file from g_pszIniPath. A read passes its
 * value through g_pszValue and hands back a copy, and an integer write becomes a string write.
 * WriteWindowPlacement saves its four values as one update instead.
 */
#include "shell_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "page_tables.h"
#include "platform/text/paths.h"
#include "profile_access.h"

std::string g_pszCfgDir;
std::string g_pszIniPath;
std::string g_pszValue;
int g_nTableSel[5] = {0, 0, 0, 0, 0};
int g_nActiveTable = 0;
COfficeTreeCtrl* g_pSavedTree = nullptr;
int g_bRenavigate = 0;

PageRecord* g_pCurTable = BibleTable;
int g_bSettingsChanged = 0;
unsigned short g_nHob = 0;
int g_bPageLoaded = 0;
int g_bSlideMode = 0;
int g_bMsgMode = 0;
int g_bUseGbk = 0;
int g_bClassic = 0;
int g_bBookDefault = 0;
int g_bDefaultPage = 0;
COutputPane* g_pOutputPane = nullptr;

// A missing final slash is added: "/opt/app" gives "/opt/app/cfg/", and an empty directory gives
// "/cfg/".
void InitShellPaths(const std::string& workDir) {
  g_pszCfgDir = workDir;
  if (g_pszCfgDir.empty() || g_pszCfgDir.back() != '/') g_pszCfgDir += '/';
  g_pszCfgDir += "cfg/";
  g_pszIniPath = g_pszCfgDir + "bible.ini";
  g_pszValue.clear();
  g_bRenavigate = 0;
}

void ParseDefaultPage(const std::string& text, int sel[4]) {
  for (int i = 0; i < 4; ++i) sel[i] = 0;
  if (text.find(',') == std::string::npos) return;
  const char* p = text.c_str();
  // atoi stops at the comma, then p moves past it to the next field. "2,5,7" gives 2, 5, 7 and 0:
  // p is null before the fourth turn, so the zero set above stays.
  for (int i = 0; i < 4 && p; ++i) {
    sel[i] = atoi(p);
    p = strchr(p, ',');
    if (p) ++p;
  }
}

void ReadDefaultPage() {
  int sel[4];
  ParseDefaultPage(ReadIniString("config", "DEFAULTPAGE"), sel);
  for (int i = 0; i < 4; ++i) g_nTableSel[i] = sel[i];
  g_nActiveTable = sel[0];
}

int ReadIniInt(const char* section, const char* key) {
  return ProfileReadInt(section, key, 1, g_pszIniPath);
}

std::string ReadIniString(const char* section, const char* key) {
  g_pszValue = ProfileReadString(section, key, "", g_pszIniPath);
  return g_pszValue;
}

std::unique_ptr<ProfileUpdate> BeginIniUpdate() { return BeginProfileUpdate(g_pszIniPath); }

bool WriteIniString(const char* section, const char* key, const std::string& value) {
  // A caller may pass g_pszValue itself; the text is then already in place.
  if (&value != &g_pszValue) g_pszValue = value;
  return ProfileWriteString(section, key, g_pszValue, g_pszIniPath);
}

bool WriteIniInt(const char* section, const char* key, int value) {
  return WriteIniString(section, key, std::to_string(value));
}

int InfoWindowPercentOf(const std::string& text) {
  // "0.756" gives 75. Text that does not start with a number gives 0, as atof does.
  double percent = atof(text.c_str()) * 100.0;
  return static_cast<int>(percent);
}

int ReadInfoWindowPercent() {
  return InfoWindowPercentOf(ReadIniString("config", "MAXWINDOWWIDTH"));
}

// ReadIniInt returns 1 for a missing key, so an absent value takes the default here too. Left 1,
// top 50, right 1, bottom 600 become 0, 50, 700, 600.
PlacementRect PlacementFromValues(int left, int top, int right, int bottom) {
  PlacementRect r;
  r.left = left <= 1 ? 0 : left;
  r.top = top <= 1 ? 0 : top;
  r.bottom = bottom <= 1 ? 400 : bottom;
  r.right = right <= 1 ? 700 : right;
  return r;
}

PlacementRect ReadWindowPlacement() {
  int left = ReadIniInt("WINDOWPLACEMENT", "LEFT");
  int top = ReadIniInt("WINDOWPLACEMENT", "TOP");
  int bottom = ReadIniInt("WINDOWPLACEMENT", "BOTTOM");
  int right = ReadIniInt("WINDOWPLACEMENT", "RIGHT");
  return PlacementFromValues(left, top, right, bottom);
}

void WriteWindowPlacementValue(const char* key, int value) {
  WriteIniInt("WINDOWPLACEMENT", key, value);
}

bool WriteWindowPlacement(const PlacementRect& r) {
  std::unique_ptr<ProfileUpdate> update = BeginIniUpdate();
  const std::pair<const char*, int> values[] = {
      {"LEFT", r.left}, {"TOP", r.top}, {"BOTTOM", r.bottom}, {"RIGHT", r.right}};
  bool ok = update->Ready();
  // After the first failure the remaining Set calls and the Commit are skipped.
  for (const auto& [key, value] : values) ok = ok && update->Set("WINDOWPLACEMENT", key, std::to_string(value).c_str());
  return ok && update->Commit();
}

std::string GetDocumentsFolder() { return DocumentsFolder(); }
