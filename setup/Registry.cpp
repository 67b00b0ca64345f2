// The installation key and the registration of the component, and of the
// hymn pages' player object that the installation carries beside it, through
// regsvr32.
#include "kalvex.h"
#include "kalvex_os.h"
#include "platform/com/registry.h"

const char* const kInstallKey = "Software\\zendorix";
const char* const kComponentFile = "zendorix.so";
const char* const kPlayerFile = "hymnplayer.so";

namespace {

reg::Hive HiveOf(RegRoot root) {
  return root == RegRoot::CurrentUser ? reg::Hive::CurrentUser : reg::Hive::ClassesRoot;
}

// regsvr32 beside the running tool, else in cfg.
std::string Regsvr32() {
  std::string beside = kx::ExecutableFolder() + "/regsvr32";
  if (kx::IsRegularFile(beside)) return beside;
  std::string inCfg = std::string(gCfgPath.GetBuffer()) + "regsvr32";
  if (kx::IsRegularFile(inCfg)) return inCfg;
  return std::string();
}

// A class identifier as the component registers it: braces around 36
// hexadecimal digits and dashes.
bool IsClassId(const std::string& text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '-') return false;
  }
  return true;
}

}  // namespace

bool RegSetDefaultValue(RegRoot root, const std::string& subkey, const std::string& text) {
  reg::Store store;
  return store.SetValue(HiveOf(root), subkey, "", text).ok();
}

bool RegDeleteTree(RegRoot root, const std::string& subkey) {
  reg::Store store;
  return store.DeleteTree(HiveOf(root), subkey).ok();
}

RegResult RegQueryNamedValue(RegRoot root, const std::string& subkey, const std::string& name) {
  RegResult result;
  reg::Store store;
  std::string value;
  if (store.QueryValue(HiveOf(root), subkey, name, &value).ok()) {
    result.ok = true;
    // Values longer than the tool's read buffer are not read.
    if (value.size() < 8192) result.value = value;
    else result.ok = false;
  }
  return result;
}

RegResult RegQueryDefaultValue(RegRoot root, const std::string& subkey) {
  return RegQueryNamedValue(root, subkey, "");
}

namespace {

// Registers a library of cfg with regsvr32.
void RegisterLibrary(const std::string& library) {
  std::string program = Regsvr32();
  if (program.empty()) {
    AddFailure("找不到注册程序: ", "regsvr32");
    return;
  }
  if (kx::RunProgram({program, "/s", library}) != 0) AddFailure("注册组件失败: ", library);
}

// Unregisters whichever library the registry names for a ProgID.
void UnregisterProgId(const std::string& progId) {
  std::string clsid = RegQueryDefaultValue(RegRoot::ClassesRoot, progId + "\\Clsid").value;
  if (!IsClassId(clsid)) return;
  std::string server =
      RegQueryDefaultValue(RegRoot::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32").value;
  if (server.empty()) return;
  // Only an existing library file is handed over, never anything else the
  // registry might name.
  if (server[0] != '/' || !kx::IsRegularFile(server)) return;
  std::string program = Regsvr32();
  if (program.empty()) {
    AddFailure("找不到注册程序: ", "regsvr32");
    return;
  }
  if (kx::RunProgram({program, "/u", "/s", server}) != 0) AddFailure("注销组件失败: ", server);
}

}  // namespace

void RegisterComponent() {
  std::string library = std::string(gCfgPath.GetBuffer()) + kComponentFile;
  if (!kx::IsRegularFile(library)) {
    AddFailure("组件文件不存在，无法注册: ", library);
    return;
  }
  RegisterLibrary(library);
  // The hymn pages play their music through the player object, when the
  // installation carries it.
  std::string player = std::string(gCfgPath.GetBuffer()) + kPlayerFile;
  if (kx::IsRegularFile(player)) RegisterLibrary(player);
}

void UnregisterComponent() {
  UnregisterProgId("zendorix.zvq");
  UnregisterProgId("pendrik.hymnplayer");
}
