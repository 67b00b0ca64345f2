// The main frame's page windows: opening them for a record or a file,
// finding them, the frame's caption from the active one, and the commands
// on them (the window list, close all, save as).
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <fstream>

#include "dialog_answers.h"
#include "main_frame.h"
#include "page_view.h"
#include "shell_state.h"
#include "wx_utf8.h"

CChildFrame* CMainFrame::OpenPageWindow() { return OpenPageWindow(TableSelection::Current()); }

CChildFrame* CMainFrame::OpenPageWindow(const PageRequest& request) {
  ++m_nPageNumber;
  wxString title = U("页") + wxString::Format("%d", m_nPageNumber);
  auto* child = new CChildFrame(this, this, title);
  child->Show();
  child->view()->OnInitialUpdate(request);
  UpdateFrameTitle();
  return child;
}

void CMainFrame::OpenRecord(const PageRequest& request) {
  if (CChildFrame* child = ActivePage()) child->view()->Open(request);
  else OpenPageWindow(request);
}

void CMainFrame::OpenDocumentFile(const std::string& path) {
  for (CChildFrame* page : PageWindows()) {
    if (page->documentPath() == path) {
      page->Activate();
      return;
    }
  }
  CChildFrame* child = OpenPageWindow();
  child->SetDocumentPath(path);
  child->SetDocumentTitle(wxFileName(wxString::FromUTF8(path.c_str())).GetFullName());
  fileHistory().AddFileToHistory(wxString::FromUTF8(path.c_str()));
}

CChildFrame* CMainFrame::ActivePage() const {
  return dynamic_cast<CChildFrame*>(const_cast<CMainFrame*>(this)->GetActiveChild());
}

std::vector<CChildFrame*> CMainFrame::PageWindows() const {
  std::vector<CChildFrame*> pages;
  wxAuiNotebook* notebook = const_cast<CMainFrame*>(this)->GetNotebook();
  if (!notebook) return pages;
  for (size_t i = 0; i < notebook->GetPageCount(); ++i)
    if (auto* child = dynamic_cast<CChildFrame*>(notebook->GetPage(i))) pages.push_back(child);
  return pages;
}

void CMainFrame::OnDocumentTitle(CChildFrame* child) {
  if (child == ActivePage()) UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle() {
  CChildFrame* child = ActivePage();
  wxString title = "Pendrik";
  if (child) title += " - " + child->documentTitle();
  if (GetTitle() != title) {
    SetTitle(title);
    NotifyMainCaption(title.utf8_string());
  }
}

void CMainFrame::SetCaptionFromPage(const wxString& caption) {
  // The caption names the page the active page window shows, as its tab
  // does: a frame of a frameset or a pop-up's page does not rename it.
  // It reads as every other caption of the frame does.
  CChildFrame* child = ActivePage();
  wxString title = child && !child->documentTitle().empty() ? "Pendrik - " + child->documentTitle() : caption;
  if (GetTitle() == title) return;
  SetTitle(title);
  NotifyMainCaption(title.utf8_string());
}

void CMainFrame::OnWindowList() {
  std::vector<CChildFrame*> pages = PageWindows();
  if (pages.empty()) return;
  wxArrayString names;
  for (CChildFrame* page : pages) names.Add(page->documentTitle());
  wxSingleChoiceDialog dialog(this, U("窗口列表"), U("更多窗口"), names);
  if (dialog.ShowModal() == wxID_OK) pages[dialog.GetSelection()]->Activate();
}

void CMainFrame::OnCloseAllDocuments() {
  for (CChildFrame* page : PageWindows()) page->Close(true);
  UpdateFrameTitle();
}

// Save as: the page document holds no data of its own, so the chosen file is
// written empty and the page window takes its name, as a document would.
void CMainFrame::OnSaveAs() {
  CChildFrame* child = ActivePage();
  if (!child) return;
  wxString path;
  FileRequest request{wxString(), wxString(), child->documentTitle(), "*.*",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT};
  if (!ChooseFile(this, request, &path)) return;
  std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
  if (!out) return;
  out.close();
  fileHistory().AddFileToHistory(path);
  child->SetDocumentTitle(wxFileName(path).GetFullName());
}
