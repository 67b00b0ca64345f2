// A writer of shared files run as a process of its own by the two-writer
// tests, so that every writer really is another process:
//   lock_writer profile INI PREFIX COUNT  adds the keys PREFIX0.. to [config]
//                                          of INI through the profile functions
//   lock_writer getcfg ROOT COUNT          writes SEARCH= COUNT times through the
//                                          component of the installation ROOT
//                                          (a write it reports failed counts)
//   lock_writer notes ROOT BOOK COUNT      saves COUNT notes in chapters of BOOK
//                                          through the component
//   lock_writer hold FILE                  holds FILE's lock ("FILE.lock") until
//                                          standard input ends; says "held" first
// Exit status: 0 when every write was reported done, 2 when one failed, 1 for
// a bad command line.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ChapterCodes.h"
#include "component/Forzvq.h"
#include "platform/text/profile.h"

namespace {

int Profile(const char* ini, const std::string& prefix, int count) {
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    std::string key = prefix + std::to_string(i);
    if (!WritePrivateProfileStringA("config", key.c_str(), std::to_string(i).c_str(), ini)) ++failed;
  }
  return failed;
}

int GetCfg(const char* root, int count) {
  Forzvq engine(root);
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    TextString argument(("SEARCH=w" + std::to_string(i)).c_str()), result(64);
    engine.GetCfg(argument, result);
    if (engine.configWriteFailed) ++failed;
  }
  return failed;
}

// Note i goes to chapter i mod (chapters of the book) + 1, verse i / that + 1.
int Notes(const char* root, int book, int count) {
  Forzvq engine(root);
  const int chapters = ChapterCount(book);
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    const int chapter = i % chapters + 1, verse = i / chapters + 1;
    char title[16];
    std::snprintf(title, sizeof title, "%05d:%d", book * 1000 + chapter, verse);
    TextString text(("note " + std::string(title)).c_str());
    if (engine.SaveNote(text, TextString("WRITOR"), TextString(title)) != 0) ++failed;
  }
  return failed;
}

int Hold(const std::string& file) {
  int fd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
  std::puts("held");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  int failed;
  if (mode == "profile" && argc == 5) failed = Profile(argv[2], argv[3], std::atoi(argv[4]));
  else if (mode == "getcfg" && argc == 4) failed = GetCfg(argv[2], std::atoi(argv[3]));
  else if (mode == "notes" && argc == 5) failed = Notes(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  else if (mode == "hold" && argc == 3) return Hold(argv[2]);
  else return 1;
  if (failed) std::fprintf(stderr, "%d writes failed\n", failed);
  return failed ? 2 : 0;
}
