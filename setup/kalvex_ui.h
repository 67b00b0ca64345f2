// Message boxes of the setup tool: a GTK dialog when a display is available,
// otherwise the text on standard error and, for questions, a y/n answer read
// from standard input. Texts and captions are UTF-8.
#pragma once
#include <string>

namespace kx {

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

// Shows the box and returns the answer. When there is no answer to be had
// (end of input, a closed dialog) the result is `safe`.
Answer ShowBox(const std::string& text, const std::string& caption, Buttons buttons,
               Answer safe);

}  // namespace kx
