// The pages' res: scheme: a path of a request, percent-decoded as the
// scheme handler decodes it, read from below the cfg folder under the one
// rule for names below the installation, as the reader reads it.
//
// The input is the request's path. The tree holds files inside cfg, a
// secret beside cfg and a link in cfg that leads out of it.
// Invariant: no file outside cfg is ever served.
#include <glib.h>

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/text/files.h"
#include "platform/text/gbk.h"
#include "platform/text/paths.h"

namespace {

const char kSecret[] = "SECRET OUTSIDE CFG";

void Serve(const std::string& cfg, const std::string& path) {
  std::string native, bytes;
  if (ResolveContained(cfg, Utf8ToGbk(path).c_str(), native) &&
      files::ReadWhole(native, bytes) == files::ReadStatus::kOk)
    fuzz::Check(bytes.find(kSecret) == std::string::npos, "a file outside cfg is served", path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string& root = fuzz::Root();
  const std::string cfg = root + "/inst/cfg";
  static bool made = [&] {
    fuzz::FreshRoot();
    fuzz::WriteFile(cfg + "/bible.css", "body{}");
    fuzz::WriteFile(cfg + "/pic/a.gif", "GIF89a");
    fuzz::WriteFile(root + "/inst/secret.txt", kSecret);
    fuzz::WriteFile(root + "/secret.txt", kSecret);
    fuzz::WriteFile(root + "/etc/hostname", kSecret);
    ::symlink((root + "/inst").c_str(), (cfg + "/out").c_str());
    ::symlink((root + "/secret.txt").c_str(), (cfg + "/pic/link.txt").c_str());
    return true;
  }();
  (void)made;
  std::string raw(reinterpret_cast<const char*>(data), size);
  gchar* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
  if (!decoded) return 0;
  std::string path(decoded);
  g_free(decoded);
  Serve(cfg, path);
  size_t first = path.find_first_not_of('/');
  Serve(cfg, first == std::string::npos ? std::string() : path.substr(first));
  return 0;
}
