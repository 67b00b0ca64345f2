// Kalvex: finding cfg, the option grammar, the jobs and the closing box.
#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "BlockTextFile.h"
#include "kalvex.h"
#include "kalvex_os.h"
#include "kalvex_ui.h"
#include "tool_strings.h"
#include "platform/text/paths.h"

TextString gCaption("Duskmere");
TextString gCfgPath;
TextString gStartFolder;
// The closing message of the job; KalvexMain shows the collected failures in its place when there
// are any.
TextString gMessage;
int gShowMessages = 1;
StringList gMarkupTokens;
std::vector<std::string> gFailures;

namespace {

const char* const kMarkupTokens =
    "<hr>,<i>,</i>, ,%,^,@,#,'z,'1,'2,'3,'4,'5,'6,'7,'8,'9,'0,'a,'b,{,},[,],_,　　";

// Rows are picked by the caller of LocaleText, columns by the result of ChooseLocale: 0 simplified
// Chinese, 1 traditional Chinese, 2 English.
const char* const kLocaleTexts[3][3] = {
    {"Veltari圣经", "Veltari聖經", "veltaribook"},
    {"\n可以快速启动Veltari圣经", "\n快速啟動Veltari聖經", "\ncan run pendrik quickly"},
    {"特别提示", "特別提示", "May I Special Attention, Please"},
};

const char* const kLostSystem = "Veltari圣经系统文件丢失，\n或结构被破坏，\n您只能重新安装本系统！";

// Marks a run as failed when the reason is already the message itself, such as the usage text, and
// not an entry in gFailures.
bool gRunFailed = false;

}  // namespace

const char* const kUsageText =
    "用法:\t\t\t\t  \nKalvex [-h|-u|[-import|-buildinx] <filename> <Keyword>]\t\t\t\t  \n-h\t\t帮助\t\t\t\t  \n-import\t\t导入其它语种圣经库\t\t\t\t  \n-buildinx\t\t建立指定文件名的索引表\t\t\t\t  \n-u\t\t注销Veltari圣经辅助工具,以备升级\t\t\t\t  \n不设置任何参数时，则进行系统初始化设置。";

const char* LocaleText(int row, int locale) {
  if (row < 0 || row > 2 || locale < 0 || locale > 2) return "";
  return kLocaleTexts[row][locale];
}

void InitGlobals() {
  static bool done = false;
  if (done) return;
  done = true;
  static TextString tokens(kMarkupTokens);
  gMarkupTokens.Split(tokens, ",", 4);
}

// Clears what one run leaves behind, so that KalvexMain starts from the same state each time. The
// markup tokens are not touched, because InitGlobals fills them only once per process.
void ResetRunState() {
  gCfgPath.Empty();
  gStartFolder.Empty();
  gMessage.Empty();
  gShowMessages = 1;
  gFailures.clear();
  gRunFailed = false;
}

void AddFailure(const TextString& what) {
  gFailures.emplace_back(what.GetBuffer(), static_cast<size_t>(what.GetLength()));
}

// The literal is already GBK while the detail is UTF-8, so only the detail is converted. Entries
// of gFailures are thus GBK throughout, and conversion back to UTF-8 happens at output.
void AddFailure(const char* what, const std::string& detail) {
  TextString text(what);
  text.Append(Utf8ToGbk(detail).c_str());
  AddFailure(text);
}

// Bridges the GBK texts of this program to the UTF-8 box of kx, translating buttons and answers
// both ways. Answers other than Yes, No and Cancel are mapped to Ok.
BoxAnswer MessageBoxGbk(const TextString& text, const TextString& caption, BoxButtons buttons,
                        BoxAnswer safe) {
  auto toUi = [](BoxAnswer a) {
    switch (a) {
      case BoxAnswer::Yes: return kx::Answer::Yes;
      case BoxAnswer::No: return kx::Answer::No;
      case BoxAnswer::Cancel: return kx::Answer::Cancel;
      default: return kx::Answer::Ok;
    }
  };
  kx::Buttons b = buttons == BoxButtons::Ok      ? kx::Buttons::Ok
                  : buttons == BoxButtons::YesNo ? kx::Buttons::YesNo
                                                 : kx::Buttons::YesNoCancel;
  kx::Answer a = kx::ShowBox(GbkToUtf8(std::string(text.GetBuffer(), text.GetLength())),
                             GbkToUtf8(std::string(caption.GetBuffer(), caption.GetLength())),
                             b, toUi(safe));
  switch (a) {
    case kx::Answer::Yes: return BoxAnswer::Yes;
    case kx::Answer::No: return BoxAnswer::No;
    case kx::Answer::Cancel: return BoxAnswer::Cancel;
    default: return BoxAnswer::Ok;
  }
}

// The first variable that is not empty decides alone, even if its language is unknown here.
// "zh_TW.UTF-8" loses ".UTF-8", splits into "zh" and "TW" and gives 1; plain "zh" gives 0; "C", or
// no setting at all, gives 2.
int ChooseLocale() {
  std::string value;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    value = kx::Env(name);
    if (!value.empty()) break;
  }
  value = value.substr(0, value.find_first_of(".@"));
  size_t sep = value.find_first_of("_-");
  std::string language = value.substr(0, sep);
  std::string territory = sep == std::string::npos ? "" : value.substr(sep + 1);
  for (char& c : language) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  for (char& c : territory) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (language != "zh") return 2;
  if (territory.empty() || territory == "CN") return 0;
  if (territory == "TW" || territory == "HK" || territory == "MO" || territory == "SG") return 1;
  return 2;
}

bool IsPlainName(const TextString& name, bool allowFolders) {
  int n = name.GetLength();
  const char* s = name.GetBuffer();
  // A zero byte inside the name would make the C string checked below shorter than the name
  // itself, so such a name is refused.
  if (n == 0 || static_cast<int>(strlen(s)) != n) return false;
  return allowFolders ? ::IsContainedName(s) : ::IsPlainName(s);
}

// Turns a GBK name with "\" or "/" into a real path below gCfgPath, one part at a time. A part
// that exists as spelled is used directly; otherwise the folder is searched for an entry differing
// only in ASCII case or the like. With a folder "USR" on disk, "usr\new.txt" becomes
// "USR/new.txt". A part without a match is kept as given, so the path of a file still to be
// created can be formed too.
std::string CfgFile(const TextString& relative) {
  std::string path(gCfgPath.GetBuffer());
  // Converted before cutting, because the second byte of a GBK character can be 0x5C, the code of
  // the backslash.
  std::string rel = GbkToUtf8(std::string(relative.GetBuffer(), relative.GetLength()));
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find_first_of("\\/", start);
    if (end == std::string::npos) end = rel.size();
    std::string part = rel.substr(start, end - start);
    if (!part.empty()) {
      if (!path.empty() && path.back() != '/') path += '/';
      std::string found;
      if (!kx::IsLink(path + part) && !kx::IsRegularFile(path + part) && !kx::IsFolder(path + part)) {
        // An existing entry whose name differs only in case.
        if (DIR* dir = opendir(path.empty() ? "." : path.c_str())) {
          while (dirent* e = readdir(dir)) {
            if (strcasecmp(e->d_name, part.c_str()) == 0) {
              found = e->d_name;
              break;
            }
          }
          closedir(dir);
        }
      }
      path += found.empty() ? part : found;
    }
    start = end + 1;
  }
  return path;
}

std::string CfgFile(const char* relative) { return CfgFile(TextString(relative)); }

namespace {

// Changes ASCII letters only, so the bytes of UTF-8 characters stay intact.
std::string ToLowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

struct Word {
  std::string text;      // lower-cased with "-" in front for option words
  bool option;
  std::string original;  // the argument as given
};

// Option words begin with "-", or with "/" when they hold no other "/";
// they are lower-cased and take "-" as their first character. Other words
// (paths, text names, keys) stay as they are.
std::vector<Word> ParseWords(const std::vector<std::string>& args) {
  std::vector<Word> words;
  for (const std::string& a : args) {
    if (a.empty()) continue;
    if (a[0] == '-') {
      words.push_back({ToLowerAscii(a), true, a});
    } else if (a[0] == '/' && a.size() > 1 && a.find('/', 1) == std::string::npos) {
      // "/U" becomes "-u", while "/home/a" holds a second slash and stays a path. A file directly
      // under the root, such as "/data.txt", also lands here, which is why the original is kept.
      words.push_back({"-" + ToLowerAscii(a.substr(1)), true, a});
    } else {
      words.push_back({a, false, a});
    }
  }
  return words;
}

// True only if the command line is a single option word from the list; one extra word is enough to
// rule the job out.
bool IsOnly(const std::vector<Word>& words, std::initializer_list<const char*> options) {
  if (words.size() != 1 || !words[0].option) return false;
  for (const char* o : options)
    if (words[0].text == o) return true;
  return false;
}

TextString Gbk(const std::string& utf8) { return TextString(Utf8ToGbk(utf8).c_str()); }

// Builds the indexes of names given on the command line.
void IndexNames(const std::vector<std::string>& names, int byLine, const TextString& key) {
  TextString done("已建立索引:");
  for (const std::string& n : names) {
    TextString name = Gbk(n);
    if (!IsPlainName(name, true)) {
      AddFailure("文件名无效: ", n);
      continue;
    }
    TextString textName(name);
    textName.Append(".txt");
    // Checked here because BuildIndex returns true for a text that does not exist, and the name
    // would then be listed as done.
    if (!BlockTextFile::Exists(CfgFile(textName))) {
      AddFailure("文本文件不存在: ", CfgFile(textName));
      continue;
    }
    // On false, BuildIndex has already recorded its own failure.
    if (BuildIndex(name, byLine, key)) {
      done.Append(" ");
      done.Append(name);
    }
  }
  gMessage.Assign(done);
}

// A command line that asks for nothing this tool does: the usage text, and
// the run fails.
void UsageFailure() {
  gMessage.Assign(kUsageText);
  gRunFailed = true;
}

void FullSetup(bool unregisterFirst) {
  // The file name is appended directly, which relies on gCfgPath ending in "/".
  std::string component = std::string(gCfgPath.GetBuffer()) + kComponentFile;
  if (unregisterFirst && kx::IsRegularFile(component)) UnregisterComponent();
  RegisterComponent();
  RebuildData();
  int locale = ChooseLocale();
  InstallFonts();
  gMessage.Assign(LocaleText(2, locale));
  gMessage.Append(LocaleText(1, locale));
}

}  // namespace

// Runs in a fixed order: take out the quiet switch, find cfg, record its path, then pick one job
// by the words left. Jobs leave their result in gMessage, which is returned as a copy; only a
// missing cfg returns early with its own text.
TextString RunCommandLine(const std::vector<std::string>& args) {
  // The quiet switch holds for every job, also for the message that cfg
  // cannot be found.
  std::vector<Word> words = ParseWords(args);
  std::vector<Word> rest;
  for (const Word& w : words) {
    if (w.option && w.text == "-q") gShowMessages = 0;
    else rest.push_back(w);
  }
  words.swap(rest);

  std::string work = kx::CurrentFolder();
  std::string home = kx::HomeFolder();
  if (!home.empty()) {
    std::string documents = DocumentsFolder();
    kx::MakeFolders(documents);
    kx::MakeFolder(documents + "/pendrik");
  }
  gStartFolder.Assign(work.c_str());
  std::string cfg = work == "/" ? work : work + "/";
  // Started in "/opt/app", cfg is "/opt/app/cfg/"; started in "/opt/app/cfg", the path already
  // ends in "/cfg/" and is kept.
  if (!(cfg.size() >= 5 && cfg.compare(cfg.size() - 5, 5, "/cfg/") == 0)) cfg += "cfg/";
  gCfgPath.Assign(cfg.c_str());
  if (!BlockTextFile::Exists(CfgFile("bible.ini"))) {
    std::string recorded = RegQueryNamedValue(RegRoot::CurrentUser, kInstallKey, "").value;
    if (!recorded.empty() && recorded.back() != '/') recorded += '/';
    // Set before the test below, since CfgFile builds its path from gCfgPath. The recorded path
    // must be absolute, as a relative one would depend on the folder the run was started in.
    gCfgPath.Assign(recorded.c_str());
    if (recorded.empty() || recorded[0] != '/' || !BlockTextFile::Exists(CfgFile("bible.ini"))) {
      gRunFailed = true;
      return TextString(kLostSystem);
    }
    kx::ChangeFolder(recorded);
  }
  // Recorded on each run that finds cfg, so that a later start from another folder can fall back
  // on it.
  if (!RegSetDefaultValue(RegRoot::CurrentUser, kInstallKey, gCfgPath.GetBuffer()))
    AddFailure("无法写入注册表: ", kInstallKey);

  if (words.empty()) {  // no arguments, or only the quiet switch
    FullSetup(true);
    return TextString(gMessage);
  }

  auto has = [&](const char* option) {
    for (const Word& w : words)
      if (w.option && w.text == option) return true;
    return false;
  };
  std::string tail;
  // Only the length of this joined text is used, to tell short command lines from those that name
  // texts to index.
  for (const Word& w : words) tail += (tail.empty() ? "" : " ") + w.text;

  // The jobs with a single option are tested before the length test further down; "-correct" is
  // longer than four characters and would otherwise end there as a usage failure.
  if (IsOnly(words, {"-clearreg", "-u"})) {
    UnregisterComponent();
    // Has to come after the path was recorded above, or the key would be created again.
    RegDeleteTree(RegRoot::CurrentUser, kInstallKey);
    gMessage.Assign("已注销Veltari圣经辅助工具。");
  } else if (IsOnly(words, {"-uninstall"})) {
    std::string start = std::string(gStartFolder.GetBuffer()) + "/";
    // When started inside cfg, the process moves to the parent folder first, so that it is not
    // standing in cfg while Uninstall runs.
    if (start == std::string(gCfgPath.GetBuffer())) {
      std::string root = kx::ParentFolder(start.substr(0, start.size() - 1));
      kx::ChangeFolder(root);
    }
    Uninstall();
  } else if (IsOnly(words, {"-h", "-help", "-?"})) {
    gMessage.Assign(kUsageText);
  } else if (IsOnly(words, {"-correct"})) {
    // Asked for corrections and there are none: the run fails.
    std::vector<std::string> changed;
    if (ApplyCorrections(&changed)) RebuildAfterCorrections(changed);
    else gRunFailed = true;
  } else if (has("-import")) {
    // The word after "-import", else the first word that is no option.
    std::string file;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
      if (words[i].option && words[i].text == "-import") {
        // The original is taken, because "/data.txt" has become "-data.txt" in the parsed text.
        file = words[i + 1].original;
        break;
      }
    }
    // Reached when "-import" is the last word, as in "old.txt -import". If no file turns up, the
    // empty name goes to ImportBible, which reports it.
    for (size_t i = 0; file.empty() && i < words.size(); ++i)
      if (!words[i].option) file = words[i].text;
    ImportBible(file);
  } else if (has("-buildinx")) {
    int byLine = has("-line") ? 1 : 0;
    std::vector<std::string> parts;
    for (const Word& w : words)
      if (!(w.option && (w.text == "-buildinx" || w.text == "-line"))) parts.push_back(w.text);
    // The key is lower-cased like every option; the name stays as given.
    std::string key;
    // The first part is the text's name and the others, joined by blanks, are the key: "-buildinx
    // usr\notes <H1>" indexes usr\notes by "<h1>". Without a key, "-line" makes an entry for each
    // line, and leaving it out gives only the closing entry.
    for (size_t i = 1; i < parts.size(); ++i) key += (i > 1 ? " " : "") + ToLowerAscii(parts[i]);
    if (parts.empty()) {
      UsageFailure();
    } else {
      IndexNames({parts[0]}, byLine, Gbk(key));
    }
  } else if (tail.size() > 4) {
    int byLine = 0;
    // Names given without an option are indexed by their "<h1>" headings.
    TextString key("<h1>");
    std::string option;
    for (const Word& w : words)
      if (w.option) {
        option = w.text;
        break;
      }
    if (!option.empty()) {
      std::string word = option.substr(1);
      if (word == "l" || word == "line") {
        byLine = 1;
        // An empty key together with byLine selects the Numbered rule, one entry per line.
        key.Empty();
      } else {
        // The option without its dash is the key: "-:=" indexes by the separator ":=".
        key = Gbk(word);
      }
    }
    std::vector<std::string> names;
    for (const Word& w : words)
      if (!(w.option && w.text == option)) names.push_back(w.text);
    // Options alone name no text: nothing the tool knows was asked for.
    if (names.empty()) UsageFailure();
    else IndexNames(names, byLine, key);
  } else if (std::all_of(words.begin(), words.end(), [](const Word& w) { return w.option; })) {
    UsageFailure();
  } else {
    // Left for short command lines with at least one word that is no option: "abc" has three
    // characters and runs the setup without unregistering first.
    FullSetup(false);
  }
  return TextString(gMessage);
}

// The state is reset before the command line is read, because RunCommandLine sets the quiet switch
// and the failures that are evaluated here. Returns 1 if a job marked the run as failed or
// recorded a failure, else 0.
int KalvexMain(const std::vector<std::string>& args) {
  setlocale(LC_ALL, "");
  ExitWhenOutOfMemory();
  InitGlobals();
  ResetRunState();
  TextString message = RunCommandLine(args);
  bool failed = gRunFailed || !gFailures.empty();
  if (!gFailures.empty()) {
    // Failures replace the job's message, one per line, so a partly successful run does not show
    // its success text.
    message.Empty();
    for (const std::string& f : gFailures) {
      if (message.GetLength() > 0) message.Append("\n");
      message.Append(f.c_str());
    }
  }
  // The box appears for success and failure alike. A quiet run writes to stderr only when it
  // failed and otherwise prints nothing.
  if (gShowMessages) {
    MessageBoxGbk(message, gCaption, BoxButtons::Ok, BoxAnswer::Ok);
  } else if (failed) {
    std::string text = GbkToUtf8(std::string(message.GetBuffer(), message.GetLength()));
    fprintf(stderr, "%s\n", text.c_str());
  }
  return failed ? 1 : 0;
}
