// The font step of the full setup and the uninstaller.
#include <sys/stat.h>

#include "BlockTextFile.h"
#include "kalvex.h"
#include "kalvex_os.h"

// The order carries meaning: InstallFonts refreshes entry 0 when its bytes differ and adds entries
// 1 to 4 only where nothing has that name, while AliasArrowsFont relies on entry 2 being the
// arrows font.
const char* const kFonts[5] = {"SimYou.ttf", "AWEMA.TTF", "WINGDNG3.TTF", "pendrikfont.ttf",
                               "jianpu2.5.1.ttf"};

namespace {

// A file that cannot be read counts as different.
bool SameBytes(const std::string& a, const std::string& b) {
  std::string x, y;
  return kx::ReadWholeFile(a, x) && kx::ReadWholeFile(b, y) && x == y;
}

// Because lstat does not follow links, a dangling link counts as present here, whereas
// BlockTextFile::Exists follows links and accepts regular files only.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The arrows font of the installation is our own face, "Pendrik Arrows";
// pages ask for the back and forward arrows in the "wingdings 3" face. Once
// our font is the one installed, the user's font configuration names it for
// that face (a strong alias, which the browser takes as the face itself).
const char kArrowsAlias[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
    "<!-- Written by the Veltari setup tool: the reader's arrows. -->\n"
    "<fontconfig>\n"
    "  <alias binding=\"strong\">\n"
    "    <family>Wingdings 3</family>\n"
    "    <prefer><family>Pendrik Arrows</family></prefer>\n"
    "  </alias>\n"
    "</fontconfig>\n";

void AliasArrowsFont(const std::string& fonts) {
  std::string source = CfgFile(kFonts[2]);
  // InstallFonts leaves an existing file of this name alone, so the installed one may be another
  // font. Only identical bytes show that it is ours and that the alias would lead to a face that
  // is there.
  if (!BlockTextFile::Exists(source) || !SameBytes(source, fonts + "/" + kFonts[2])) return;
  std::string folder = kx::ConfigHome() + "/fontconfig/conf.d";
  std::string path = folder + "/60-pendrik-arrows.conf";
  std::string old;
  if (kx::ReadWholeFile(path, old) && old == kArrowsAlias) return;
  if (!kx::MakeFolders(folder) || !kx::WriteFileReplacing(path, kArrowsAlias))
    AddFailure("无法写入字体设置: ", path);
}

}  // namespace

// Does nothing when the cfg folder holds none of the fonts. A font that cannot be copied is
// reported and the remaining ones are still tried.
void InstallFonts() {
  std::string fonts = kx::FontsFolder();
  bool any = false;
  for (const char* font : kFonts) any = any || BlockTextFile::Exists(CfgFile(font));
  if (!any) return;
  if (!kx::MakeFolders(fonts)) {
    AddFailure("无法建立字体文件夹: ", fonts);
    return;
  }
  // The first font replaces an older copy; the replacement is renamed over
  // it, so the installed font is never missing.
  std::string source = CfgFile(kFonts[0]);
  if (BlockTextFile::Exists(source)) {
    std::string target = fonts + "/" + kFonts[0];
    if (!(BlockTextFile::Exists(target) && SameBytes(source, target)) &&
        !kx::CopyFile(source, target, true))
      AddFailure("无法安装字体: ", target);
  }
  bool copied = false;
  for (int i = 1; i < 5; ++i) {
    source = CfgFile(kFonts[i]);
    std::string target = fonts + "/" + kFonts[i];
    if (!BlockTextFile::Exists(source) || Exists(target)) continue;
    // Set before the copy, so a failed attempt also leads to the cache step below.
    copied = true;
    if (!kx::CopyFile(source, target, false)) AddFailure("无法安装字体: ", target);
  }
  // Must follow the loop, which may have just installed the font it compares, and precede the
  // return, so that the alias is also written when no font was new.
  AliasArrowsFont(fonts);
  if (!copied) return;
  std::string fcCache = kx::FindProgram("fc-cache");
  // A missing fc-cache gives -1 and so ends in the same advice as a run that failed.
  int status = fcCache.empty() ? -1 : kx::RunProgram({fcCache, fonts});
  if (status != 0 && gShowMessages) {
    TextString text("《Veltari圣经》工具组件安装完成!");
    text.Append("\n如果简谱没有显示出来，\n请您运行 fc-cache，\n使简谱字体被注册即可。");
    MessageBoxGbk(text, TextString("Duskmere"), BoxButtons::Ok, BoxAnswer::Ok);
  }
}

namespace {

const char* const kRule = "=====================================================";

TextString WarningText(int locale) {
  TextString text(kRule);
  if (locale == 0) {
    text.Append("\n  如果您在Veltari圣经的系统里存有任何个人资料，\n  如心得、笔记、或查找的资料，请先保存，以免丢失。\n  此程序必须是在Veltari圣经的安装路径的cfg子目录下运行。\n");
    text.Append(kRule);
    text.Append("\n是否真的要完全卸载Veltari圣经，\n并删除Veltari圣经目录下的一切资料？");
  } else if (locale == 1) {
    text.Append("\n  如果您在Veltari聖經的系統裡存有任何個人資料，\n  如心得、筆記、或查找的資料，請先保存，以免丟失。\n  此程序必須是在Veltari聖經的安裝路徑的cfg子目錄下運行。\n");
    text.Append(kRule);
    text.Append("\n是否真的要完全卸載Veltari聖經，\n並刪除Veltari聖經目錄下的一切資料？");
  } else {
    text.Append("They will be all lost that your any personal data inPendrik dicrectory, example Note, Serach data esc.May I attention please, save thier before you uninstall.This route must be run in pendrik's subdirectory 'cfg'.\n");
    text.Append(kRule);
    text.Append("Are you sure to complete uninstall and delete all data in pendrik?");
  }
  return text;
}

const char* WarningCaption(int locale) {
  if (locale == 0) return "请慎操作，一切后果自负。";
  if (locale == 1) return "請慎操作，一切後果自負。";
  return "WARNING";
}

// What the installation root holds besides cfg: folders first, then files.
const char* const kRootFolders[] = {"midi", "update"};
// Names are listed singly because the root folder itself is kept, along with whatever else it
// holds.
const char* const kRootFiles[] = {"Veltari圣经.chm", "pendrik.chm", "veltaribook.chm",
                                  "Veltari聖經.chm", "wendra.htm",    "oskel.txt",
                                  "morvane.exe",     "kalvex.exe"};

}  // namespace

// Nothing is touched until the user answers Yes. After that a failed removal does not stop the
// rest: paths gather in one list, which decides the final message.
void Uninstall() {
  int locale = ChooseLocale();
  BoxAnswer answer = MessageBoxGbk(WarningText(locale), TextString(WarningCaption(locale)),
                                   BoxButtons::YesNoCancel, BoxAnswer::Cancel);
  if (answer != BoxAnswer::Yes) {
    gMessage.Assign("您已撤消了卸载操作!");
    return;
  }
  UnregisterComponent();
  RegDeleteTree(RegRoot::CurrentUser, kInstallKey);

  // Trailing slashes go first so that the parent is taken of the folder itself: "/a/cfg/" becomes
  // "/a/cfg". A lone "/" is kept.
  std::string cfg(gCfgPath.GetBuffer());
  while (cfg.size() > 1 && cfg.back() == '/') cfg.pop_back();
  std::string root = kx::ParentFolder(cfg);
  std::vector<std::string> failed;
  kx::RemoveTree(cfg, failed);
  if (!root.empty()) {
    // Keeps a root of "/" from giving "//midi".
    std::string prefix = root == "/" ? root : root + "/";
    for (const char* folder : kRootFolders) {
      std::string path = prefix + folder;
      if (Exists(path)) kx::RemoveTree(path, failed);
    }
    for (const char* file : kRootFiles) {
      // The names are held in GBK while paths are UTF-8; the failure list below converts the other
      // way.
      std::string path = prefix + GbkToUtf8(file);
      struct stat st;
      // Absent names are no failure, a folder bearing one of these names is left alone, and a link
      // is removed itself rather than its target.
      if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
      if (!kx::RemoveFile(path)) failed.push_back(path);
    }
  }
  if (failed.empty()) {
    gMessage.Assign("已经完成卸载!");
    return;
  }
  gMessage.Assign("卸载未能全部完成，以下文件或文件夹未能删除:");
  size_t shown = 0;
  for (const std::string& path : failed) {
    // At most 20 paths are listed: with 20 failures all appear, with 21 the last gives way to the
    // dots.
    if (++shown > 20) {
      gMessage.Append("\n...");
      break;
    }
    gMessage.Append("\n");
    gMessage.Append(Utf8ToGbk(path).c_str());
  }
  // The text is handed over as a failure and then cleared, so gMessage does not carry it a second
  // time.
  AddFailure(gMessage);
  gMessage.Empty();
}
