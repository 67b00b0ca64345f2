#include "app.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <csignal>
#include <wx/stdpaths.h>

#include <string>

#include "main_frame.h"
#include "page_tables.h"
#include "page_view.h"
#include "platform/com/registry.h"
#include "shell_state.h"
#include "tree_panes.h"

namespace {

std::string WorkingDirectory() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return ".";
  return buffer;
}

const char* const kRecentKey = "Software\\Pendrik Applications\\Pendrik\\Recent File List";

}  // namespace

CPendrikApp::CPendrikApp() {
  InitShellPaths(WorkingDirectory());
  ReadDefaultPage();
}

void CPendrikApp::LoadStdProfileSettings() {
  reg::Store store;
  for (int i = 4; i >= 1; --i) {
    std::string value;
    if (store.QueryValue(reg::Hive::CurrentUser, kRecentKey, "File" + std::to_string(i), &value) &&
        !value.empty())
      CMainFrame::fileHistory().AddFileToHistory(wxString::FromUTF8(value.c_str()));
  }
}

void CPendrikApp::SaveStdProfileSettings() {
  if (!m_frame) return;
  reg::Store store;
  wxFileHistory& history = CMainFrame::fileHistory();
  store.Update([&history](reg::Tree& tree) {
    for (int i = 1; i <= 4; ++i) {
      std::string name = "File" + std::to_string(i);
      if (static_cast<size_t>(i) <= history.GetCount())
        tree.SetValue(reg::Hive::CurrentUser, kRecentKey, name,
                      history.GetHistoryFile(i - 1).utf8_string());
      else
        tree.DeleteValue(reg::Hive::CurrentUser, kRecentKey, name);
    }
    return reg::Status::Ok();
  });
}

bool CPendrikApp::OnInit() {
  SetAppName("Pendrik");
  // A write beyond the file-size limit fails with EFBIG and is reported like
  // a full disk, instead of the signal ending the reader.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every table starts at its saved record, before any page window opens.
  LoadTableSelections();
  InitPageViews(wxStandardPaths::Get().GetExecutablePath().utf8_string(), "Pendrik",
                [this](const wxString& caption) {
                  if (m_frame) m_frame->SetCaptionFromPage(caption);
                });
  // The engine starts first: its web process, the bridge, the component and
  // the first page load while the frame below is built.
  std::string firstPage;
  if (TableSelection::SelectedIn(CMainFrame::StartTable()).LoadedPage(&firstPage))
    StartFirstPageView(firstPage);

  PlacementRect r = ReadWindowPlacement();
  wxRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  m_frame = new CMainFrame;
  if (!m_frame->Create(rect)) {
    delete m_frame;
    m_frame = nullptr;
    return false;
  }
  SetTopWindow(m_frame);
  LoadStdProfileSettings();

  // No document on the command line: one page window with the current record.
  m_frame->OpenPageWindow();

  m_frame->SetSize(rect);
  // Realized before it is shown, the frame is shown at once at its own size:
  // the toolkit's other way shows it first at a size of a pixel or two,
  // squeezing the menu bar, until the window manager tells its borders.
  gtk_widget_realize(m_frame->GetHandle());
  m_frame->Show(true);
  m_frame->KeepPlaceWhenShown(rect);
  m_frame->Update();

  if (g_bDefaultPage && g_pSavedTree) {
    // The tree reports this selection as its restore step.
    if (g_pSavedTree->m_hSelItem.IsOk()) {
      g_pSavedTree->SelectItem(g_pSavedTree->m_hSelItem);
      g_pSavedTree->Expand(g_pSavedTree->m_hSelItem);
    }
  }
  return true;
}

int CPendrikApp::OnExit() {
  SaveStdProfileSettings();
  FreePaneIndexList();
  return wxApp::OnExit();
}
