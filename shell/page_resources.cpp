/*
 * Answers a page address with bytes and a MIME type. ResolvePage cuts the program's path off, then
 * tries its sources in a fixed order: the notice about missing settings, the compiled-in table, a
 * file under cfg, and a notice for an absent page. The first that fits wins, and only a name that
 * is not HTML can end with nothing. Notices are built as UTF-8 and turned into GBK before they are
 * served.
 */
#include "page_resources.h"

#include <strings.h>

#include <cstring>
#include <filesystem>

#include "platform/text/files.h"
#include "platform/text/gbk.h"
#include "platform/text/paths.h"
#include "shell_state.h"

namespace {

std::string Trimmed(const std::string& name) {
  size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

bool EndsWith(const std::string& name, const char* ext) {
  size_t n = strlen(ext);
  // The length test comes first because a name shorter than the extension would put the pointer
  // before its start.
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

// A file under cfg that a page references (pictures), under the one rule
// for names below the installation.
bool ReadCfgFile(const std::string& relative, std::string* bytes) {
  return ReadInstalledFile(g_pszCfgDir, relative, *bytes);
}

// Works byte by byte on UTF-8, since the four escaped characters are ASCII and never occur inside
// a longer sequence.
std::string HtmlText(const std::string& text) {
  std::string shown;
  for (char c : text) {
    switch (c) {
      case '<': shown += "&lt;"; break;
      case '>': shown += "&gt;"; break;
      case '&': shown += "&amp;"; break;
      case '"': shown += "&quot;"; break;
      default: shown += c;
    }
  }
  return shown;
}

}  // namespace

const PageResource* FindPageResource(const std::string& name) {
  std::string wanted = Trimmed(name);
  // A name of blanks alone trims to nothing and matches no entry.
  if (wanted.empty()) return nullptr;
  for (const PageResource* r = kPageResources; r->name; ++r)
    if (strcasecmp(r->name, wanted.c_str()) == 0) return r;
  return nullptr;
}

const char* PageMimeType(const std::string& name) {
  std::string n = Trimmed(name);
  if (EndsWith(n, ".htm") || EndsWith(n, ".html")) return "text/html";
  if (EndsWith(n, ".js")) return "text/javascript";
  if (EndsWith(n, ".css")) return "text/css";
  if (EndsWith(n, ".png")) return "image/png";
  if (EndsWith(n, ".gif")) return "image/gif";
  if (EndsWith(n, ".jpg") || EndsWith(n, ".jpeg")) return "image/jpeg";
  if (EndsWith(n, ".htc")) return "text/x-component";
  if (EndsWith(n, ".mid")) return "audio/midi";
  return "application/octet-stream";
}

// A built-in page that this installation does not carry (the demo has only
// some of the hymn pages) shows a short note instead.
std::string MissingPageHtml(const std::string& name) {
  std::string shown = HtmlText(name);
  return "<html>\n<head>\n<title>页面未安装</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\n"
         "</head>\n<body>\n<p>本安装中没有页面“" + shown + "”。</p>\n</body>\n</html>\n";
}

// Every page while the installation has no settings: without them the
// pages show nothing, so they say what is missing and where.
std::string NoSettingsPageHtml(const std::string& cfgFolder, const std::string& iniPath) {
  std::error_code ec;
  // With the error code passed, a folder that cannot be examined counts as missing instead of
  // throwing, and the text then names the folder rather than the settings file.
  bool folder = std::filesystem::is_directory(cfgFolder, ec);
  std::string shown = HtmlText(folder ? iniPath : cfgFolder);
  return "<html>\n<head>\n<title>找不到设置</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\n"
         "</head>\n<body>\n<p><big>找不到设置" + std::string(folder ? "文件" : "文件夹") + "</big></p>\n<p>" +
         (folder ? "设置文件“" + shown + "”不存在。"
                 : "安装文件夹中没有设置文件夹“" + shown + "”。") +
         "经文、设置和页面脚本都在这个文件夹里，没有它，本软件的页面不能显示内容。</p>\n"
         "<p>请重新安装本软件，或从安装文件夹启动它。</p>\n</body>\n</html>\n";
}

bool ReadInstalledFile(const std::string& cfgFolder, const std::string& relativeUtf8, std::string& bytes) {
  // Cleared first, so a refused name leaves no old bytes behind.
  bytes.clear();
  std::string native;
  if (!ResolveContained(cfgFolder, Utf8ToGbk(relativeUtf8).c_str(), native)) return false;
  return files::ReadWhole(native, bytes) == files::ReadStatus::kOk;
}

bool ResolvePage(const std::string& programPath, const std::string& path, std::string* bytes,
                 std::string* mimeType) {
  std::string rest = path;
  // With the program at /a/b, /a/b/img/x.gif becomes img/x.gif after the slashes are dropped, and
  // the name below is x.gif.
  if (rest.compare(0, programPath.size(), programPath) == 0) rest = rest.substr(programPath.size());
  while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  std::string name = rest.substr(rest.rfind('/') == std::string::npos ? 0 : rest.rfind('/') + 1);
  std::error_code ec;
  // This comes before the built-in pages, so even those give way to the notice; pictures and
  // scripts are still looked up.
  if (std::string(PageMimeType(name)) == "text/html" && !g_pszIniPath.empty() &&
      !std::filesystem::exists(g_pszIniPath, ec)) {
    *bytes = Utf8ToGbk(NoSettingsPageHtml(g_pszCfgDir, g_pszIniPath));
    *mimeType = "text/html";
    return true;
  }
  // Only a bare name can be built in: img/a.htm goes to cfg even when the table has an a.htm.
  if (rest.find('/') == std::string::npos) {
    if (const PageResource* r = FindPageResource(name)) {
      bytes->assign(reinterpret_cast<const char*>(r->data), r->size);
      *mimeType = PageMimeType(name);
      return true;
    }
  }
  if (ReadCfgFile(rest, bytes)) {
    *mimeType = PageMimeType(name);
    return true;
  }
  if (std::string(PageMimeType(name)) == "text/html") {
    *bytes = Utf8ToGbk(MissingPageHtml(name));
    *mimeType = "text/html";
    return true;
  }
  return false;
}
