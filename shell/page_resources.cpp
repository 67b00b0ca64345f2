#include "page_resources.h"

#include <strings.h>

#include <cstring>

#include "platform/text/files.h"
#include "platform/text/gbk.h"
#include "platform/text/paths.h"

namespace {

std::string Trimmed(const std::string& name) {
  size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

bool EndsWith(const std::string& name, const char* ext) {
  size_t n = strlen(ext);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

}  // namespace

const PageResource* FindPageResource(const std::string& name) {
  std::string wanted = Trimmed(name);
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

bool ReadInstalledFile(const std::string& cfgFolder, const std::string& relativeUtf8, std::string& bytes) {
  bytes.clear();
  std::string native;
  if (!ResolveContained(cfgFolder, Utf8ToGbk(relativeUtf8).c_str(), native)) return false;
  return files::ReadWhole(native, bytes) == files::ReadStatus::kOk;
}
