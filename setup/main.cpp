// cfg/kalvex: the setup and maintenance tool.
#include <csignal>
#include <string>
#include <vector>

#include "kalvex.h"

int main(int argc, char** argv) {
  // A write beyond the file-size limit fails with EFBIG and is reported like
  // a full disk, instead of the signal ending the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  return KalvexMain(args);
}
