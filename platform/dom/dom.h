// The page object model the component works on: the window of a page, its
// document, elements, the event being dispatched and the browser view that
// shows the page.
//
// In the reader the bridge implements it over the page's script context; unit
// tests use the in-memory fake of dom_fake.h. Texts are UTF-16, as the BSTRs
// the component converts them from and to.
//
// Lifetime: Windows and Browsers belong to the bridge, which keeps every one
// it hands out for the life of the process; objects sited on a page are
// released as soon as its document goes, and from then on its Window reads as
// empty (no document) and ignores writes. A Window's Document is owned by the
// Window. Elements and events are handles that the caller holds as long as
// it likes; once their page has gone they read as empty and ignore writes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace dom {

using ElementPtr = std::shared_ptr<Element>;
using EventPtr = std::shared_ptr<Event>;

class Element {
 public:
  virtual ~Element() = default;

  // Tag name in upper case ("A", "DIV", "SUP").
  virtual std::u16string TagName() = 0;
  virtual std::u16string Id() = 0;
  virtual std::u16string ClassName() = 0;
  virtual std::u16string Title() = 0;
  virtual std::u16string InnerText() = 0;
  virtual std::u16string InnerHtml() = 0;
  virtual void SetInnerHtml(const std::u16string& html) = 0;
  virtual std::u16string OuterHtml() = 0;
  // The attribute as written in the page; empty when absent.
  virtual std::u16string GetAttribute(const std::u16string& name) = 0;
  virtual void SetAttribute(const std::u16string& name, const std::u16string& value) = 0;

  virtual ElementPtr Parent() = 0;
  virtual ElementPtr OffsetParent() = 0;
  virtual int OffsetTop() = 0;
  virtual int OffsetHeight() = 0;
  virtual int ScrollTop() = 0;
  virtual void SetScrollTop(int top) = 0;
  virtual int ScrollHeight() = 0;

  // One property of the inline style, by its script name ("backgroundColor").
  virtual std::u16string Style(const std::u16string& property) = 0;
  virtual void SetStyle(const std::u16string& property, const std::u16string& value) = 0;
};

// The event being dispatched when it was taken; reads stay valid afterwards.
class Event {
 public:
  virtual ~Event() = default;

  virtual std::u16string Type() = 0;
  // 1 left, 2 right, 4 middle; 0 for events without a button.
  virtual int Button() = 0;
  // For key presses, and for key-downs of keys that give a character, the
  // character code of the key press: "+" is 43, blank 32, Ctrl+C 3, Ctrl+X 24,
  // Ctrl+Enter 10. Other events: the event's keyCode.
  virtual int KeyCode() = 0;
  virtual bool AltKey() = 0;
  virtual bool CtrlKey() = 0;
  virtual bool ShiftKey() = 0;
  virtual ElementPtr SrcElement() = 0;
  // Stops the bubbling (cancelBubble) and the default action (returnValue
  // false). Only has an effect while the event is still being dispatched.
  virtual void Cancel() = 0;
};

struct StyleSheetInfo {
  // The address as the page wrote it ("bible.css"); empty for a sheet of a
  // style element.
  std::u16string href;
};

class Document {
 public:
  virtual ~Document() = default;

  // The page's address.
  virtual std::u16string Url() = 0;
  virtual std::u16string Title() = 0;
  virtual void SetTitle(const std::u16string& title) = 0;

  virtual bool HasBody() = 0;
  virtual ElementPtr Body() = 0;
  // innerHTML of the body; empty when there is none. Setting it runs the
  // page's reactions (and so possibly calls into the component) at once.
  virtual std::u16string BodyHtml() = 0;
  virtual bool SetBodyHtml(const std::u16string& html) = 0;
  // The same body written in parts that begin at the positions `starts`
  // (the first is 0): a long page of lines, each part ending with a line
  // break and every element closed. The page may show the first part
  // before the others are in, and lays each part out only when it comes
  // into view; what it shows is what SetBodyHtml would show.
  virtual bool SetBodyHtmlInParts(const std::u16string& html, const std::vector<size_t>& starts) {
    (void)starts;
    return SetBodyHtml(html);
  }

  virtual ElementPtr ElementById(const std::u16string& id) = 0;
  virtual std::vector<ElementPtr> ElementsByTagName(const std::u16string& tag) = 0;
  // The first anchor (A element with a name) of that name, or null.
  virtual ElementPtr Anchor(const std::u16string& name) = 0;

  // The document's style sheets in order.
  virtual std::vector<StyleSheetInfo> StyleSheets() = 0;
  // Replaces the whole text of sheet index; false when there is no such sheet.
  virtual bool SetStyleSheetText(int index, const std::u16string& cssText) = 0;
  // Adds a sheet linked to href (relative to the page) at index.
  virtual void CreateStyleSheet(const std::u16string& href, int index) = 0;

  virtual std::u16string BgColor() = 0;
  virtual void SetBgColor(const std::u16string& colour) = 0;
  virtual void SetFgColor(const std::u16string& colour) = 0;
  virtual void SetCharset(const std::u16string& charset) = 0;

  // The current selection as plain text, and as HTML with upper-case tag
  // names ("<BR>", "<SUP>"); empty when nothing is selected.
  virtual std::u16string SelectionText() = 0;
  virtual std::u16string SelectionHtml() = 0;
};

struct ScreenInfo {
  int width = 0;
  int height = 0;
  int availWidth = 0;
  int availHeight = 0;
};

class Window {
 public:
  virtual ~Window() = default;

  // Identity of the frame's document, unique in the process, never reused.
  virtual uint64_t FrameId() = 0;
  // Null while the document is being torn down.
  virtual Document* GetDocument() = 0;
  // The event being dispatched now, or null.
  virtual EventPtr CurrentEvent() = 0;
  // False when the window has no screen object.
  virtual bool Screen(ScreenInfo& screen) = 0;

  virtual void ScrollTo(int x, int y) = 0;
  virtual void ScrollBy(int dx, int dy) = 0;
  virtual void Focus() = 0;
  // Runs script text in the page; false when it threw.
  virtual bool ExecScript(const std::u16string& code) = 0;
};

// The view that shows a page.
class Browser {
 public:
  virtual ~Browser() = default;

  // The reader's window that holds the view: the target of window message
  // 8001 (page title).
  virtual HWND HostWindow() = 0;
  // Address of the page the view shows.
  virtual std::u16string LocationUrl() = 0;
};

}  // namespace dom
