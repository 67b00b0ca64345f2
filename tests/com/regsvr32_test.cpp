/*
 * Runs the regsvr32 program as a separate process and checks its exit status, its messages and
 * what it leaves in the registry. Each test has its own folder holding the registry file and the
 * captured error output. The tool changes that file from outside, and the test then reads it
 * through its own Store on the same path. Two fixture libraries stand for a working server and for
 * one without the needed exports.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/com/inproc.h"
#include "tests/com/tmpdir.h"

namespace {

struct ToolRun {
  // The tool's exit status, or -1 when the command did not exit normally.
  int status;
  std::string err;
};

// Runs regsvr32 with `args` against the registry file `registry`.
ToolRun Regsvr32(const std::string& args, const std::string& registry, const std::string& tmp,
             const std::string& env = "") {
  std::string errFile = tmp + "/stderr";
  // `env` takes further assignments before the program name, so a test can pass "FIXTURE_FAIL=1"
  // to this one run without changing its own environment.
  std::string cmd = "env PENDRIK_REGISTRY='" + registry + "' " + env + " '" REGSVR32_PATH "' " +
                    args + " 2>'" + errFile + "'";
  int raw = std::system(cmd.c_str());
  std::ifstream in(errFile);
  std::stringstream s;
  s << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, s.str()};
}

// Falls back to the path as given when it cannot be resolved, so a missing file shows up as a
// failed comparison.
std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? buf : p;
}

}  // namespace

class Regsvr32Test : public ::testing::Test {
 protected:
  TmpDir dir;
  // Each member is built from the one above it, so their order matters.
  std::string registry = dir.path + "/registry";
  reg::Store store{registry};
};

TEST_F(Regsvr32Test, RegistersAndUnregistersAServer) {
  ToolRun r = Regsvr32(FIXTURE_SERVER_PATH, registry, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("succeeded"), std::string::npos);
  InprocServer server;
  ASSERT_TRUE(ResolveInprocServer("fixture.server", &server, store));
  EXPECT_EQ(server.path, RealPath(FIXTURE_SERVER_PATH));

  r = Regsvr32(std::string("/u /s ") + FIXTURE_SERVER_PATH, registry, dir.path);
  EXPECT_EQ(r.status, 0);
  // With /s even success is silent, while the run above reported "succeeded".
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ResolveInprocServer("fixture.server", &server, store).code, reg::Status::kNotFound);

  // "-" options, any case, in any position.
  r = Regsvr32(std::string(FIXTURE_SERVER_PATH) + " -S", registry, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ResolveInprocServer("fixture.server", &server, store));
  r = Regsvr32(std::string("-U ") + FIXTURE_SERVER_PATH, registry, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(ResolveInprocServer("fixture.server", &server, store));
}

TEST_F(Regsvr32Test, ExitStatusTellsWhatFailed) {
  std::ofstream(dir.path + "/text.so") << "not a library";
  mkdir((dir.path + "/folder.so").c_str(), 0700);
  // The statuses separate the stages: 1 for wrong arguments, 3 for a file that cannot be loaded, 4
  // for a missing export, 5 for an export that returned a failure. In the last row the fixture
  // returns E_ACCESSDENIED, which the tool prints as 0x80070005.
  const struct {
    std::string args;
    std::string env;
    int status;
    const char* message;
  } cases[] = {
      {"", "", 1, "usage"},
      {"/x " FIXTURE_SERVER_PATH, "", 1, "usage"},
      {FIXTURE_SERVER_PATH " " FIXTURE_SERVER_PATH, "", 1, "usage"},
      {dir.path + "/missing.so", "", 3, "not a regular file"},
      {dir.path + "/folder.so", "", 3, "not a regular file"},
      {dir.path + "/text.so", "", 3, "cannot load"},
      {FIXTURE_EMPTY_PATH, "", 4, "no export DllRegisterServer"},
      {"/u " FIXTURE_EMPTY_PATH, "", 4, "no export DllUnregisterServer"},
      {FIXTURE_SERVER_PATH, "FIXTURE_FAIL=1", 5, "failed with 0x80070005"},
  };
  for (const auto& c : cases) {
    ToolRun r = Regsvr32(c.args, registry, dir.path, c.env);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    // Silent runs say nothing but fail the same way.
    ToolRun quiet = Regsvr32("/s " + c.args, registry, dir.path, c.env);
    EXPECT_EQ(quiet.status, c.args.empty() ? 1 : c.status) << c.args;
    EXPECT_EQ(quiet.err, "") << c.args;
  }
  InprocServer server;
  // None of the failed runs may leave a registration behind, including the one whose server was
  // loaded and called.
  EXPECT_EQ(ResolveInprocServer("fixture.server", &server, store).code, reg::Status::kNotFound);
}
