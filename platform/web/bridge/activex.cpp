#include "platform/web/bridge/activex.h"

#include <dlfcn.h>
#include <jsc/jsc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/window.h"
#include "platform/com/classfactory.h"
#include "platform/com/dispatch.h"
#include "platform/com/inproc.h"
#include "platform/com/module.h"
#include "platform/com/object.h"
#include "platform/com/safety.h"
#include "platform/com/site.h"
#include "platform/dom/pagesite.h"
#include "platform/web/bridge/jsdom.h"
#include "platform/web/protocol.h"

namespace bridge {
namespace {

// One object created by a page, shared by its script wrapper and the member
// functions handed out for it. Released at once when its page goes, or when
// the collector has freed every script value that reaches it.
struct Sited;
// Every object by its id, so that an object passed back to a member is
// found again.
std::map<uint64_t, std::weak_ptr<Sited>> g_sitedById;
uint64_t g_nextSitedId = 1;
// The property under which a script object tells its id.
const char kIdProperty[] = "__pendrikObjectId__";

struct Sited {
  Sited() : id(g_nextSitedId++) {}
  ~Sited() {
    g_sitedById.erase(id);
    Release();
  }
  Sited(const Sited&) = delete;
  Sited& operator=(const Sited&) = delete;

  uint64_t id;
  // The page whose document holds it.
  uint64_t pageId = 0;
  ComPtr<IDispatch> dispatch;
  // The frame document that created it, for page objects passed to it.
  JsFramePtr js;
  dom::Window* window = nullptr;

  void Release() {
    if (!dispatch) return;
    ComPtr<IObjectWithSite> withSite;
    if (SUCCEEDED(dispatch.As(IID_IObjectWithSite, &withSite))) withSite->SetSite(nullptr);
    dispatch.Reset();
  }
};
using SitedPtr = std::shared_ptr<Sited>;

// Drops a reference that a script value held. The collector frees script
// values in the middle of its work, when no object may run code of its own:
// the reference goes on the main loop's next turn.
void DropLater(SitedPtr* held) {
  g_idle_add(
      [](gpointer data) {
        delete static_cast<SitedPtr*>(data);
        return G_SOURCE_REMOVE;
      },
      held);
}

// An element or window that a script passes to a member.
class PageObject
    : public ComObject<Implements<IDispatch, IID_IDispatch>, Implements<IPageObject, IID_IPageObject>> {
 public:
  PageObject(dom::ElementPtr element, dom::Window* window)
      : element_(std::move(element)), window_(window) {}

  HRESULT GetIDsOfNames(const OLECHAR* const*, UINT count, DISPID* ids) override {
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID, WORD, const DispArgs&, VARIANT*) override { return DISP_E_MEMBERNOTFOUND; }
  dom::ElementPtr GetElement() override { return element_; }
  dom::Window* GetWindow() override { return window_; }

 private:
  dom::ElementPtr element_;
  dom::Window* window_;
};

// The view of a page as the component sees it. Kept for the life of the
// process: objects may hold the pointer after their page has gone.
class PageBrowser : public dom::Browser {
 public:
  explicit PageBrowser(uint64_t pageId) : pageId_(pageId) {}
  HWND HostWindow() override { return webproto::HandleFromId(pageId_); }
  std::u16string LocationUrl() override { return uri_; }
  void SetUri(const char* uri) { uri_ = Utf16(uri); }

 private:
  uint64_t pageId_;
  std::u16string uri_;
};

class PageSite : public ComObject<Implements<IPageSite, IID_IPageSite>> {
 public:
  PageSite(dom::Window* window, dom::Browser* browser) : window_(window), browser_(browser) {}

  dom::Window* GetWindow() override { return window_; }
  dom::Browser* GetBrowser() override { return browser_; }

 private:
  dom::Window* window_;
  dom::Browser* browser_;
};

// The objects of one frame document.
struct FrameDoc {
  uint64_t pageId = 0;
  uint64_t generation = 0;  // tells this document from later ones of the frame
  JsFramePtr js;
  JsWindow* window = nullptr;  // kept for the life of the process
  ComPtr<PageSite> site;
  // Owned by their script values: the page can drop them.
  std::vector<std::weak_ptr<Sited>> objects;

  void Add(const SitedPtr& object) {
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const std::weak_ptr<Sited>& o) { return o.expired(); }),
                  objects.end());
    objects.push_back(object);
  }
  void Release() {
    for (auto& object : objects)
      if (SitedPtr live = object.lock()) live->Release();
    objects.clear();
    site.Reset();
    if (js) js->Detach();
  }
};

std::map<uint64_t, FrameDoc> g_frames;                        // by frame id
std::map<uint64_t, std::unique_ptr<PageBrowser>> g_browsers;  // by page id
std::vector<std::unique_ptr<JsWindow>> g_windows;             // every window handed out
std::map<std::string, void*> g_libraries;                     // loaded servers, by path
uint64_t g_generation = 0;
std::set<uint64_t> g_popupPages;
// The page whose object the scripts created or called last.
uint64_t g_callerPage = 0;

// Where ActiveXObject of one document was defined.
struct CtorData {
  uint64_t frameId;
  uint64_t generation;
};

JSCClass* ObjectClass(JSCContext* context);

// Script values and VARIANTs.

// Our own objects pass as themselves, elements and the calling page's window
// as page objects, everything else as its value or its text.
void ToVariant(const Sited& caller, JSCValue* value, VARIANT* out) {
  VariantInit(out);
  if (!value || jsc_value_is_undefined(value)) return;
  if (jsc_value_is_null(value)) {
    out->vt = VT_NULL;
  } else if (jsc_value_is_boolean(value)) {
    VariantSetBool(out, jsc_value_to_boolean(value));
  } else if (jsc_value_is_number(value)) {
    double d = jsc_value_to_double(value);
    if (std::isfinite(d) && d >= INT32_MIN && d <= INT32_MAX && d == std::trunc(d))
      VariantSetInt(out, static_cast<int32_t>(d));
    else
      VariantSetDouble(out, d);
  } else if (jsc_value_is_object(value) && jsc_value_object_is_instance_of(value, "ActiveXObject")) {
    g_autoptr(JSCValue) idValue = jsc_value_object_get_property(value, kIdProperty);
    auto it = g_sitedById.find(static_cast<uint64_t>(jsc_value_to_double(idValue)));
    SitedPtr sited = it == g_sitedById.end() ? nullptr : it->second.lock();
    if (sited && sited->dispatch) VariantSetDispatch(out, sited->dispatch.Get());
    else out->vt = VT_NULL;
  } else if (caller.js && jsc_value_is_object(value) && IsFrameWindow(caller.js, value)) {
    auto* object = new PageObject(nullptr, caller.window);
    VariantSetDispatch(out, object);
    object->Release();
  } else if (dom::ElementPtr element = caller.js ? WrapElement(caller.js, value) : nullptr) {
    auto* object = new PageObject(element, nullptr);
    VariantSetDispatch(out, object);
    object->Release();
  } else {
    g_autofree gchar* s = jsc_value_to_string(value);
    std::u16string text = Utf16(s);
    VariantSetBstr(out, SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
  }
}

JSCValue* WrapObject(JSCContext* context, const SitedPtr& sited);

JSCValue* FromVariant(JSCContext* context, const Sited& caller, const VARIANT& v) {
  switch (v.vt) {
    case VT_NULL:
      return jsc_value_new_null(context);
    case VT_I4:
      return jsc_value_new_number(context, v.lVal);
    case VT_R8:
      return jsc_value_new_number(context, v.dblVal);
    case VT_BOOL:
      return jsc_value_new_boolean(context, v.boolVal != VARIANT_FALSE);
    case VT_BSTR: {
      std::u16string text(v.bstrVal ? v.bstrVal : u"", v.bstrVal ? SysStringLen(v.bstrVal) : 0);
      return jsc_value_new_string(context, Utf8(text).c_str());
    }
    case VT_DISPATCH:
      if (v.pdispVal) {
        auto sited = std::make_shared<Sited>();
        sited->dispatch = ComPtr<IDispatch>(v.pdispVal);
        sited->js = caller.js;
        sited->window = caller.window;
        sited->pageId = caller.pageId;
        for (auto& [id, doc] : g_frames)
          if (doc.js && doc.js == caller.js) doc.Add(sited);
        return WrapObject(context, sited);
      }
      return jsc_value_new_null(context);
    default:
      return jsc_value_new_undefined(context);
  }
}

std::string HexCode(HRESULT hr) {
  char buffer[16];
  snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

// Calls member `id` with the script's arguments; throws into the script on
// failure (returns null then).
JSCValue* Call(JSCContext* context, const SitedPtr& sited, DISPID id, const std::string& name,
               WORD flags, GPtrArray* args) {
  ComPtr<IDispatch> target = sited->dispatch;  // keeps it alive during the call
  g_callerPage = sited->pageId;
  if (!target) {
    jsc_context_throw(context, ("The object's page has gone; \"" + name + "\" cannot be called").c_str());
    return nullptr;
  }
  std::vector<Variant> values(args ? args->len : 0);
  for (guint i = 0; args && i < args->len; ++i)
    ToVariant(*sited, static_cast<JSCValue*>(g_ptr_array_index(args, i)), &values[i]);
  DispArgs dispArgs{values.empty() ? nullptr : values.data(), static_cast<UINT>(values.size())};
  Variant result;
  HRESULT hr = target->Invoke(id, flags, dispArgs, &result);
  if (FAILED(hr)) {
    jsc_context_throw(context, ("Call of \"" + name + "\" failed (" + HexCode(hr) + ")").c_str());
    return nullptr;
  }
  return FromVariant(context, *sited, result);
}

struct MemberData {
  SitedPtr sited;
  DISPID id;
  std::string name;
};

JSCValue* CallMember(GPtrArray* args, gpointer data) {
  auto* member = static_cast<MemberData*>(data);
  JSCContext* context = jsc_context_get_current();
  return Call(context, member->sited, member->id, member->name,
              DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}

// Names that scripts and the engine ask every object for; they fall through
// to Object.prototype instead of being looked up as members.
bool IsObjectBuiltin(const char* name) {
  static const char* const kNames[] = {"toString", "valueOf", "toLocaleString", "constructor",
                                       "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable",
                                       "__proto__", "toJSON", "then"};
  for (const char* n : kNames)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

bool FindMember(const SitedPtr& sited, const char* name, DISPID* id) {
  if (!sited->dispatch) return false;
  std::u16string wide = Utf16(name);
  const OLECHAR* names[] = {wide.c_str()};
  return SUCCEEDED(sited->dispatch->GetIDsOfNames(names, 1, id));
}

void ThrowUnknownMember(JSCContext* context, const char* name) {
  jsc_context_throw(context,
                    (std::string("Object doesn't support property or method \"") + name + "\"").c_str());
}

// Reading a member: a property's value, or a function for a method or a
// property that takes an argument.
JSCValue* GetProperty(JSCClass*, JSCContext* context, gpointer instance, const char* name) {
  auto& sited = *static_cast<SitedPtr*>(instance);
  if (IsObjectBuiltin(name)) return nullptr;
  if (std::strcmp(name, kIdProperty) == 0) return jsc_value_new_number(context, static_cast<double>(sited->id));
  if (!sited->dispatch) {
    jsc_context_throw(context, (std::string("The object's page has gone; \"") + name + "\" cannot be read").c_str());
    return nullptr;
  }
  DISPID id;
  if (!FindMember(sited, name, &id)) {
    ThrowUnknownMember(context, name);
    return nullptr;
  }
  ComPtr<IDispatch> target = sited->dispatch;
  g_callerPage = sited->pageId;
  Variant result;
  HRESULT hr = target->Invoke(id, DISPATCH_PROPERTYGET, DispArgs{}, &result);
  if (SUCCEEDED(hr)) return FromVariant(context, *sited, result);
  if (hr != DISP_E_MEMBERNOTFOUND && hr != DISP_E_BADPARAMCOUNT) {
    jsc_context_throw(context, (std::string("Reading \"") + name + "\" failed (" + HexCode(hr) + ")").c_str());
    return nullptr;
  }
  auto* member = new MemberData{sited, id, name};
  return jsc_value_new_function_variadic(
      context, name, G_CALLBACK(CallMember), member,
      [](gpointer data) {
        auto* member = static_cast<MemberData*>(data);
        DropLater(new SitedPtr(std::move(member->sited)));
        delete member;
      },
      JSC_TYPE_VALUE);
}

gboolean SetProperty(JSCClass*, JSCContext* context, gpointer instance, const char* name,
                     JSCValue* value) {
  auto& sited = *static_cast<SitedPtr*>(instance);
  DISPID id;
  if (!FindMember(sited, name, &id)) {
    if (sited->dispatch) ThrowUnknownMember(context, name);
    else jsc_context_throw(context, "The object's page has gone");
    return TRUE;
  }
  g_autoptr(GPtrArray) args = g_ptr_array_new();
  g_ptr_array_add(args, value);
  g_autoptr(JSCValue) result = Call(context, sited, id, name, DISPATCH_PROPERTYPUT, args);
  return TRUE;
}

JSCClass* ObjectClass(JSCContext* context) {
  auto* cls = static_cast<JSCClass*>(g_object_get_data(G_OBJECT(context), "pendrik-activex-class"));
  if (cls) return cls;
  static JSCClassVTable vtable = {GetProperty, SetProperty, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr};
  cls = jsc_context_register_class(context, "ActiveXObject", nullptr, &vtable,
                                   [](gpointer instance) { DropLater(static_cast<SitedPtr*>(instance)); });
  g_object_set_data(G_OBJECT(context), "pendrik-activex-class", cls);
  return cls;
}

JSCValue* WrapObject(JSCContext* context, const SitedPtr& sited) {
  g_sitedById[sited->id] = sited;
  return jsc_value_new_object(context, new SitedPtr(sited), ObjectClass(context));
}

// Loading and creating.

// The registered library, loaded once; null with `error` set on failure.
// A library loaded ahead of its first object on a thread of its own, while
// this process is still setting up its first page; the main thread takes it
// over when it first needs a library.
struct Preload {
  std::thread thread;
  std::string path;
  void* handle = nullptr;
  ~Preload() {
    if (thread.joinable()) thread.join();
  }
};
Preload g_preload;

// The library's own copy of the window functions normally reaches the host
// already (this module's symbols are global); a library bound to its own
// copy gets the host handed over here.
void* AdoptLibrary(const std::string& path, void* handle) {
  g_libraries[path] = handle;
  using SetHostFn = void (*)(WindowHost*);
  if (auto setHost = reinterpret_cast<SetHostFn>(dlsym(handle, "_Z13SetWindowHostP10WindowHost")))
    setHost(GetWindowHost());
  return handle;
}

void FinishPreload() {
  if (!g_preload.thread.joinable()) return;
  g_preload.thread.join();
  if (g_preload.handle && !g_libraries.count(g_preload.path)) AdoptLibrary(g_preload.path, g_preload.handle);
}

void* LoadServer(const InprocServer& server, std::string* error) {
  FinishPreload();
  auto it = g_libraries.find(server.path);
  if (it != g_libraries.end()) return it->second;
  if (!IsRegularFile(server.path)) {
    *error = "\"" + server.path + "\" is not a regular file";
    return nullptr;
  }
  void* handle = dlopen(server.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    *error = why ? why : "cannot load \"" + server.path + "\"";
    return nullptr;
  }
  return AdoptLibrary(server.path, handle);
}

// Creates the object of `progid`; on failure returns null with `error` set.
ComPtr<IDispatch> CreateObject(const std::string& progid, std::string* error) {
  InprocServer server;
  reg::Status status = ResolveInprocServer(progid, &server);
  if (!status) {
    *error = status.code == reg::Status::kNotFound
                 ? "no class is registered for \"" + progid + "\""
                 : "the registration of \"" + progid + "\" is not usable: " + status.message;
    return {};
  }
  std::string why;
  void* library = LoadServer(server, &why);
  if (!library) {
    *error = "cannot load the library of \"" + progid + "\": " + why;
    return {};
  }
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(library, kDllGetClassObject));
  if (!getClassObject) {
    *error = "the library of \"" + progid + "\" is no object server";
    return {};
  }
  ComPtr<IClassFactory> factory;
  HRESULT hr = getClassObject(server.clsid, IID_IClassFactory, factory.PutVoid());
  ComPtr<IDispatch> object;
  if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, IID_IDispatch, object.PutVoid());
  if (FAILED(hr) || !object) {
    *error = "cannot create \"" + progid + "\" (" + HexCode(hr) + ")";
    return {};
  }
  ComPtr<IObjectSafety> safety;
  DWORD supported = 0, enabled = 0;
  if (FAILED(object.As(IID_IObjectSafety, &safety)) ||
      FAILED(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled)) ||
      !(supported & INTERFACESAFE_FOR_UNTRUSTED_CALLER) ||
      FAILED(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                               INTERFACESAFE_FOR_UNTRUSTED_CALLER))) {
    *error = "\"" + progid + "\" is not safe for scripting";
    return {};
  }
  return object;
}

void OnPageHide(GPtrArray*, gpointer data) {
  auto* ctor = static_cast<CtorData*>(data);
  auto it = g_frames.find(ctor->frameId);
  if (it != g_frames.end() && it->second.generation == ctor->generation) {
    it->second.Release();
    g_frames.erase(it);
  }
}

// Gives a frame document its window and site (once): the window the
// component works on, and the site its objects are given.
void EnsureSite(JSCContext* context, FrameDoc& doc, const CtorData& ctor) {
  if (doc.site) return;
  auto window = std::make_unique<JsWindow>(doc.js);
  doc.window = window.get();
  g_windows.push_back(std::move(window));
  auto& browser = g_browsers[doc.pageId];
  if (!browser) browser = std::make_unique<PageBrowser>(doc.pageId);
  dom::Browser* view = g_popupPages.count(doc.pageId) ? nullptr : browser.get();
  doc.site = ComPtr<PageSite>::Adopt(new PageSite(doc.window, view));
  // Leaving the document releases its objects at once.
  g_autoptr(JSCValue) hide = jsc_value_new_function_variadic(
      context, "pendrikPageHide", G_CALLBACK(OnPageHide), new CtorData(ctor),
      [](gpointer d) { delete static_cast<CtorData*>(d); }, G_TYPE_NONE);
  g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
  g_autoptr(JSCValue) name = jsc_value_new_string(context, "pagehide");
  g_autoptr(JSCValue) r = jsc_value_object_invoke_method(global, "addEventListener", JSC_TYPE_VALUE, name,
                                                         JSC_TYPE_VALUE, hide, G_TYPE_NONE);
}

// The objects of the frame document that `ctor` belongs to, made on the first
// object; null when that document is no longer the frame's.
FrameDoc* DocFor(JSCContext* context, const CtorData& ctor) {
  auto it = g_frames.find(ctor.frameId);
  if (it == g_frames.end() || it->second.generation != ctor.generation) return nullptr;
  EnsureSite(context, it->second, ctor);
  return &it->second;
}

// Where the mouse was last seen over one of our documents, in screen pixels.
int g_cursorX = 0;
int g_cursorY = 0;
int NumberProperty(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) value = jsc_value_object_get_property(object, name);
  return value && jsc_value_is_number(value) ? jsc_value_to_int32(value) : 0;
}

void OnPointer(GPtrArray* args, gpointer) {
  if (!args || args->len < 1) return;
  auto* event = static_cast<JSCValue*>(g_ptr_array_index(args, 0));
  if (!jsc_value_is_object(event)) return;
  g_cursorX = NumberProperty(event, "screenX");
  g_cursorY = NumberProperty(event, "screenY");
}

// Follows the mouse in a document of ours (capturing, so that no page
// handler can hide it).
void TrackPointer(JSCContext* context) {
  g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
  for (const char* type : {"mousemove", "mouseover"}) {
    g_autoptr(JSCValue) handler = jsc_value_new_function_variadic(
        context, "pendrikPointer", G_CALLBACK(OnPointer), nullptr, nullptr, G_TYPE_NONE);
    g_autoptr(JSCValue) name = jsc_value_new_string(context, type);
    g_autoptr(JSCValue) capture = jsc_value_new_boolean(context, TRUE);
    g_autoptr(JSCValue) r = jsc_value_object_invoke_method(global, "addEventListener", JSC_TYPE_VALUE, name,
                                                           JSC_TYPE_VALUE, handler, JSC_TYPE_VALUE, capture,
                                                           G_TYPE_NONE);
  }
}

gpointer Construct(GPtrArray* args, gpointer data) {
  auto* ctor = static_cast<CtorData*>(data);
  JSCContext* context = jsc_context_get_current();
  if (!args || args->len < 1) {
    jsc_context_throw(context, "ActiveXObject needs a ProgID");
    return nullptr;
  }
  g_autofree gchar* s = jsc_value_to_string(static_cast<JSCValue*>(g_ptr_array_index(args, 0)));
  std::string progid = s ? s : "";
  FrameDoc* doc = DocFor(context, *ctor);
  if (!doc) {
    jsc_context_throw(context, "ActiveXObject: the page has gone");
    return nullptr;
  }
  std::string error;
  g_callerPage = doc->pageId;
  ComPtr<IDispatch> object = CreateObject(progid, &error);
  if (!object) {
    jsc_context_throw(context, ("ActiveXObject: " + error).c_str());
    return nullptr;
  }
  ComPtr<IObjectWithSite> withSite;
  if (SUCCEEDED(object.As(IID_IObjectWithSite, &withSite))) withSite->SetSite(doc->site.Get());
  auto sited = std::make_shared<Sited>();
  sited->dispatch = object;
  sited->js = doc->js;
  sited->window = doc->window;
  sited->pageId = doc->pageId;
  doc->Add(sited);
  g_sitedById[sited->id] = sited;
  return new SitedPtr(sited);
}

}  // namespace

bool IsOwnScheme(const char* uri) {
  return uri && g_ascii_strncasecmp(uri, "res:", 4) == 0;
}

void OnWindowObjectCleared(WebKitWebPage* page, WebKitFrame* frame) {
  uint64_t frameId = webkit_frame_get_id(frame);
  auto old = g_frames.find(frameId);
  if (old != g_frames.end()) {
    old->second.Release();
    g_frames.erase(old);
  }
  const char* uri = webkit_frame_get_uri(frame);
  if (!IsOwnScheme(uri)) return;
  uint64_t pageId = webkit_web_page_get_id(page);
  auto& browser = g_browsers[pageId];
  if (!browser) browser = std::make_unique<PageBrowser>(pageId);
  if (webkit_frame_is_main_frame(frame)) browser->SetUri(uri);

  g_autoptr(JSCContext) context = webkit_frame_get_js_context(frame);
  FrameDoc& doc = g_frames[frameId];
  doc.pageId = pageId;
  doc.generation = ++g_generation;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef global = webkit_frame_get_javascript_global_context(frame);
  G_GNUC_END_IGNORE_DEPRECATIONS
  doc.js = std::make_shared<JsFrame>(context, global, doc.generation);

  JSCClass* cls = ObjectClass(context);
  g_autoptr(JSCValue) constructor = jsc_class_add_constructor_variadic(
      cls, "ActiveXObject", G_CALLBACK(Construct), new CtorData{frameId, doc.generation},
      [](gpointer d) { delete static_cast<CtorData*>(d); }, G_TYPE_POINTER);
  jsc_context_set_value(context, "ActiveXObject", constructor);
  TrackPointer(context);
}

void MarkPopupPage(uint64_t pageId) { g_popupPages.insert(pageId); }

dom::Window* MainDocumentWindow(WebKitWebPage* page) {
  if (!page) return nullptr;
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  if (!frame) return nullptr;
  uint64_t frameId = webkit_frame_get_id(frame);
  auto it = g_frames.find(frameId);
  if (it == g_frames.end() || !it->second.js || !it->second.js->alive()) return nullptr;
  EnsureSite(it->second.js->context, it->second, CtorData{frameId, it->second.generation});
  return it->second.window;
}

uint64_t CallerPageId() { return g_callerPage; }

void CursorPosition(int* x, int* y) {
  *x = g_cursorX;
  *y = g_cursorY;
}

void ReleasePage(uint64_t pageId) {
  for (auto it = g_frames.begin(); it != g_frames.end();) {
    if (it->second.pageId == pageId) {
      it->second.Release();
      it = g_frames.erase(it);
    } else {
      ++it;
    }
  }
}

int LiveObjectCount() {
  int count = 0;
  for (auto& [id, doc] : g_frames)
    for (auto& object : doc.objects) {
      SitedPtr live = object.lock();
      count += live && live->dispatch ? 1 : 0;
    }
  return count;
}

void PreloadServer(const std::string& progid) {
  if (g_preload.thread.joinable()) return;
  g_preload.thread = std::thread([progid] {
    InprocServer server;
    if (!ResolveInprocServer(progid, &server)) return;
    // Only the loading: the library's objects are made on the main thread.
    if (void* handle = dlopen(server.path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      g_preload.path = server.path;
      g_preload.handle = handle;
    }
  });
}

}  // namespace bridge
