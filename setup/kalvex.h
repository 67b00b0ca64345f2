// Kalvex, the setup and maintenance tool: its global state and operations.
//
// Texts are GBK TextStrings. gCfgPath is the native path of the `cfg`
// folder with a trailing '/'; names of files under it are GBK, relative,
// with "\" or "/" between folder and file ("sys\outline"), and CfgFile
// turns them into native paths.
#pragma once
#include <string>
#include <vector>

#include "common/StringList.h"
#include "common/TextString.h"
#include "platform/text/gbk.h"

class BlockTextFile;

// ---- global state -------------------------------------------------------
extern TextString gCaption;      // caption of the closing box
extern TextString gCfgPath;      // native path of cfg, with a trailing '/'
extern TextString gStartFolder;  // working folder at start
extern TextString gMessage;      // text of the closing box
extern int gShowMessages;        // boxes are shown when non-zero
extern StringList gMarkupTokens;  // tokens StripMarkup removes
// Steps that failed in this run (GBK texts); a run with failures ends with
// them instead of its usual closing text.
extern std::vector<std::string> gFailures;

void InitGlobals();     // splits the markup tokens; once per process
void ResetRunState();   // clears the per-run state (tests run several jobs)
void AddFailure(const TextString& what);
void AddFailure(const char* what, const std::string& detail);

// ---- texts and paths ----------------------------------------------------
// The native path of a file named relative to cfg; existing folders and
// files are matched without regard to case, missing parts keep their case.
std::string CfgFile(const TextString& relative);
std::string CfgFile(const char* relative);
// A name that stays under cfg: no "..", no root or drive prefix; with
// `allowFolders` clear also no "\" or "/".
bool IsPlainName(const TextString& name, bool allowFolders);

// ---- messages -----------------------------------------------------------
enum class BoxButtons { Ok, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Yes, No, Cancel };
// A box with GBK text and caption; `safe` is the answer when none can be had.
BoxAnswer MessageBoxGbk(const TextString& text, const TextString& caption, BoxButtons buttons,
                        BoxAnswer safe);

// ---- command line and dispatch ------------------------------------------
// The locale index: 0 simplified Chinese, 1 traditional Chinese, 2 English.
int ChooseLocale();
const char* LocaleText(int row, int locale);  // rows: 0 product, 1 quick start, 2 notice
extern const char* const kUsageText;
// Runs one job for the given arguments (without the program name) and
// returns the closing text.
TextString RunCommandLine(const std::vector<std::string>& args);
// The whole program: runs the job, shows the closing box; the exit status.
int KalvexMain(const std::vector<std::string>& args);

// ---- registry and registration ------------------------------------------
struct RegResult {
  bool ok = false;
  std::string value;
};
enum class RegRoot { CurrentUser, ClassesRoot };
bool RegSetDefaultValue(RegRoot root, const std::string& subkey, const std::string& text);
bool RegDeleteTree(RegRoot root, const std::string& subkey);
RegResult RegQueryDefaultValue(RegRoot root, const std::string& subkey);
RegResult RegQueryNamedValue(RegRoot root, const std::string& subkey, const std::string& name);
void RegisterComponent();
void UnregisterComponent();
extern const char* const kInstallKey;   // "Software\zendorix"
extern const char* const kComponentFile;  // the component library in cfg

// ---- indexes ------------------------------------------------------------
class IndexWriter {
 public:
  explicit IndexWriter(TextString& table) : table(table) {}
  void AddKey(const TextString& key);
  void SetOffset(unsigned offset);
  int GetCount() const { return entryCount; }

 private:
  TextString& table;
  int cursor = 0;
  int offsetSlot = 0;
  int entryLength = 0;
  int entryCount = 0;
};
// Builds cfg/name.inx from cfg/name.txt; false when the index could not be
// written (a missing text is no failure: the old index stays).
bool BuildIndex(const TextString& name, int byLine, const TextString& key);

// ---- data rebuild, corpus, errata, settings text -------------------------
struct SystemText {
  const char* name;
  const char* key;
  int byLine;
};
extern const SystemText kSystemTexts[10];
void RebuildData();
bool BuildCorpus();  // true when the corpus was written
int CountDigits(const TextString& text, int from, int to);
void StripMarkup(TextString& block, BlockTextFile& writer);
// Applies correct.txt; the names ("sys\x") of the texts it changed go to
// `changed`. With `force` clear an errata file that was applied before is
// not applied again. False when there is no errata file to apply (or it
// cannot be read).
bool ApplyCorrections(std::vector<std::string>* changed = nullptr);
// Rebuilds what depends on the changed texts (their indexes, the corpus).
void RebuildAfterCorrections(const std::vector<std::string>& changed);
bool LoadIniText(const std::string& path, TextString& out);
// Where `key` (with its "=") stands as the key of a line: at the text's
// start or after a line end (CR or LF), blanks before it allowed; -1 when
// no line has it. An occurrence inside a value or a header is no key. An
// empty key is found at the start of a text that is not empty.
int FindIniKey(const TextString& text, const char* key);
void GetIniValue(const TextString& text, const char* key, TextString& out);
bool SetIniValue(TextString& text, const char* key, const TextString& value);
// Replaces the value that begins at `from` (up to its line end; a quoted
// value through its closing quote) by `value`.
void ReplaceIniValueAt(TextString& text, int from, const TextString& value);

// ---- import -------------------------------------------------------------
void ImportBible(const std::string& importFile);

// ---- fonts and uninstall ------------------------------------------------
extern const char* const kFonts[5];
void InstallFonts();
void Uninstall();
