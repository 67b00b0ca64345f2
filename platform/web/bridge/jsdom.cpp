/*
 * Implements the document, window, element and event interfaces of the bridge on the script values
 * of one frame. A call first checks that the frame is still alive and gives an empty result if it
 * is not, then silences script errors for its duration, reads or writes the script object and
 * converts the outcome. Handles share the frame object, so they may outlive the document, whose
 * engine references are dropped by Detach. Text crosses the boundary as UTF-8 while callers see
 * UTF-16. Work that is awkward through the C interface goes to a script object of helpers,
 * evaluated on first use and kept with the frame's context.
 */
#include "platform/web/bridge/jsdom.h"

#include <JavaScriptCore/JSContextRef.h>
#include <dlfcn.h>
#include <glib.h>

namespace bridge {

// Gives an empty string for null and for bytes that are not valid UTF-8, so a caller cannot tell
// either from empty text. The length comes from the converter and counts UTF-16 units: a four-byte
// character gives n = 2, a surrogate pair.
std::u16string Utf16(const char* utf8) {
  if (!utf8) return {};
  glong n = 0;
  g_autofree gunichar2* w = g_utf8_to_utf16(utf8, -1, nullptr, &n, nullptr);
  if (!w) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(w), n);
}

// The reverse of Utf16. One unpaired surrogate makes the converter refuse the text, and the result
// is then empty rather than partly converted; cutting a string between the two halves of a pair
// therefore loses all of it.
std::string Utf8(const std::u16string& text) {
  glong n = 0;
  g_autofree gchar* s = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()),
                                        static_cast<glong>(text.size()), nullptr, &n, nullptr);
  if (!s) return {};
  return std::string(s, n);
}

// Takes a reference of its own on both the context and the global context, so the caller keeps its
// own to release. The global context may be null, and CollectSoon then has nothing to collect.
JsFrame::JsFrame(JSCContext* c, JSGlobalContextRef g, uint64_t id)
    : context(JSC_CONTEXT(g_object_ref(c))), global(g ? JSGlobalContextRetain(g) : nullptr), frameId(id) {}

JsFrame::~JsFrame() { Detach(); }

// Lets go of the engine while handles may still share this object. The members are nulled as they
// are released, so the destructor can run this again after an explicit call without a second
// release.
void JsFrame::Detach() {
  if (global) JSGlobalContextRelease(std::exchange(global, nullptr));
  if (context) g_object_unref(std::exchange(context, nullptr));
}

namespace {

// Owns one reference of a script value.
class Val {
 public:
  Val() = default;
  // Takes over the caller's reference and adds none. That suits calls that return a new reference;
  // a borrowed pointer needs a g_object_ref first, or it would be released once too often.
  explicit Val(JSCValue* v) : v_(v) {}
  Val(const Val&) = delete;
  Val& operator=(const Val&) = delete;
  // The moved-from value is left null so that its destructor releases nothing. Copying is deleted
  // because two owners would both release the one reference.
  Val(Val&& o) noexcept : v_(std::exchange(o.v_, nullptr)) {}
  ~Val() {
    if (v_) g_object_unref(v_);
  }
  // The pointer is borrowed and is good only while this object lives. In a call such as f(Str(c,
  // text).get()) the temporary lasts until the end of the full expression, which is long enough
  // for the call.
  JSCValue* get() const { return v_; }
  // Null for a missing, null or undefined value.
  bool object() const { return v_ && jsc_value_is_object(v_); }
  // This is not script truthiness: false, 0 and the empty string count as present here. It tells
  // whether there is a value to convert at all.
  explicit operator bool() const {
    return v_ && !jsc_value_is_undefined(v_) && !jsc_value_is_null(v_);
  }

  // Reading from anything but an object gives an empty value instead of an error, so lookups can
  // be chained: doc["body"]["innerHTML"].Str() is an empty string when there is no body.
  Val operator[](const char* name) const {
    if (!object()) return Val();
    return Val(jsc_value_object_get_property(v_, name));
  }
  void Set(const char* name, JSCValue* value) const {
    if (object()) jsc_value_object_set_property(v_, name, value);
  }
  std::u16string Str() const {
    // Without this test a missing property would come out as the text "undefined" or "null".
    if (!*this) return {};
    g_autofree gchar* s = jsc_value_to_string(v_);
    return Utf16(s);
  }
  int Int() const { return *this ? jsc_value_to_int32(v_) : 0; }
  bool Bool() const { return *this && jsc_value_to_boolean(v_); }

 private:
  JSCValue* v_ = nullptr;
};

// While it lives, script errors raised by the bridge's own calls into the
// page are dropped instead of reaching the page's script.
class Quiet {
 public:
  // The handler is given the address of `threw`, so the object must stay where it was made until
  // it is destroyed. Handlers form a stack on the context and the innermost one gets the error:
  // when two of these are nested, an error inside the inner one leaves the outer `threw` false.
  explicit Quiet(JSCContext* context) : context_(context) {
    jsc_context_push_exception_handler(
        context, [](JSCContext*, JSCException*, gpointer data) { *static_cast<bool*>(data) = true; },
        &threw, nullptr);
  }
  // Pops whichever handler is on top, so these objects must end in the reverse order of their
  // making, as local variables do.
  ~Quiet() { jsc_context_pop_exception_handler(context_); }
  bool threw = false;

 private:
  JSCContext* context_;
};

Val Global(const JsFramePtr& frame) { return Val(jsc_context_get_global_object(frame->context)); }

// The text is handed over as a C string, so it ends at the first NUL character.
Val Str(JSCContext* context, const std::u16string& text) {
  return Val(jsc_value_new_string(context, Utf8(text).c_str()));
}

// A full collection of the script objects of the engine that runs the
// frame, on the main loop's next turn (the frame may be gone by then). The
// engine's own schedule lets the text of a long list written over pile up
// for many writes; collecting once the list is in gives it back before the
// next one. The engine's library has a synchronous collection; where it
// lacks it the engine is only told that a graph of objects was dropped.
void CollectSoon(const JsFramePtr& frame) {
  // The idle source gets a weak pointer on the heap, so a waiting collection does not keep a
  // closed frame alive.
  g_idle_add(
      [](gpointer data) {
        // Takes ownership of the heap pointer at once, so that each return below frees it.
        std::unique_ptr<std::weak_ptr<JsFrame>> weak(static_cast<std::weak_ptr<JsFrame>*>(data));
        JsFramePtr frame = weak->lock();
        // A frame can still be locked after Detach because handles share it; its global context is
        // null by then and must not be passed to the engine.
        if (!frame || !frame->global) return G_SOURCE_REMOVE;
        using CollectFn = void (*)(JSContextRef);
        // Looked up at the first collection and kept for the process, including a null result when
        // the symbol is absent.
        static auto collectNow =
            reinterpret_cast<CollectFn>(dlsym(RTLD_DEFAULT, "JSSynchronousGarbageCollectForDebugging"));
        if (collectNow) collectNow(frame->global);
        else JSGarbageCollect(frame->global);
        // Removes the source, so one request leads to one collection.
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<JsFrame>(frame));
}

// Helpers that are easier to say in script, made once per document.
const char kHelpers[] = R"JS(({
  button: function (e) {
    if (!(e instanceof MouseEvent)) return 0;
    return e.button == 0 ? 1 : e.button == 1 ? 4 : e.button == 2 ? 2 : 0;
  },
  keyCode: function (e) {
    var key = e.key || "";
    if (e.type == "keypress" || e.type == "keydown") {
      if (key == "Enter") return e.ctrlKey ? 10 : 13;
      if (key.length == 1) {
        var c = key.charCodeAt(0);
        return e.ctrlKey && /[a-z]/i.test(key) ? c & 31 : c;
      }
      if (e.type == "keypress") return e.keyCode || e.charCode;
    }
    return e.keyCode;
  },
  anchor: function (name) {
    var list = document.anchors;
    for (var i = 0; i < list.length; i++) if (list[i].name == name) return list[i];
    return null;
  },
  sheets: function () {
    var out = [], list = document.styleSheets;
    for (var i = 0; i < list.length; i++) {
      var n = list[i].ownerNode;
      out.push(n && n.tagName == "LINK" ? (n.getAttribute("href") || "") : "");
    }
    return out;
  },
  setSheet: function (index, text) {
    var sheet = document.styleSheets[index];
    if (!sheet) return false;
    var owner = sheet.ownerNode;
    if (owner && owner.tagName == "STYLE") { owner.textContent = text; return true; }
    var parsed = document.createElement("style");
    parsed.textContent = text;
    (document.head || document.documentElement).appendChild(parsed);
    var rules = [];
    try {
      var list = parsed.sheet.cssRules;
      for (var i = 0; i < list.length; i++) rules.push(list[i].cssText);
    } finally { parsed.parentNode.removeChild(parsed); }
    while (sheet.cssRules.length) sheet.deleteRule(0);
    for (var k = 0; k < rules.length; k++) sheet.insertRule(rules[k], k);
    return true;
  },
  createSheet: function (href, index) {
    var link = document.createElement("link");
    link.rel = "stylesheet";
    link.href = href;
    var list = document.styleSheets;
    var before = index < list.length ? list[index].ownerNode : null;
    if (before && before.parentNode) before.parentNode.insertBefore(link, before);
    else (document.head || document.documentElement).appendChild(link);
  },
  // The body written in parts: html from each start to the next, each in a
  // block of its own that the engine lays out only near the view (sized by
  // a guess from its lines until then), the first at once and the others
  // one a task after the first has been painted. A later change of the
  // body ends the writing; `done` is called a task after the writing has
  // ended. No script object is made for a part's block, so that a page
  // written over frees its parts at once.
  writeParts: function (body, html, starts, done) {
    var style = getComputedStyle(body);
    var line = parseFloat(style.lineHeight) || 29, em = parseFloat(style.fontSize) || 16;
    var width = Math.max(body.clientWidth, 100);
    function part(i) {
      var text = html.substring(starts[i], i + 1 < starts.length ? starts[i + 1] : html.length);
      var breaks = text.split("<br>").length - 1;
      var lines = breaks + Math.ceil(text.length * 0.6 * em / width);
      return '<div style="content-visibility:auto;contain-intrinsic-size:auto ' + Math.ceil(lines * line) +
             'px">' + text + "</div>";
    }
    // Any change of the body's children but the writing's own ends it.
    var changed = false, i = 1;
    var watch = new MutationObserver(function () { changed = true; watch.disconnect(); });
    body.innerHTML = part(0);
    watch.observe(body, {childList: true});
    function next() {
      watch.disconnect();
      if (changed) return setTimeout(done, 0);
      body.insertAdjacentHTML("beforeend", part(i++));
      if (i == starts.length) return setTimeout(done, 0);
      watch.observe(body, {childList: true});
      setTimeout(next, 0);
    }
    if (starts.length > 1) requestAnimationFrame(function () { setTimeout(next, 0); });
  },
  isWindow: function (v) { return v === window; },
  isElement: function (v) { return v instanceof Element; },
  selText: function () { var s = window.getSelection(); return s ? String(s) : ""; },
  selHtml: function () {
    var s = window.getSelection();
    if (!s || !s.rangeCount) return "";
    var box = document.createElement("div");
    for (var i = 0; i < s.rangeCount; i++) box.appendChild(s.getRangeAt(i).cloneContents());
    return box.innerHTML.replace(/<\/?[a-zA-Z][a-zA-Z0-9]*/g, function (t) { return t.toUpperCase(); });
  }
}))JS";

// Calls helper `name` with the given arguments (script values).
Val Helper(const JsFramePtr& frame, const char* name, std::initializer_list<JSCValue*> args) {
  JSCContext* c = frame->context;
  // Kept off the page's global object, on the context wrapper that the frame
  // holds.
  auto* cached = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(c), "pendrik-dom-helpers"));
  // If the evaluation fails nothing is stored, and the next call tries again.
  if (!cached) {
    g_autoptr(JSCValue) evaluated = jsc_context_evaluate(c, kHelpers, -1);
    if (!evaluated || !jsc_value_is_object(evaluated)) return Val();
    cached = evaluated;
    // The context takes over the reference here, and `cached` goes on as a borrowed pointer to the
    // same object. The helpers are released with the context wrapper or when the data is replaced.
    g_object_set_data_full(G_OBJECT(c), "pendrik-dom-helpers", g_steal_pointer(&evaluated), g_object_unref);
  }
  // An unknown helper name ends as an empty value, which callers read as false, 0 or empty text.
  // Errors thrown by a helper are not caught here, so the caller must have a Quiet in force.
  Val fn(jsc_value_object_get_property(cached, name));
  if (!fn.get() || !jsc_value_is_function(fn.get())) return Val();
  return Val(jsc_value_function_callv(fn.get(), static_cast<guint>(args.size()),
                                      const_cast<JSCValue**>(args.begin())));
}

// Handle on one script element. Property reads go through Get, so once the frame is dead they give
// empty text, 0 or a null element, and the setters do nothing. Values are read from the page at
// each call and are not kept.
class JsElement : public dom::Element {
 public:
  // Adds a reference of its own, since the Val that the value usually comes from releases its
  // reference when it goes out of scope.
  JsElement(JsFramePtr frame, JSCValue* value)
      : frame_(std::move(frame)), value_(JSC_VALUE(g_object_ref(value))) {}
  ~JsElement() override { g_object_unref(value_); }

  std::u16string TagName() override { return Get("tagName").Str(); }
  std::u16string Id() override { return Get("id").Str(); }
  std::u16string ClassName() override { return Get("className").Str(); }
  std::u16string Title() override { return Get("title").Str(); }
  std::u16string InnerText() override { return Get("innerText").Str(); }
  std::u16string InnerHtml() override { return Get("innerHTML").Str(); }
  void SetInnerHtml(const std::u16string& html) override { SetString("innerHTML", html); }
  std::u16string OuterHtml() override { return Get("outerHTML").Str(); }
  // An absent attribute comes back from script as null and so reads as an empty string, the same
  // as an attribute that is present but empty.
  std::u16string GetAttribute(const std::u16string& name) override {
    if (!frame_->alive()) return {};
    Quiet quiet(frame_->context);
    Val v(jsc_value_object_invoke_method(value_, "getAttribute", G_TYPE_STRING,
                                         Utf8(name).c_str(), G_TYPE_NONE));
    return v.Str();
  }
  void SetAttribute(const std::u16string& name, const std::u16string& value) override {
    if (!frame_->alive()) return;
    Quiet quiet(frame_->context);
    // Wrapped in a temporary Val only to release the returned value.
    Val(jsc_value_object_invoke_method(value_, "setAttribute", G_TYPE_STRING, Utf8(name).c_str(),
                                       G_TYPE_STRING, Utf8(value).c_str(), G_TYPE_NONE));
  }
  dom::ElementPtr Parent() override { return Wrap(Get("parentElement")); }
  dom::ElementPtr OffsetParent() override { return Wrap(Get("offsetParent")); }
  int OffsetTop() override { return Get("offsetTop").Int(); }
  int OffsetHeight() override { return Get("offsetHeight").Int(); }
  int ScrollTop() override { return Get("scrollTop").Int(); }
  void SetScrollTop(int top) override {
    if (!frame_->alive()) return;
    Quiet quiet(frame_->context);
    Val n(jsc_value_new_number(frame_->context, top));
    jsc_value_object_set_property(value_, "scrollTop", n.get());
  }
  int ScrollHeight() override { return Get("scrollHeight").Int(); }
  // Reads the element's inline style, not the computed one: a property set by a style sheet gives
  // an empty string. The name goes to the script style object as it is.
  std::u16string Style(const std::u16string& property) override {
    return Get("style")[Utf8(property).c_str()].Str();
  }
  void SetStyle(const std::u16string& property, const std::u16string& value) override {
    if (!frame_->alive()) return;
    Quiet quiet(frame_->context);
    Val style = Val(jsc_value_object_get_property(value_, "style"));
    style.Set(Utf8(property).c_str(), Str(frame_->context, value).get());
  }

  // An element handle for a script value; null for anything but an object.
  static dom::ElementPtr Wrap(const JsFramePtr& frame, const Val& v) {
    // Checks that it has an object, not that the object is an element, so it is for results that
    // the DOM itself limits to an element or null. WrapElement does the stricter test.
    if (!v.object()) return nullptr;
    return std::make_shared<JsElement>(frame, v.get());
  }

 private:
  // The common path of the property getters: a dead frame gives an empty value, which the
  // conversions of Val turn into a harmless default.
  Val Get(const char* name) {
    if (!frame_->alive()) return Val();
    Quiet quiet(frame_->context);
    return Val(jsc_value_object_get_property(value_, name));
  }
  void SetString(const char* name, const std::u16string& text) {
    if (!frame_->alive()) return;
    Quiet quiet(frame_->context);
    jsc_value_object_set_property(value_, name, Str(frame_->context, text).get());
  }
  dom::ElementPtr Wrap(const Val& v) { return Wrap(frame_, v); }

  JsFramePtr frame_;
  JSCValue* value_;
};

// Event details are copied out at construction, so the plain getters need no live frame. Cancel
// still needs one, as it writes to the script event.
class JsEvent : public dom::Event {
 public:
  // The event must be an object, as it is referenced without a test, and a Quiet must be in force
  // for the reads and helper calls. CurrentEvent sees to both.
  JsEvent(const JsFramePtr& frame, const Val& event) : frame_(frame) {
    value_ = JSC_VALUE(g_object_ref(event.get()));
    type_ = event["type"].Str();
    // The helper maps script button numbers to a bit for each button: left 0 becomes 1, right 2
    // stays 2, middle 1 becomes 4. An event that is not a mouse event gives 0, which keeps it
    // distinct from the left button.
    button_ = Helper(frame, "button", {event.get()}).Int();
    // For keydown and keypress a one-character key gives its character code, so "a" gives 97
    // rather than the usual keydown code 65. With Ctrl a letter becomes its control code: 97 & 31
    // = 1. Enter gives 13, or 10 with Ctrl. Other types, such as keyup, keep the script's keyCode.
    keyCode_ = Helper(frame, "keyCode", {event.get()}).Int();
    alt_ = event["altKey"].Bool();
    ctrl_ = event["ctrlKey"].Bool();
    shift_ = event["shiftKey"].Bool();
    // The source of an event can be the window or the document, so the strict WrapElement is used
    // here and such a source reads as null.
    src_ = WrapElement(frame, event["srcElement"].get());
  }
  ~JsEvent() override { g_object_unref(value_); }

  std::u16string Type() override { return type_; }
  int Button() override { return button_; }
  int KeyCode() override { return keyCode_; }
  bool AltKey() override { return alt_; }
  bool CtrlKey() override { return ctrl_; }
  bool ShiftKey() override { return shift_; }
  dom::ElementPtr SrcElement() override { return src_; }
  // Setting cancelBubble stops the event from travelling further, and setting returnValue to false
  // cancels its default action. Both act on the script's own event object, so this has an effect
  // only while the event is being dispatched.
  void Cancel() override {
    if (!frame_->alive()) return;
    Quiet quiet(frame_->context);
    Val yes(jsc_value_new_boolean(frame_->context, TRUE));
    Val no(jsc_value_new_boolean(frame_->context, FALSE));
    jsc_value_object_set_property(value_, "cancelBubble", yes.get());
    jsc_value_object_set_property(value_, "returnValue", no.get());
  }

 private:
  JsFramePtr frame_;
  JSCValue* value_;
  std::u16string type_;
  int button_, keyCode_;
  bool alt_, ctrl_, shift_;
  dom::ElementPtr src_;
};

}  // namespace

// Returns null for a dead frame and for anything that is not an element. The test runs against
// this frame's own Element constructor, so an element made in another frame's document is refused
// too.
dom::ElementPtr WrapElement(const JsFramePtr& frame, JSCValue* value) {
  if (!frame->alive() || !value || !jsc_value_is_object(value)) return nullptr;
  Quiet quiet(frame->context);
  if (!Helper(frame, "isElement", {value}).Bool()) return nullptr;
  return std::make_shared<JsElement>(frame, value);
}

// Compares by identity with the window of this frame; the window of another frame gives false.
bool IsFrameWindow(const JsFramePtr& frame, JSCValue* value) {
  if (!frame->alive() || !value || !jsc_value_is_object(value)) return false;
  Quiet quiet(frame->context);
  return Helper(frame, "isWindow", {value}).Bool();
}

// Document

#define ALIVE_OR(result)                 \
  if (!frame_->alive()) return result;   \
  Quiet quiet(frame_->context);          \
  Val doc = Global(frame_)["document"]

std::u16string JsDocument::Url() {
  // The macro returns its argument when the frame is dead. Otherwise it declares `quiet` and
  // `doc`, which stay in force to the end of the function, so it must stand as a statement in the
  // function's own scope.
  ALIVE_OR({});
  return doc["URL"].Str();
}

std::u16string JsDocument::Title() {
  ALIVE_OR({});
  return doc["title"].Str();
}

void JsDocument::SetTitle(const std::u16string& title) {
  ALIVE_OR();
  doc.Set("title", Str(frame_->context, title).get());
}

// A document has no body while its head is still being parsed, so false does not mean that the
// frame is dead.
bool JsDocument::HasBody() {
  ALIVE_OR(false);
  return doc["body"].object();
}

dom::ElementPtr JsDocument::Body() {
  ALIVE_OR(nullptr);
  return JsElement::Wrap(frame_, doc["body"]);
}

std::u16string JsDocument::BodyHtml() {
  ALIVE_OR({});
  return doc["body"]["innerHTML"].Str();
}

// True means that the markup was assigned without a script error. A dead frame, a missing body and
// a throw during the write all give false.
bool JsDocument::SetBodyHtml(const std::u16string& html) {
  ALIVE_OR(false);
  Val body = doc["body"];
  if (!body.object()) return false;
  body.Set("innerHTML", Str(frame_->context, html).get());
  return !quiet.threw;
}

// `starts` holds ascending offsets in UTF-16 units, which are also the units of script strings, so
// they need no conversion. With starts 0, 500, 900 and 1200 units of text, the parts are 0-500,
// 500-900 and 900-1200. Text before the first start is not written, so the first should be 0.
// Since each part is parsed inside a block of its own, a start must not fall within an element or
// a tag.
bool JsDocument::SetBodyHtmlInParts(const std::u16string& html, const std::vector<size_t>& starts) {
  // With one part or none there is nothing to put off, so the body is written whole, from its
  // beginning, and no collection is asked for.
  if (starts.size() < 2) return SetBodyHtml(html);
  ALIVE_OR(false);
  Val body = doc["body"];
  if (!body.object()) return false;
  Val list(jsc_value_new_array(frame_->context, G_TYPE_NONE));
  for (size_t i = 0; i < starts.size(); ++i) {
    Val at(jsc_value_new_number(frame_->context, static_cast<double>(starts[i])));
    jsc_value_object_set_property_at_index(list.get(), static_cast<guint>(i), at.get());
  }
  // Once the list is in, what the page held before and the list's own text
  // are garbage.
  Val done(jsc_value_new_function_variadic(
      frame_->context, "pendrikPartsWritten",
      G_CALLBACK(+[](GPtrArray*, gpointer data) {
        // The function holds a weak pointer, as the page may go before the writing ends. The
        // pointer belongs to the script function and is deleted with it, not by this call.
        if (JsFramePtr frame = static_cast<std::weak_ptr<JsFrame>*>(data)->lock()) CollectSoon(frame);
      }),
      new std::weak_ptr<JsFrame>(frame_), [](gpointer data) { delete static_cast<std::weak_ptr<JsFrame>*>(data); },
      G_TYPE_NONE));
  // Returns once the first part is in the body; the helper's timers add the rest after control has
  // gone back to the main loop.
  Helper(frame_, "writeParts", {body.get(), Str(frame_->context, html).get(), list.get(), done.get()});
  // Tells of the first part only: an error in a later part happens after this Quiet has ended and
  // cannot be reported here.
  return !quiet.threw;
}

dom::ElementPtr JsDocument::ElementById(const std::u16string& id) {
  ALIVE_OR(nullptr);
  if (!doc.object()) return nullptr;
  Val e(jsc_value_object_invoke_method(doc.get(), "getElementById", G_TYPE_STRING,
                                       Utf8(id).c_str(), G_TYPE_NONE));
  return JsElement::Wrap(frame_, e);
}

// Copies the script's live list into a vector, so elements that are added or removed later do not
// change the result.
std::vector<dom::ElementPtr> JsDocument::ElementsByTagName(const std::u16string& tag) {
  std::vector<dom::ElementPtr> found;
  ALIVE_OR(found);
  if (!doc.object()) return found;
  Val list(jsc_value_object_invoke_method(doc.get(), "getElementsByTagName", G_TYPE_STRING,
                                          Utf8(tag).c_str(), G_TYPE_NONE));
  int n = list["length"].Int();
  for (int i = 0; i < n; ++i) {
    Val e(jsc_value_object_get_property_at_index(list.get(), i));
    if (auto element = JsElement::Wrap(frame_, e)) found.push_back(element);
  }
  return found;
}

// Takes the first named anchor whose name matches exactly, including case. No match gives null.
dom::ElementPtr JsDocument::Anchor(const std::u16string& name) {
  ALIVE_OR(nullptr);
  return JsElement::Wrap(frame_, Helper(frame_, "anchor", {Str(frame_->context, name).get()}));
}

// Gives one entry for each sheet in document order, so a position here is the index that
// SetStyleSheetText takes. A sheet from a link carries its href as written in the attribute, not
// resolved; other sheets have an empty one.
std::vector<dom::StyleSheetInfo> JsDocument::StyleSheets() {
  std::vector<dom::StyleSheetInfo> sheets;
  ALIVE_OR(sheets);
  Val list = Helper(frame_, "sheets", {});
  int n = list["length"].Int();
  for (int i = 0; i < n; ++i)
    sheets.push_back({Val(jsc_value_object_get_property_at_index(list.get(), i)).Str()});
  return sheets;
}

bool JsDocument::SetStyleSheetText(int index, const std::u16string& cssText) {
  ALIVE_OR(false);
  Val i(jsc_value_new_number(frame_->context, index));
  // A STYLE element simply gets new text. For other sheets the text is first parsed in a temporary
  // STYLE element, then the old rules are deleted and the parsed ones inserted at positions 0, 1,
  // 2 and so on to keep their order. An index with no sheet gives false, and so does a throw,
  // because the helper then returns no true value.
  return Helper(frame_, "setSheet", {i.get(), Str(frame_->context, cssText).get()}).Bool();
}

void JsDocument::CreateStyleSheet(const std::u16string& href, int index) {
  ALIVE_OR();
  Val i(jsc_value_new_number(frame_->context, index));
  // The new link goes before the owner of the sheet now at `index`, and otherwise at the end of
  // the head. With three sheets, index 1 places it between the first and the second, and index 3
  // places it last.
  Helper(frame_, "createSheet", {Str(frame_->context, href).get(), i.get()});
}

std::u16string JsDocument::BgColor() {
  ALIVE_OR({});
  return doc["bgColor"].Str();
}

// This is the old colour attribute of the body, so a background set by a style sheet wins over it.
void JsDocument::SetBgColor(const std::u16string& colour) {
  ALIVE_OR();
  doc.Set("bgColor", Str(frame_->context, colour).get());
}

void JsDocument::SetFgColor(const std::u16string& colour) {
  ALIVE_OR();
  doc.Set("fgColor", Str(frame_->context, colour).get());
}

// Pages are decoded as their response says; the character set of a document
// cannot change afterwards.
void JsDocument::SetCharset(const std::u16string&) {}

std::u16string JsDocument::SelectionText() {
  ALIVE_OR({});
  return Helper(frame_, "selText", {}).Str();
}

// Clones the selected ranges into a detached block, so the page is not changed. Tag names are put
// in upper case while attributes keep theirs: <a href="x"> becomes <A href="x">.
std::u16string JsDocument::SelectionHtml() {
  ALIVE_OR({});
  return Helper(frame_, "selHtml", {}).Str();
}

#undef ALIVE_OR

// Window

dom::EventPtr JsWindow::CurrentEvent() {
  if (!frame_->alive()) return nullptr;
  Quiet quiet(frame_->context);
  // The window has an event only while one is being dispatched; at other times this is undefined
  // and the result is null.
  Val event = Global(frame_)["event"];
  if (!event.object()) return nullptr;
  return std::make_shared<JsEvent>(frame_, event);
}

// On false `screen` is left as the caller passed it.
bool JsWindow::Screen(dom::ScreenInfo& screen) {
  if (!frame_->alive()) return false;
  Quiet quiet(frame_->context);
  Val s = Global(frame_)["screen"];
  if (!s.object()) return false;
  screen.width = s["width"].Int();
  screen.height = s["height"].Int();
  screen.availWidth = s["availWidth"].Int();
  screen.availHeight = s["availHeight"].Int();
  return true;
}

void JsWindow::ScrollTo(int x, int y) {
  if (!frame_->alive()) return;
  Quiet quiet(frame_->context);
  // The call's result is put in a Val only so that it is released; the same holds for the scroll
  // and focus calls below.
  Val(jsc_value_object_invoke_method(Global(frame_).get(), "scrollTo", G_TYPE_INT, x, G_TYPE_INT,
                                     y, G_TYPE_NONE));
}

void JsWindow::ScrollBy(int dx, int dy) {
  if (!frame_->alive()) return;
  Quiet quiet(frame_->context);
  Val(jsc_value_object_invoke_method(Global(frame_).get(), "scrollBy", G_TYPE_INT, dx, G_TYPE_INT,
                                     dy, G_TYPE_NONE));
}

void JsWindow::Focus() {
  if (!frame_->alive()) return;
  Quiet quiet(frame_->context);
  Val(jsc_value_object_invoke_method(Global(frame_).get(), "focus", G_TYPE_NONE));
}

// Runs the code in the global scope of the page, so functions and variables it declares stay for
// later scripts. Its value is dropped. False means that the frame is dead or that the code failed
// to parse or threw; the error itself goes to the Quiet and not to the page.
bool JsWindow::ExecScript(const std::u16string& code) {
  if (!frame_->alive()) return false;
  Quiet quiet(frame_->context);
  Val(jsc_context_evaluate(frame_->context, Utf8(code).c_str(), -1));
  return !quiet.threw;
}

}  // namespace bridge
