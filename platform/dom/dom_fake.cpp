/*
 * Backs the page interfaces with plain fields that a test sets up and inspects. Lookups walk the
 * document's element list in order and compare strings exactly, so tags must be given in the same
 * letter case; the body is found this way only if the test adds it to the list. Body writes and
 * scripts are recorded, and nothing is run.
 */
#include "platform/dom/dom_fake.h"

namespace dom {

std::u16string FakeElement::GetAttribute(const std::u16string& name) {
  // Uses find because operator[] would add an empty entry to the map the test inspects.
  auto it = attributes.find(name);
  return it == attributes.end() ? std::u16string() : it->second;
}

std::u16string FakeElement::Style(const std::u16string& property) {
  auto it = style.find(property);
  return it == style.end() ? std::u16string() : it->second;
}

std::shared_ptr<FakeElement> FakeDocument::Add(std::u16string tag, std::u16string id) {
  auto element = std::make_shared<FakeElement>(std::move(tag), std::move(id));
  elements.push_back(element);
  return element;
}

bool FakeDocument::SetBodyHtml(const std::u16string& html) {
  if (!body) return false;
  body->innerHtml = html;
  ++bodyWrites;
  // Forgets the parts of an earlier write; SetBodyHtmlInParts therefore stores its starts after
  // calling this.
  bodyParts.clear();
  return true;
}

bool FakeDocument::SetBodyHtmlInParts(const std::u16string& html, const std::vector<size_t>& starts) {
  if (!SetBodyHtml(html)) return false;
  bodyParts = starts;
  return true;
}

ElementPtr FakeDocument::ElementById(const std::u16string& id) {
  for (auto& element : elements)
    if (element->id == id) return element;
  return nullptr;
}

std::vector<ElementPtr> FakeDocument::ElementsByTagName(const std::u16string& tag) {
  std::vector<ElementPtr> found;
  for (auto& element : elements)
    if (element->tag == tag) found.push_back(element);
  return found;
}

ElementPtr FakeDocument::Anchor(const std::u16string& name) {
  for (auto& element : elements)
    if (element->tag == u"A" && element->GetAttribute(u"name") == name) return element;
  return nullptr;
}

std::vector<StyleSheetInfo> FakeDocument::StyleSheets() {
  std::vector<StyleSheetInfo> infos;
  for (auto& sheet : sheets) infos.push_back({sheet.href});
  return infos;
}

bool FakeDocument::SetStyleSheetText(int index, const std::u16string& cssText) {
  if (index < 0 || index >= static_cast<int>(sheets.size())) return false;
  sheets[index].text = cssText;
  return true;
}

void FakeDocument::CreateStyleSheet(const std::u16string& href, int index) {
  // An index out of range appends: with two sheets, 5 or -1 becomes 2.
  if (index < 0 || index > static_cast<int>(sheets.size())) index = static_cast<int>(sheets.size());
  sheets.insert(sheets.begin() + index, Sheet{href, {}});
}

namespace {
uint64_t g_nextFrameId = 1;
}

FakeWindow::FakeWindow() : frameId(g_nextFrameId++) {}

bool FakeWindow::Screen(ScreenInfo& out) {
  if (!hasScreen) return false;
  out = screen;
  return true;
}

void FakeWindow::ScrollTo(int x, int y) {
  // Negative positions stop at 0, also for ScrollBy: from 30, a move of -50 ends at 0. There is no
  // upper limit.
  scrollX = x < 0 ? 0 : x;
  scrollY = y < 0 ? 0 : y;
  if (document.body) document.body->scrollTop = scrollY;
}

bool FakeWindow::ExecScript(const std::u16string& code) {
  scripts.push_back(code);
  return scriptResult;
}

HRESULT FakePageSite::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IPageSite) {
    *out = static_cast<IPageSite*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG FakePageSite::Release() {
  // The count is kept in a local because refs_ is gone after the delete. The window and browser
  // are not owned and outlive the site.
  ULONG count = refs_.Decrement();
  if (count == 0) delete this;
  return count;
}

}  // namespace dom
