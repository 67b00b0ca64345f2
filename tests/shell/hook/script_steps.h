// The steps a window test's script may hold (test_hook.h tells what each
// does) and the form of their arguments. The driver reads the whole script
// before it runs it and refuses a line it does not know, so that a
// misspelled wait fails its test instead of waiting for nothing.
#pragma once
#include <string>

namespace testhook {

// Empty when the line is a step the driver knows, with arguments of its
// form, or a blank line or a comment ("#" first); else what is wrong.
std::string StepProblem(const std::string& line);

// Ends the program with `status`, after telling `what` on standard error
// and in the file beside the script (its name and ".failed"), where the
// test reads it.
[[noreturn]] void Fail(int status, const std::string& what);

}  // namespace testhook
