/*
 * Thin modal wrappers round wxFileDialog and wxMessageBox.
 */
#include "dialog_answers.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

// *path is overwritten on cancel too, so callers must go by the result.
bool ChooseFile(wxWindow* parent, const FileRequest& request, wxString* path) {
  wxFileDialog dialog(parent, request.title, request.folder, request.name, request.filter,
                      request.style);
  bool ok = dialog.ShowModal() == wxID_OK;
  *path = dialog.GetPath();
  return ok && !path->empty();
}

int AskMessage(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
  return wxMessageBox(text, caption, style, parent);
}
