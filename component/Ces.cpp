// The element snapshot: what the current page event is and which element it
// happened on, in the component's GBK texts.
#include "component/Ces.h"

#include "component/HtmlText.h"

#include <cstring>
#include <string>

#include "platform/base/bstr.h"
#include "platform/dom/dom.h"

namespace {

// The browser's text as a BSTR would bring it, so the display switch of
// the traditional characters applies as to every text from the page.
void FromWide(TextString& out, const std::u16string& text) {
  BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  out.FromBstr(bstr);
  SysFreeString(bstr);
}

bool IsDayId(const TextString& id) { return id.IsGreater("000") && id.IsLess("479"); }

}  // namespace

void Ces::HrefFromOuterHtml(const TextString& outerHtml, TextString& href) {
  href.Empty();
  int attribute = outerHtml.Find("href=\"");
  if (attribute < 0) return;
  const int start = attribute + 6;
  const int quote = outerHtml.FindChar('"', start);
  if (quote <= start) return;
  TextString value(quote + 16);
  value.Left(outerHtml, quote);
  if (value.Find("about:blank") == start)
    value.Delete(0, start + 11);
  else
    value.Delete(0, start);
  if (std::strncmp(value.GetBuffer(), "about:", 6) == 0) value.Delete(0, 6);
  // The markup writes "&" and quotes of the address as references: the key
  // is the address as the page gave it.
  UnescapeHtmlText(value);
  href.Assign(value);
}

bool Ces::IsLinkLike(const TextString& tag, const TextString& id, const TextString& href) {
  if (tag.IsEqual("A") &&
      (IsDayId(id) || id.IsEqual("pch") || id.IsEqual("meta") || id.GetLength() == 0) &&
      href.Find("mailto:") < 0)
    return true;
  if (tag.IsEqual("U") || tag.IsEqual("B") || tag.IsEqual("S") || tag.IsEqual("SUP")) return true;
  return id.IsEqual("NTE");
}

void Ces::Capture(dom::Window* window) {
  layoutFlag = 1;
  linkLike = 0;
  tagName.Empty();
  id.Empty();
  href.Empty();
  innerText.Empty();
  title.Empty();
  innerHtml.Empty();
  screenWidth = screenHeight = 0;

  if (!window) return;
  dom::EventPtr event = window->CurrentEvent();
  if (!event) return;
  dom::ScreenInfo screen;
  if (window->Screen(screen)) {
    screenWidth = screen.width;
    screenHeight = screen.height;
  }
  keyCode = event->KeyCode();
  modifiers = (event->AltKey() ? 1 : 0) | (event->CtrlKey() ? 2 : 0) | (event->ShiftKey() ? 4 : 0);
  button = event->Button();

  dom::ElementPtr element = event->SrcElement();
  if (!element) return;
  FromWide(tagName, element->TagName());
  FromWide(id, element->Id());
  if (tagName.IsEqual("A")) {
    FromWide(title, element->Title());
    TextString outer(256);
    FromWide(outer, element->OuterHtml());
    HrefFromOuterHtml(outer, href);
  }
  linkLike = IsLinkLike(tagName, id, href) ? 1 : 0;
  if (linkLike) {
    FromWide(innerHtml, element->InnerHtml());
    FromWide(innerText, element->InnerText());
  }
}
