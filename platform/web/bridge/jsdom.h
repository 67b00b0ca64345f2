// The page object model over the script context of one frame's document.
// Every read and write goes through the page's own script objects on the web
// process's main thread; a script error inside them reads as an empty value.
#pragma once
#include <JavaScriptCore/JSBase.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/dom/dom.h"

namespace bridge {

std::u16string Utf16(const char* utf8);
std::string Utf8(const std::u16string& text);

// The script context of one frame document while it lives.
struct JsFrame {
  JSCContext* context = nullptr;  // one reference; null once the document has gone
  JSGlobalContextRef global = nullptr;  // the same context for the engine's C calls (may be null)
  uint64_t frameId = 0;

  JsFrame(JSCContext* c, JSGlobalContextRef g, uint64_t id);
  ~JsFrame();
  void Detach();
  bool alive() const { return context != nullptr; }
};
using JsFramePtr = std::shared_ptr<JsFrame>;

// An element handle for a script value of the frame; null for anything but
// an element.
dom::ElementPtr WrapElement(const JsFramePtr& frame, JSCValue* value);
// True when the value is the frame's own window.
bool IsFrameWindow(const JsFramePtr& frame, JSCValue* value);

class JsDocument : public dom::Document {
 public:
  explicit JsDocument(JsFramePtr frame) : frame_(std::move(frame)) {}

  std::u16string Url() override;
  std::u16string Title() override;
  void SetTitle(const std::u16string& title) override;
  bool HasBody() override;
  dom::ElementPtr Body() override;
  std::u16string BodyHtml() override;
  bool SetBodyHtml(const std::u16string& html) override;
  bool SetBodyHtmlInParts(const std::u16string& html, const std::vector<size_t>& starts) override;
  dom::ElementPtr ElementById(const std::u16string& id) override;
  std::vector<dom::ElementPtr> ElementsByTagName(const std::u16string& tag) override;
  dom::ElementPtr Anchor(const std::u16string& name) override;
  std::vector<dom::StyleSheetInfo> StyleSheets() override;
  bool SetStyleSheetText(int index, const std::u16string& cssText) override;
  void CreateStyleSheet(const std::u16string& href, int index) override;
  std::u16string BgColor() override;
  void SetBgColor(const std::u16string& colour) override;
  void SetFgColor(const std::u16string& colour) override;
  void SetCharset(const std::u16string& charset) override;
  std::u16string SelectionText() override;
  std::u16string SelectionHtml() override;

 private:
  JsFramePtr frame_;
};

class JsWindow : public dom::Window {
 public:
  explicit JsWindow(JsFramePtr frame) : frame_(frame), document_(frame) {}

  uint64_t FrameId() override { return frame_->frameId; }
  dom::Document* GetDocument() override { return frame_->alive() ? &document_ : nullptr; }
  dom::EventPtr CurrentEvent() override;
  bool Screen(dom::ScreenInfo& screen) override;
  void ScrollTo(int x, int y) override;
  void ScrollBy(int dx, int dy) override;
  void Focus() override;
  bool ExecScript(const std::u16string& code) override;

  const JsFramePtr& frame() const { return frame_; }

 private:
  JsFramePtr frame_;
  JsDocument document_;
};

}  // namespace bridge
