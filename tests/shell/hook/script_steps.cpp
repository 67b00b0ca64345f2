/*
 * Checks script lines against a table of verbs and argument forms, and ends the process with a
 * report when a test cannot go on. StepProblem splits a line at its first space, looks up the verb
 * and lets HasForm compare the arguments word by word. It only returns a message; the caller
 * decides whether to pass it to Fail. No step is run here, so a new verb needs both a row in the
 * table and a branch in the driver's RunStep.
 */
#include "script_steps.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace testhook {
namespace {

// Each step and its arguments: "n" a number, "text" the rest of the line
// (not empty), "a|b" one of the words, "[n]" a number that may be left out.
struct Step {
  const char* verb;
  const char* form;
};
const Step kSteps[] = {
    {"tree", "n n"},
    {"reveal", "n n"},
    {"wait-title", "text"},
    {"wait-loads", "n"},
    {"wait-pane", "n"},
    {"wait-pane-script", "n text"},
    {"wait-address", "text"},
    {"wait-script", "text"},
    {"wait-count", "n text"},
    {"wait-dump", "text"},
    {"wait-still", ""},
    {"wait-file", "text"},
    {"wait-menuitem", "n open|closed [n]"},
    {"wait-menu", "open|closed"},
    {"wait-any-menu", "open|closed"},
    {"wait-customize", "open|closed"},
    {"wait-textdialog", "open|closed"},
    {"set-clipboard", "text"},
    {"wait-clipboard-not", "text"},
    {"clipboard", "text"},
    {"wait-message", "open|closed"},
    {"wait-filedialog", "open|closed|shown"},
    {"wait-settings", "on|off"},
    {"settle", "n"},
    {"dump", "text"},
    {"watch", "text"},
    {"processes", "text"},
    {"shot", "text"},
    {"shot-screen", "text"},
    {"js", "text"},
    {"focus-page", ""},
    {"close", ""},
};

// Any run of white space separates words, so a CR at the end of an argument vanishes here.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A sign is not a digit, so "-1" is refused.
bool IsNumber(const std::string& word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

// Whether the arguments have the step's form.
bool HasForm(const std::string& arg, const std::string& form) {
  std::vector<std::string> parts = Words(form);
  std::vector<std::string> words = Words(arg);
  size_t w = 0;
  for (const std::string& part : parts) {
    // Accepts the rest of the line at once, so "text" has to be the last part of a form.
    if (part == "text") return w < words.size();
    if (part == "[n]") {
      // The index moves on only if a word is left. For "n open|closed [n]", both "57 open" and "57
      // open 3" pass.
      if (w < words.size() && !IsNumber(words[w++])) return false;
      continue;
    }
    if (w >= words.size()) return false;
    // The bars added below make a choice match only as a whole word: "|open|" is in
    // "|open|closed|", "|ope|" is not.
    const std::string& word = words[w++];
    if (part == "n") {
      if (!IsNumber(word)) return false;
    } else if (("|" + part + "|").find("|" + word + "|") == std::string::npos) {
      return false;
    }
  }
  // Words left over are refused, so an empty form accepts no argument.
  return w == words.size();
}

}  // namespace

std::string StepProblem(const std::string& line) {
  // A line that passes the blank test has a first character, so line[0] exists. A "#" after a
  // space does not make a comment.
  if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') return "";
  std::string verb = line.substr(0, line.find(' '));
  // Without a space the verb is the whole line, and substr past its end would throw, hence the
  // size check.
  std::string arg = line.size() > verb.size() ? line.substr(verb.size() + 1) : std::string();
  for (const Step& step : kSteps) {
    if (verb != step.verb) continue;
    if (HasForm(arg, step.form)) return "";
    std::string form = *step.form ? verb + " " + step.form : verb;
    return "the step \"" + line + "\" does not have the form \"" + form + "\"";
  }
  return "unknown step \"" + line + "\"";
}

// _exit skips the exit handlers, so the one that forces status 4 after a failed assertion cannot
// replace this status. The temporary stream is closed at the end of its own statement, before the
// process ends.
void Fail(int status, const std::string& what) {
  fprintf(stderr, "test driver: %s\n", what.c_str());
  fflush(stderr);
  if (const char* script = getenv("PENDRIK_TEST_SCRIPT"))
    std::ofstream(std::string(script) + ".failed") << what << "\n";
  _exit(status);
}

}  // namespace testhook
