// The pause between two looks at the engine's busy flag while a member of
// the page object waits for the engine (Czvq::WaitWhileBusy). It has a file
// of its own (BusyWait.cpp) so that a program may link another definition
// in its place: the page object's tests count the pauses instead.
#pragma once

void BusyWaitPause(int milliseconds);
