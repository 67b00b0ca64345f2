// The test's input taken in: after sending input through the X server, a
// test sets the root window's "_PENDRIK_TEST_PING" to a new number; once
// the reader has dispatched every event that came before it, the driver
// copies the number into "_PENDRIK_TEST_PONG" of the main window. The root's
// "_PENDRIK_TEST_DRIVER" names that window (tests/shell/input_taken.h waits
// on it).
#pragma once

class wxWindow;

namespace testhook {

void StartInputEcho(wxWindow* frame);

}  // namespace testhook
