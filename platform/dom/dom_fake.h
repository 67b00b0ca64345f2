// An in-memory page for unit tests of the component: every member reads and
// writes plain fields that the test sets up and inspects. No HTML is parsed;
// the elements a test needs are added to the document's list.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dom/dom.h"
#include "platform/dom/pagesite.h"

namespace dom {

class FakeElement : public Element, public std::enable_shared_from_this<FakeElement> {
 public:
  FakeElement() = default;
  explicit FakeElement(std::u16string tagName, std::u16string elementId = {})
      : tag(std::move(tagName)), id(std::move(elementId)) {}

  std::u16string tag, id, className, title, innerText, innerHtml, outerHtml;
  std::map<std::u16string, std::u16string> attributes;
  std::map<std::u16string, std::u16string> style;
  std::weak_ptr<FakeElement> parent, offsetParent;
  int offsetTop = 0, offsetHeight = 0;
  int scrollTop = 0, scrollHeight = 0;

  std::u16string TagName() override { return tag; }
  std::u16string Id() override { return id; }
  std::u16string ClassName() override { return className; }
  std::u16string Title() override { return title; }
  std::u16string InnerText() override { return innerText; }
  std::u16string InnerHtml() override { return innerHtml; }
  void SetInnerHtml(const std::u16string& html) override { innerHtml = html; }
  std::u16string OuterHtml() override { return outerHtml; }
  std::u16string GetAttribute(const std::u16string& name) override;
  void SetAttribute(const std::u16string& name, const std::u16string& value) override {
    attributes[name] = value;
  }
  ElementPtr Parent() override { return parent.lock(); }
  ElementPtr OffsetParent() override { return offsetParent.lock(); }
  int OffsetTop() override { return offsetTop; }
  int OffsetHeight() override { return offsetHeight; }
  int ScrollTop() override { return scrollTop; }
  void SetScrollTop(int top) override { scrollTop = top; }
  int ScrollHeight() override { return scrollHeight; }
  std::u16string Style(const std::u16string& property) override;
  void SetStyle(const std::u16string& property, const std::u16string& value) override {
    style[property] = value;
  }
};

class FakeEvent : public Event {
 public:
  std::u16string type;
  int button = 0, keyCode = 0;
  bool altKey = false, ctrlKey = false, shiftKey = false;
  ElementPtr srcElement;
  bool cancelled = false;  // set by Cancel()

  std::u16string Type() override { return type; }
  int Button() override { return button; }
  int KeyCode() override { return keyCode; }
  bool AltKey() override { return altKey; }
  bool CtrlKey() override { return ctrlKey; }
  bool ShiftKey() override { return shiftKey; }
  ElementPtr SrcElement() override { return srcElement; }
  void Cancel() override { cancelled = true; }
};

class FakeDocument : public Document {
 public:
  struct Sheet {
    std::u16string href;
    std::u16string text;
  };

  std::u16string url, title;
  // The body; null for a document without one. Its innerHtml is the body HTML.
  std::shared_ptr<FakeElement> body = std::make_shared<FakeElement>(u"BODY");
  // Elements found by id, tag and anchor name, in document order.
  std::vector<std::shared_ptr<FakeElement>> elements;
  std::vector<Sheet> sheets;
  std::u16string bgColor, fgColor, charset;
  std::u16string selectionText, selectionHtml;
  int bodyWrites = 0;
  // Where the parts of the last body written in parts began (empty: written
  // whole).
  std::vector<size_t> bodyParts;

  // Adds an element to the list and returns it.
  std::shared_ptr<FakeElement> Add(std::u16string tag, std::u16string id = {});

  std::u16string Url() override { return url; }
  std::u16string Title() override { return title; }
  void SetTitle(const std::u16string& text) override { title = text; }
  bool HasBody() override { return body != nullptr; }
  ElementPtr Body() override { return body; }
  std::u16string BodyHtml() override { return body ? body->innerHtml : std::u16string(); }
  bool SetBodyHtml(const std::u16string& html) override;
  bool SetBodyHtmlInParts(const std::u16string& html, const std::vector<size_t>& starts) override;
  ElementPtr ElementById(const std::u16string& id) override;
  std::vector<ElementPtr> ElementsByTagName(const std::u16string& tag) override;
  ElementPtr Anchor(const std::u16string& name) override;
  std::vector<StyleSheetInfo> StyleSheets() override;
  bool SetStyleSheetText(int index, const std::u16string& cssText) override;
  void CreateStyleSheet(const std::u16string& href, int index) override;
  std::u16string BgColor() override { return bgColor; }
  void SetBgColor(const std::u16string& colour) override { bgColor = colour; }
  void SetFgColor(const std::u16string& colour) override { fgColor = colour; }
  void SetCharset(const std::u16string& value) override { charset = value; }
  std::u16string SelectionText() override { return selectionText; }
  std::u16string SelectionHtml() override { return selectionHtml; }
};

class FakeWindow : public Window {
 public:
  FakeWindow();

  uint64_t frameId;
  FakeDocument document;
  bool hasDocument = true;
  std::shared_ptr<FakeEvent> event;  // null: no event being dispatched
  ScreenInfo screen{1280, 1024, 1280, 984};
  bool hasScreen = true;
  int scrollX = 0, scrollY = 0;
  int focusCount = 0;
  std::vector<std::u16string> scripts;  // every ExecScript, in order
  bool scriptResult = true;

  uint64_t FrameId() override { return frameId; }
  Document* GetDocument() override { return hasDocument ? &document : nullptr; }
  EventPtr CurrentEvent() override { return event; }
  bool Screen(ScreenInfo& out) override;
  // Scrolling also moves the body's scrollTop, as a page in quirks mode does.
  void ScrollTo(int x, int y) override;
  void ScrollBy(int dx, int dy) override { ScrollTo(scrollX + dx, scrollY + dy); }
  void Focus() override { ++focusCount; }
  bool ExecScript(const std::u16string& code) override;
};

class FakeBrowser : public Browser {
 public:
  HWND hostWindow = nullptr;
  std::u16string locationUrl;

  HWND HostWindow() override { return hostWindow; }
  std::u16string LocationUrl() override { return locationUrl; }
};

// A page site over a fake window and browser (either may be null). Created
// with one reference; it deletes itself at the last Release.
class FakePageSite : public IPageSite {
 public:
  FakePageSite(Window* window, Browser* browser) : window_(window), browser_(browser) {}

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override;
  Window* GetWindow() override { return window_; }
  Browser* GetBrowser() override { return browser_; }

 private:
  RefCount refs_;
  Window* window_;
  Browser* browser_;
};

}  // namespace dom
