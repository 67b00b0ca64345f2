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

  // The registry key of the profile, below the current user's hive.
  static const char* ProfileKey();

 private:
  void LoadStdProfileSettings();
  void SaveStdProfileSettings();
  CMainFrame* m_frame = nullptr;
};
