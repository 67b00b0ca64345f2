// The site a page gives to the objects its script creates. The host passes
// it to IObjectWithSite::SetSite; the object asks it for IPageSite to reach
// the page's window and the view that shows it.
#pragma once
#include "platform/com/unknown.h"
#include "platform/dom/dom.h"

inline constexpr IID IID_IPageSite{0x99C30CE3, 0x560D, 0x434E,
                                   {0xB7, 0x13, 0x92, 0x35, 0xE8, 0xA1, 0xCF, 0x0A}};

class IPageSite : public IUnknown {
 public:
  // The window of the page the object was created in. It stays valid as long
  // as the object holds the site; once the page has gone it reads as empty.
  virtual dom::Window* GetWindow() = 0;
  // The view that shows the page; null when the page has none of its own
  // (the preview pop-up's document).
  virtual dom::Browser* GetBrowser() = 0;
};

inline constexpr IID IID_IPageObject{0x8C510D2F, 0xE81A, 0x48F8,
                                     {0xB4, 0x1E, 0x5C, 0x5D, 0x66, 0x57, 0xA7, 0xEF}};

// A page object that a script passed to a member (an element, or a page's
// window): the VT_DISPATCH argument answers IPageObject.
class IPageObject : public IUnknown {
 public:
  // The element; null when the object is no element.
  virtual dom::ElementPtr GetElement() = 0;
  // The window, valid as the site's window is; null when it is no window.
  virtual dom::Window* GetWindow() = 0;
};
