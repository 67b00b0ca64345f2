// Real input and what the X server shows, for view tests that run on a
// display of their own with a window manager (add_view_test's OWN_DISPLAY):
// the mouse and the keyboard through xdotool (while the main loop goes on),
// window properties as the window manager and the user see them, and
// screenshots for a person to look at.
#pragma once
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace xinput {

// An X window id (X11's Window, without X11's headers and their macros).
using XWindow = unsigned long;

XWindow XidOf(GtkWidget* widget);
// A window property of 32-bit values, or one of text (UTF-8 or Latin-1
// bytes as stored).
std::vector<long> CardinalProperty(XWindow window, const char* name);
std::string TextProperty(XWindow window, const char* name);
XWindow RootXWindow();
// The window the window manager calls active (_NET_ACTIVE_WINDOW).
XWindow ActiveWindow();
// Whether a window manager runs on the display.
bool WindowManagerRuns();
// Whether the widget's window is on the screen.
bool Mapped(GtkWidget* toplevel);

// A top-level window's outer rectangle, frame included.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  int top = 0;  // the frame's top edge (the caption)
  int right() const { return x + width; }
  int bottom() const { return y + height; }
};
Box OuterBox(GtkWidget* toplevel);
// Where a point of a widget's window lies on the screen.
void ScreenPoint(GtkWidget* widget, int x, int y, int* screenX, int* screenY);

// Runs a program to its end while the main loop goes on; true when it
// exited with 0.
bool RunProgram(const std::vector<std::string>& argv);
// Starts a program (null when it cannot start), and later runs the main
// loop until it has ended; true when it exited with 0.
struct Program;
Program* StartProgram(const std::vector<std::string>& argv);
bool FinishProgram(Program* program);
// xdotool's commands, run as one chain.
bool Xdotool(const std::vector<std::string>& commands);
bool MoveTo(int x, int y);
bool ClickAt(int x, int y, int button = 1);
// Presses at one point, moves in steps to another and releases there.
bool Drag(int x, int y, int toX, int toY);
// Key presses by xdotool's names ("plus", "ctrl+c") to the focused window.
bool Keys(const std::vector<std::string>& names);
// Gives a top-level window the focus and waits until the window manager has
// made it the active one.
bool Activate(GtkWidget* toplevel);

// A picture of the whole screen, name + ".png" in the folder.
void Screenshot(const std::string& folder, const std::string& name);
// Lets the main loop run for a while.
void Pause(int ms);

}  // namespace xinput
