/*
 * A box goes to GTK or to the terminal, a choice made at the first box and kept for the whole
 * process in gDisplayState. Both ways take the same UTF-8 text and return the same answers, so
 * callers need not know which was used. Only the terminal way converts the text, to the character
 * set of the locale.
 */
#include "kalvex_ui.h"

#include <gtk/gtk.h>
#include <iconv.h>
#include <langinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace kx {

namespace {

int gDisplayState = -1;  // -1 not tried, 0 none, 1 ready

bool HaveDisplay() {
  if (gDisplayState < 0) {
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    bool any = (x && *x) || (w && *w);
    // GTK is tried only when one of the variables holds something; a failed start is remembered as
    // 0 and not tried again.
    gDisplayState = (any && gtk_init_check(nullptr, nullptr)) ? 1 : 0;
  }
  return gDisplayState == 1;
}

// The text in the character set of the terminal; UTF-8 when the locale
// names none or plain ASCII.
std::string ForTerminal(const std::string& utf8) {
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset || !*codeset || strcmp(codeset, "UTF-8") == 0 ||
      strcmp(codeset, "ANSI_X3.4-1968") == 0)
    return utf8;
  // With //TRANSLIT iconv may put a similar character where the target set lacks the exact one.
  std::string target = std::string(codeset) + "//TRANSLIT";
  iconv_t cd = iconv_open(target.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::vector<char> out(utf8.size() * 4 + 16);
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    // iconv moves `in` and `o` along as it converts, so after an error the loop goes on from the
    // byte that stopped it. That byte is skipped and shown as '?', which ensures progress; a full
    // output buffer ends the loop with the text so far.
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
      if (errno == EILSEQ || errno == EINVAL) {
        ++in;
        --inLeft;
        if (outLeft > 0) {
          *o++ = '?';
          --outLeft;
        }
      } else {
        break;
      }
    }
  }
  iconv_close(cd);
  return std::string(out.data(), static_cast<size_t>(o - out.data()));
}

Answer AskOnTerminal(const std::string& text, const std::string& caption, Buttons buttons,
                     Answer safe) {
  std::string shown = "[" + caption + "]\n" + text + "\n";
  fputs(ForTerminal(shown).c_str(), stderr);
  // A plain notice waits for no input, so a run without a terminal does not hang on it.
  if (buttons == Buttons::Ok) {
    fflush(stderr);
    return Answer::Ok;
  }
  for (;;) {
    fputs(buttons == Buttons::YesNo ? "[y/n] " : "[y/n/c] ", stderr);
    fflush(stderr);
    std::string line;
    int c;
    while ((c = fgetc(stdin)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A last line without a line end still counts as an answer, so only an empty one gives up
    // here.
    if (c == EOF && line.empty()) {
      fputs("\n", stderr);
      return safe;
    }
    size_t i = line.find_first_not_of(" \t\r");
    // The first character that is not blank decides: "  Yes" counts as y. An empty line gives
    // '\0', which matches nothing, and the question is asked again.
    char a = i == std::string::npos ? '\0' : line[i];
    if (a == 'y' || a == 'Y') return Answer::Yes;
    if (a == 'n' || a == 'N') return Answer::No;
    if (buttons == Buttons::YesNoCancel && (a == 'c' || a == 'C')) return Answer::Cancel;
    // After the end of input asking again would loop forever.
    if (c == EOF) return safe;
  }
}

Answer AskInDialog(const std::string& text, const std::string& caption, Buttons buttons,
                   Answer safe) {
  // The text is passed as an argument of "%s", so a percent sign in it is shown as it is.
  GtkWidget* dialog = gtk_message_dialog_new(
      nullptr, GTK_DIALOG_MODAL,
      buttons == Buttons::Ok ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
      text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  switch (buttons) {
    case Buttons::Ok:
      gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
      break;
    case Buttons::YesNo:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES, "_No",
                             GTK_RESPONSE_NO, nullptr);
      break;
    case Buttons::YesNoCancel:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES, "_No",
                             GTK_RESPONSE_NO, "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
      break;
  }
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  // The pending events are handled after this, so that the box leaves the screen before the caller
  // goes on with work that runs no event loop.
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  switch (response) {
    case GTK_RESPONSE_OK: return Answer::Ok;
    case GTK_RESPONSE_YES: return Answer::Yes;
    case GTK_RESPONSE_NO: return Answer::No;
    case GTK_RESPONSE_CANCEL: return Answer::Cancel;
    // Closing the window gives a response that belongs to no button.
    default: return buttons == Buttons::Ok ? Answer::Ok : safe;
  }
}

}  // namespace

Answer ShowBox(const std::string& text, const std::string& caption, Buttons buttons,
               Answer safe) {
  if (HaveDisplay()) return AskInDialog(text, caption, buttons, safe);
  return AskOnTerminal(text, caption, buttons, safe);
}

}  // namespace kx
