// The hymn pages' player: a scriptable object, "pendrik.hymnplayer", that
// plays a hymn's MIDI file from the folder "midi" beside the cfg folder that
// holds this library, a given number of times.
//
//   var p = new ActiveXObject("pendrik.hymnplayer");
//   p.Play(path, times);   // true when it plays; only the file name counts
//   p.Stop();
//   p.Playing              // true while music is left to play
//   p.URL                  // the file it plays, found in the midi folder
//   p.NoOutput             // true when the last Play found no MIDI output
//                          // (no sound device, no synthesizer)
//
// The path's last name is the file; it is looked up in the midi folder
// without regard to case, so a page can name no file outside that folder.
#include <dirent.h>
#include <strings.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "component/CMIDI.h"
#include "platform/com/classfactory.h"
#include "platform/com/dispatch.h"
#include "platform/com/inproc.h"
#include "platform/com/module.h"
#include "platform/com/object.h"
#include "platform/com/registry.h"
#include "platform/com/safety.h"
#include "platform/text/gbk.h"
#include "platform/text/paths.h"

namespace {

constexpr char kProgId[] = "pendrik.hymnplayer";
constexpr char kClsid[] = "{5E3C0A71-8B2D-4F6A-9C41-7D20B6E9A3F4}";
constexpr char kClassName[] = "Hymn player";
constexpr size_t kMaxFile = 1 << 20;
constexpr int kMaxTimes = 20;

std::atomic<long> g_live{0};

enum : DISPID { kPlay = 1, kStop, kPlaying, kUrl, kNoOutput };
const DispMember kMembers[] = {
    {"Play", kPlay}, {"Stop", kStop}, {"Playing", kPlaying}, {"URL", kUrl}, {"NoOutput", kNoOutput}};

// Absolute path of this library, or empty.
std::string ModulePath() { return LibraryPathOf(reinterpret_cast<void*>(&ModulePath)); }

std::string Parent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The hymns' folder: "midi" beside the folder of this library.
std::string MidiFolder() { return Parent(Parent(ModulePath())) + "/midi"; }

// The last name of a Windows or Linux path, when it is a plain file name.
std::u16string FileName(const std::u16string& path) {
  size_t cut = path.find_last_of(u"\\/");
  std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
  if (!IsPlainName(Utf16ToGbk(name).c_str())) return {};
  return name;
}

// The file of that name in the folder, matched without regard to case.
std::string FindInFolder(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = folder + "/" + e->d_name;
      if (name == e->d_name) break;  // an exact match wins
    }
  }
  closedir(dir);
  return found;
}

std::u16string Text(const VARIANT& v) {
  BSTR b = nullptr;
  if (FAILED(VariantToBstr(v, &b))) return {};
  std::u16string text(b ? b : u"", b ? SysStringLen(b) : 0);
  SysFreeString(b);
  return text;
}

// The player, remembering why its stream would not open.
class HymnMidi : public CMIDI {
 public:
  MMRESULT lastError = MMSYSERR_NOERROR;

 protected:
  void OnError(MMRESULT result) override { lastError = result; }
};

class HymnPlayer
    : public ComObject<Implements<IDispatch, IID_IDispatch>, Implements<ScriptSafety, IID_IObjectSafety>> {
 public:
  HymnPlayer() { ++g_live; }

  HRESULT GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) override {
    return DispGetIDsOfNames(kMembers, sizeof kMembers / sizeof kMembers[0], names, count, ids);
  }
  HRESULT Invoke(DISPID id, WORD flags, const DispArgs& args, VARIANT* result) override {
    const bool call = flags & DISPATCH_METHOD;
    switch (id) {
      case kPlay: {
        if (!call) return DISP_E_MEMBERNOTFOUND;
        if (args.count < 1) return DISP_E_BADPARAMCOUNT;
        int32_t times = 1;
        if (args.count > 1 && FAILED(VariantToInt(args.args[1], &times))) times = 1;
        bool ok = Play(Text(args.args[0]), times);
        if (result) VariantSetBool(result, ok);
        return S_OK;
      }
      case kStop:
        if (!call) return DISP_E_MEMBERNOTFOUND;
        player_.Stop(false);
        return S_OK;
      case kPlaying:
        if (result) VariantSetBool(result, player_.Sounding());
        return S_OK;
      case kUrl:
        if (result) VariantSetBstr(result, SysAllocStringLen(url_.data(), static_cast<UINT>(url_.size())));
        return S_OK;
      case kNoOutput:
        if (result) VariantSetBool(result, noOutput_);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  ~HymnPlayer() override {
    player_.Stop(false);
    --g_live;
  }

  bool Play(const std::u16string& path, int times) {
    player_.Stop(false);
    url_.clear();
    bytes_.clear();
    noOutput_ = false;
    std::u16string name = FileName(path);
    if (name.empty()) return false;
    std::string file = FindInFolder(MidiFolder(), Utf16ToUtf8(name));
    if (file.empty()) return false;
    std::ifstream in(file, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes_.empty() || bytes_.size() > kMaxFile) return false;
    if (times < 1) times = 1;
    if (times > kMaxTimes) times = kMaxTimes;
    player_.SetRoundLimit(static_cast<DWORD>(times));
    player_.lastError = MMSYSERR_NOERROR;
    if (!player_.Create(bytes_.data(), static_cast<DWORD>(bytes_.size())) || !player_.Play()) {
      noOutput_ = player_.lastError == MMSYSERR_NODRIVER;
      return false;
    }
    url_ = name;
    return true;
  }

  static std::string Utf16ToUtf8(const std::u16string& text) {
    return GbkToUtf8(Utf16ToGbk(text));
  }

  std::string bytes_;  // the player borrows them
  HymnMidi player_;
  std::u16string url_;
  bool noOutput_ = false;
};

LibraryClassFactory<HymnPlayer> g_factory;

}  // namespace

COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CLSID ours;
  if (!GuidFromString(kClsid, &ours) || clsid != ours) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

COM_EXPORT HRESULT DllCanUnloadNow() { return g_live == 0 ? S_OK : S_FALSE; }

COM_EXPORT HRESULT DllRegisterServer() {
  std::string self = ModulePath();
  if (self.empty()) return SELFREG_E_CLASS;
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    reg::WriteInprocClass(t, kProgId, kClsid, kClassName, self);
    return reg::Status::Ok();
  });
  return st ? S_OK : REGDB_E_WRITEREGDB;
}

COM_EXPORT HRESULT DllUnregisterServer() {
  reg::Status st = reg::Store().Update([&](reg::Tree& t) {
    reg::DeleteInprocClass(t, kProgId, kClsid);
    return reg::Status::Ok();
  });
  return st ? S_OK : REGDB_E_WRITEREGDB;
}
