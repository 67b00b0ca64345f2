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
  bool utility = false;
  bool minimised = false;
};
// The windows the window manager shows now (not minimised ones unless
// asked), in its order.
std::vector<ShownWindow> ShownWindows(bool withMinimised = false);
// The shown pop-ups (utility windows) of the reader.
std::vector<ShownWindow> ShownPopups();

// The text after "#" of an address, percent escapes decoded (the scenes
// pass what a page holds back this way).
std::string HashText(const std::string& address);
// The caption of the reader's main window as the window manager shows it.
std::string MainCaption();
// Pixels that differ between two pictures of the same size (-1 when they
// cannot be compared).
long DifferentPixels(const fs::path& a, const fs::path& b);

class Session : public ReaderFixture {
 protected:
  Session() : ReaderFixture("reader_") {}
  void SetUp() override;

  // The component and the demo texts, copied into the tree (the pages open
  // them through the component); false when the build has no component.
  bool WithComponent() { return ReaderFixture::WithComponent(true); }
};

}  // namespace reader
