/*
 * Keeps the process's one engine in a function-local slot, builds it and tears it down. Both
 * constructors go through Construct, which converts the folder to GBK first because InitConfig
 * derives the cfg and bible.ini paths from it. InitConfig then loads bible.ini, takes the
 * start-only lists from it and leaves the remaining settings to ReadConfig.
 */
#include "component/Forzvq.h"

#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "common/ChineseForms.h"
#include "component/TextFile.h"
#include "platform/base/bstr.h"
#include "platform/base/window.h"
#include "platform/text/gbk.h"

namespace {

std::unique_ptr<Forzvq>& EngineSlot() {
  static std::unique_ptr<Forzvq> engine;
  return engine;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  // An empty result makes the cfg folder "\cfg\".
  if (!::getcwd(buffer, sizeof buffer)) return std::string();
  return buffer;
}

// Reads the whole file; a file that cannot be opened gives "".
void ReadWholeFile(const TextString& path, TextString& out) {
  TextFile file(path, TextFile::kRead);
  file.ReadAll(out);
}

}  // namespace

Forzvq& Forzvq::Instance() {
  std::unique_ptr<Forzvq>& engine = EngineSlot();
  if (!engine) engine.reset(new Forzvq());
  return *engine;
}

Forzvq& Forzvq::ResetInstance(const char* workingDirectory) {
  std::unique_ptr<Forzvq>& engine = EngineSlot();
  // The old engine is destroyed before its successor is built; if that construction throws, the
  // slot stays empty and the next Instance call builds an engine from the working directory.
  engine.reset();
  engine.reset(workingDirectory ? new Forzvq(workingDirectory) : new Forzvq());
  return *engine;
}

Forzvq::Forzvq() { Construct(CurrentDirectory().c_str()); }

Forzvq::Forzvq(const char* workingDirectory) { Construct(workingDirectory ? workingDirectory : ""); }

void Forzvq::Construct(const char* workingDirectory) {
  recordPageState = 1;
  popupView = nullptr;
  // The folder is a native (UTF-8) path; the component keeps GBK paths.
  startDirectory = Utf8ToGbk(std::string(workingDirectory));
  InitConfig();
  pageStates = new PageStateEntry;
}

Forzvq::~Forzvq() {
  SysFreeString(settings.language);
  SysFreeString(popupTitle);
  SysFreeString(pageTitle);
  SysFreeString(pageScript);
  settings.language = popupTitle = pageTitle = pageScript = nullptr;
  // The first history and the first pool block are members of the engine, so deletion starts at
  // the second node. The page-state head is allocated and is deleted with its chain.
  for (WndTrackLnk* list = history.nextList; list;) {
    WndTrackLnk* following = list->nextList;
    delete list;
    list = following;
  }
  history.nextList = nullptr;
  for (TrackLnkBuf* block = stringPool.nextBlock; block;) {
    TrackLnkBuf* following = block->nextBlock;
    delete block;
    block = following;
  }
  stringPool.nextBlock = nullptr;
  for (PageStateEntry* node = pageStates; node;) {
    PageStateEntry* following = node->next;
    delete node;
    node = following;
  }
  pageStates = nullptr;
}

void Forzvq::InitConfig() {
  cycleBase.Parse("2000-02-16");
  tableBase.Parse("2004-02-02");
  iniText.UpdateLength(32768);

  // "2009,10,31,1217" becomes "2009(Build 2009.10.31 12:17".
  static const char kBuild[] = "2009,10,31,1217";
  versionText.Assign(kBuild);
  versionText.SetLength(4);
  versionText.Append("(Build ");
  versionText.Append(kBuild);
  // Only the first two commas become dots, giving "2009(Build 2009.10.31,1217"; the third must
  // survive until the last Replace turns it into the blank before "12:17".
  versionText.Replace(",", ".", 0, 2);
  versionText.Insert(versionText.GetLength() - 2, ":");
  versionText.Replace(",", " ");

  baseFolder.Assign(startDirectory.c_str());
  baseFolder.Append("\\cfg\\");
  iniPath.Assign(baseFolder);
  iniPath.Append("bible.ini");
  iniPathChars = iniPath.GetBuffer();

  // Without bible.ini the paths and version text are set, but the lists, style text, page script
  // and settings keep their initial values.
  if (!TextFile::Exists(iniPath)) return;
  LoadIniText(iniText, iniPath);

  startWindow = GetActiveWindow();
  char caption[63];
  GetWindowTextA(startWindow, caption, sizeof caption);
  startCaption.Assign(caption);
  titlePrefix.Assign(startCaption);
  titlePrefix.Append(" - ");

  GetIniValue("CCNAME=", settings.bookNames);
  longBookNames.Split(settings.bookNames, ",", 5);
  // This one scratch text is overwritten by each lookup and file read below, so its content must
  // be split or copied before the next.
  TextString& value = work[0];
  GetIniValue("CMPSTR=", value);
  value.Replace("'", "\"");
  TextString player(baseFolder);
  player.Append("player");
  // A bare "player" inside a message becomes a path in the cfg folder.
  value.Replace("player", player.GetBuffer());
  messages.Split(value, ",", 5);
  GetIniValue("WORD_GB2=", value);
  WORD_GB2.Split(value, ",", 5);
  GetIniValue("WORD_GBK=", value);
  WORD_GBK.Split(value, ",", 5);

  TextString path(baseFolder);
  path.Append("bible.css");
  ReadWholeFile(path, value);
  styleText.Assign("<html><body><STYLE>");
  styleText.Append(value);
  styleText.Append("</STYLE>");
  path.Assign(baseFolder);
  path.Append("zvqpage.js");
  ReadWholeFile(path, value);
  value.ToBstr(pageScript);

  ReadConfig();
}
