/*
 * Builds throw-away program folders for view tests and points the process at them. SetUp creates
 * the folder, lets the subclass fill it, registers the libraries and changes into it; TearDown
 * deletes it. The registry variable and the working directory belong to the whole process, so a
 * child inherits them only when it starts afterwards.
 */
#include "tests/bridge/view_installation.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace viewtest {

fs::path DemoCfg() { return DEMO_CFG_DIR; }

std::string ComponentPath() { return ZENDORIX_PATH; }

::testing::AssertionResult Register(const fs::path& root, const std::string& library) {
  setenv("PENDRIK_REGISTRY", (root / "registry").c_str(), 1);
  std::string command = std::string(REGSVR32_PATH) + " /s " + library;
  if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << command << " failed";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RegisterAndEnter(const fs::path& root, const std::vector<std::string>& libraries) {
  for (const std::string& library : libraries) {
    ::testing::AssertionResult registered = Register(root, library);
    // Stops at the first failure, so the working directory stays unchanged when a library cannot
    // be registered.
    if (!registered) return registered;
  }
  if (chdir(root.c_str()) != 0) return ::testing::AssertionFailure() << "cannot enter " << root;
  return ::testing::AssertionSuccess();
}

Installation::Installation(const std::string& name) {
  // mkdtemp writes the chosen characters over the six X's, so it needs this writable string.
  std::string pattern = "/tmp/" + name + "-XXXXXX";
  root_ = mkdtemp(pattern.data());
  fs::create_directories(cfg());
}

Installation::~Installation() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void Installation::CopyDemo(std::initializer_list<std::string> names) const {
  for (const std::string& name : names) {
    fs::create_directories((cfg() / name).parent_path());
    fs::copy_file(DemoCfg() / name, cfg() / name);
  }
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Installation::CopyWholeDemo() const {
  fs::copy(DemoCfg(), cfg(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void InstallationEnvironment::SetUp() {
  install_ = std::make_unique<Installation>(name_);
  // Runs once install_ exists, because install() dereferences it, and before the registration, so
  // Libraries() may name files copied here.
  Prepare();
  ASSERT_TRUE(RegisterAndEnter(install_->root(), Libraries()));
}

std::string ViewTest::Title(WebKitWebView* view) {
  webhost::PageMessage m;
  // Messages with another number are consumed and dropped on the way.
  while (host.WaitForMessage(view, webproto::kSendMessage, &m))
    if (m.message == 8001) return m.text;
  return "no title";
}

void ViewTest::ServeDemoFile(const std::string& name, const std::string& mimeType) {
  std::ifstream in(DemoCfg() / name, std::ios::binary);
  host.AddPage(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), mimeType);
}

}  // namespace viewtest
