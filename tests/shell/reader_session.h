// The reader as a user meets it: started in an installation tree of the
// test's own with the demo Bible text, on the display the test runs on
// (with_window_manager.sh gives it one with a window manager). The test
// sends real X input (xdotool) and reads what the X server shows: the
// reader's windows, their captions and where they lie, and screenshots.
#pragma once
#include <string>
#include <vector>

#include "dump_keys.h"
#include "reader_fixture.h"

namespace reader {

// A top-level window on the screen, as the window manager manages it.
struct ShownWindow {
  unsigned long xid = 0;
  std::string name;  // _NET_WM_NAME (UTF-8)
  Box box;           // the client area on the screen
  // A pop-up of the reader (a utility or toolbar window beside it).
  bool utility = false;
  bool minimised = false;
  // The window manager offers to minimise it (a minimise box).
  bool minimisable = false;
};
// The windows the window manager shows now (not minimised ones unless
// asked), in its order.
std::vector<ShownWindow> ShownWindows(bool withMinimised = false);
// The shown pop-ups (utility windows) of the reader.
std::vector<ShownWindow> ShownPopups();

// Whether the window (a top-level one) or one inside it has the keyboard.
bool HasKeyboardFocus(unsigned long xid);

// The text after "#" of an address, percent escapes decoded (the scenes
// pass what a page holds back this way).
std::string HashText(const std::string& address);
// A scene step: the page's text, once the page has loaded whole, passed back
// in the address's hash ("#text-" and the text, escaped).
std::string TextStep();
// A scene step: once the page holds an element of the tag (A, U, B) whose
// text is `text`, the script `action` runs on it (as `e`); "#missing" when
// none came within five seconds.
std::string ElementStep(const std::string& tag, const std::string& text, const std::string& action);
// Checks that something does not happen give it this long to come.
constexpr int kWhatMustNotComeMs = 1000;
// The caption of the reader's main window as the window manager shows it.
std::string MainCaption();
// Pixels that differ between two pictures of the same size (-1 when they
// cannot be compared).
long DifferentPixels(const fs::path& a, const fs::path& b);
// A screenshot of the box to `file` once the picture has stopped changing
// (two shots running alike); false when it still changed after `ms`.
bool StillShot(const fs::path& file, const Box& box, int ms = 5000);

class Session : public ReaderFixture {
 protected:
  Session() : ReaderFixture("reader_") {}
  void SetUp() override;

  // The component and the demo texts, copied into the tree (the pages open
  // them through the component); false when the build has no component.
  bool WithComponent() { return ReaderFixture::WithComponent(true); }
};

}  // namespace reader
