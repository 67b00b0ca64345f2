// Installations for tests in real views. The web process inherits the test's
// working directory and environment, so a test program makes its
// installation before the first view starts the web process: a temporary
// folder with cfg/, a registry of its own holding the component (and any
// other registered objects), entered as the working directory and removed
// at the end.
//
//   class Demo : public viewtest::InstallationEnvironment {
//     Demo() : InstallationEnvironment("my-view") {}
//     void Prepare() override { install().CopyDemo({"bible.ini", "bible.css"}); }
//   };
//   ::testing::Environment* const g_demo = ::testing::AddGlobalTestEnvironment(new Demo);
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/bridge/bridge_host.h"

namespace viewtest {

namespace fs = std::filesystem;

// The demo installation's cfg folder laid out by the build.
fs::path DemoCfg();
// A file's bytes (empty when it cannot be read).
std::string ReadFile(const fs::path& path);
// The built component library.
std::string ComponentPath();

// Registers `library` in the registry under `root` (the web process finds it
// there through the environment).
::testing::AssertionResult Register(const fs::path& root, const std::string& library);
// Registers `libraries` under `root` and makes `root` the working folder.
::testing::AssertionResult RegisterAndEnter(const fs::path& root,
                                            const std::vector<std::string>& libraries = {ComponentPath()});

// A temporary folder with cfg/, removed with the object.
class Installation {
 public:
  explicit Installation(const std::string& name);  // /tmp/<name>-XXXXXX
  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  const fs::path& root() const { return root_; }
  fs::path cfg() const { return root_ / "cfg"; }

  // Copies files of the demo cfg (paths relative to it) into cfg.
  void CopyDemo(std::initializer_list<std::string> names) const;
  // Copies the whole demo cfg, the built component included.
  void CopyWholeDemo() const;

 private:
  fs::path root_;
};

// A test environment over an Installation: Prepare() fills it, then the
// component is registered and the installation becomes the working folder.
class InstallationEnvironment : public ::testing::Environment {
 public:
  explicit InstallationEnvironment(std::string name) : name_(std::move(name)) {}
  void SetUp() override;
  void TearDown() override { install_.reset(); }

  const Installation& install() const { return *install_; }

 protected:
  virtual void Prepare() {}
  // The libraries registered after Prepare(); by default the built component.
  virtual std::vector<std::string> Libraries() const { return {ComponentPath()}; }

 private:
  std::string name_;
  std::unique_ptr<Installation> install_;
};

// A fixture over the test host with the helpers most view tests share.
class ViewTest : public ::testing::Test {
 protected:
  // A new view with the served page `name` loaded.
  WebKitWebView* OpenView(const std::string& name) {
    WebKitWebView* view = host.NewView();
    EXPECT_TRUE(host.LoadPage(view, name));
    return view;
  }
  // The script's result, or "exception: " and its message.
  std::string Run(WebKitWebView* view, const std::string& script) {
    ScriptResult r = host.RunScript(view, script);
    return r.ok ? r.value : "exception: " + r.error;
  }
  // The next page title the view received, or "no title".
  std::string Title(WebKitWebView* view);
  // Serves the demo cfg's file `name` under that name.
  void ServeDemoFile(const std::string& name, const std::string& mimeType);

  BridgeHost& host = BridgeHost::Get();
};

}  // namespace viewtest
