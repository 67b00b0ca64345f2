// The file and message dialogs of the reader's own commands, which the user
// answers.
#pragma once
#include <wx/string.h>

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
