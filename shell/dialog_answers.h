// The file and message dialogs of the reader's own commands. A user answers
// them; a program embedding the reader may set a handler that answers in
// the user's place (as webhost::SetMessageBoxHandler does for the pages'
// message boxes).
#pragma once
#include <wx/string.h>

#include <functional>

class wxWindow;

// A file chooser: the dialog's title, folder, proposed name, filter and
// wxFD_* style; true with the chosen path when the user chose a file.
struct FileRequest {
  wxString title;
  wxString folder;
  wxString name;
  wxString filter;
  long style = 0;
};
bool ChooseFile(wxWindow* parent, const FileRequest& request, wxString* path);

// A message box (wxOK, wxCANCEL, wxICON_* style); returns the button chosen.
int AskMessage(wxWindow* parent, const wxString& text, const wxString& caption, long style);

// A handler returns true when it answered (through `path` and `ok`, or
// `answer`); false lets the dialog ask the user. Null removes the handler.
using FileChooserHandler = std::function<bool(const FileRequest& request, wxString* path, bool* ok)>;
void SetFileChooserHandler(FileChooserHandler handler);
using MessageAnswerHandler = std::function<bool(const wxString& text, const wxString& caption,
                                                long style, int* answer)>;
void SetMessageAnswerHandler(MessageAnswerHandler handler);
