#include "dialog_answers.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <utility>

namespace {

FileChooserHandler& FileHandler() {
  static FileChooserHandler handler;
  return handler;
}

MessageAnswerHandler& MessageHandler() {
  static MessageAnswerHandler handler;
  return handler;
}

}  // namespace

bool ChooseFile(wxWindow* parent, const FileRequest& request, wxString* path) {
  bool ok = false;
  if (!FileHandler() || !FileHandler()(request, path, &ok)) {
    wxFileDialog dialog(parent, request.title, request.folder, request.name, request.filter,
                        request.style);
    ok = dialog.ShowModal() == wxID_OK;
    *path = dialog.GetPath();
  }
  return ok && !path->empty();
}

int AskMessage(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
  int answer = 0;
  if (MessageHandler() && MessageHandler()(text, caption, style, &answer)) return answer;
  return wxMessageBox(text, caption, style, parent);
}

void SetFileChooserHandler(FileChooserHandler handler) { FileHandler() = std::move(handler); }

void SetMessageAnswerHandler(MessageAnswerHandler handler) {
  MessageHandler() = std::move(handler);
}
