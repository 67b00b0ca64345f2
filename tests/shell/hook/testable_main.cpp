// The reader as the window tests run it: the same program, driven by the
// test's script.
#include "app.h"
#include "main_frame.h"
#include "test_hook.h"

class CTestableApp : public CPendrikApp {
 public:
  bool OnInit() override {
    testhook::InstallHandlers();
    if (!CPendrikApp::OnInit()) return false;
    testhook::StartDriver(CMainFrame::Get());
    return true;
  }
};

wxIMPLEMENT_APP(CTestableApp);
