// Process-wide state of the reader and its small helpers for "bible.ini".
// Every value read from or written to "bible.ini" is GBK text.
#pragma once
#include <memory>
#include <string>

class ProfileUpdate;
struct PageRecord;
class COfficeTreeCtrl;
class COutputPane;

// Paths: the working directory followed by "/cfg/", and the settings file in it.
extern std::string g_pszCfgDir;
extern std::string g_pszIniPath;
// The shared value buffer: ReadIniString leaves its result here and the
// writers format their values here. It holds a whole value, however long.
extern std::string g_pszValue;
// [0] the table active when "DEFAULTPAGE" was written, [1]..[3] the saved
// records of the tables 1 to 3, [4] the poem table's record (never loaded).
extern int g_nTableSel[5];
extern int g_nActiveTable;
extern COfficeTreeCtrl* g_pSavedTree;
extern int g_bRenavigate;

extern PageRecord* g_pCurTable;
extern int g_bSettingsChanged;
extern unsigned short g_nHob;
extern int g_bPageLoaded;
extern int g_bSlideMode;
extern int g_bMsgMode;
extern int g_bUseGbk;
extern int g_bClassic;
extern int g_bBookDefault;
extern int g_bDefaultPage;
extern COutputPane* g_pOutputPane;

// Builds the two paths from the working directory.
void InitShellPaths(const std::string& workDir);
// Reads [config] "DEFAULTPAGE" into g_nTableSel and g_nActiveTable.
void ReadDefaultPage();
// Splits a "DEFAULTPAGE" value "a,b,c,d"; a text without "," gives all 0.
void ParseDefaultPage(const std::string& text, int sel[4]);

// [section] key of "bible.ini" as an integer; a missing key reads 1.
int ReadIniInt(const char* section, const char* key);
// [section] key as text ("" when missing). The value is also left in
// g_pszValue, but the text returned is the caller's own: a later read does
// not change it.
std::string ReadIniString(const char* section, const char* key);
bool WriteIniString(const char* section, const char* key, const std::string& value);
bool WriteIniInt(const char* section, const char* key, int value);
// One read-change-write of "bible.ini" for several values (its lock is
// waited for once).
std::unique_ptr<ProfileUpdate> BeginIniUpdate();
// [config] "MAXWINDOWWIDTH" times 100, truncated toward zero.
int ReadInfoWindowPercent();
int InfoWindowPercentOf(const std::string& text);

// The main window's restored rectangle from [WINDOWPLACEMENT]; a stored
// value of 1 or less is replaced by its default (0, 0, 700, 400).
struct PlacementRect {
  int left, top, right, bottom;
};
PlacementRect PlacementFromValues(int left, int top, int right, int bottom);
PlacementRect ReadWindowPlacement();
void WriteWindowPlacementValue(const char* key, int value);
// The four values written at once (the file's lock is waited for once).
bool WriteWindowPlacement(const PlacementRect& r);

// The user's Documents folder (a native path), or "" when there is none.
std::string GetDocumentsFolder();
