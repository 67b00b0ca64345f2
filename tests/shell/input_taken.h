// Waiting until the reader has taken in the input sent so far: the test
// pings the driver through the X server and waits for its answer
// (tests/shell/hook/input_echo.h). Input that the X server has processed
// reaches the reader before the ping does, and the driver answers only once
// it has dispatched what came before.
#pragma once
#include <string>

namespace reader {

// Empty once the reader has answered, or at once when no reader of the
// test build runs on the display (none started yet, or it has ended); else
// what it waited for, after `ms`.
std::string AwaitInputTaken(int ms = 60000);

}  // namespace reader
