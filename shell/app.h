// The application object: paths and saved selection at construction, the
// start-up sequence, and the recent-file list in the registry profile.
#pragma once
#include <wx/app.h>

class CMainFrame;

class CPendrikApp : public wxApp {
 public:
  CPendrikApp();
  bool OnInit() override;
  int OnExit() override;

 private:
  void LoadStdProfileSettings();
  void SaveStdProfileSettings();
  CMainFrame* m_frame = nullptr;
};
