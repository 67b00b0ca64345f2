// A folder under /tmp made for one test and removed with everything in it.
#pragma once
#include <stdlib.h>

#include <string>

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/text_test.XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
