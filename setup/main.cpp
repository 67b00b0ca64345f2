// cfg/kalvex: the setup and maintenance tool.
#include <string>
#include <vector>

#include "kalvex.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return KalvexMain(args);
}
