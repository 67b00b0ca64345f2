// The pop-up's hymn music: the bytes of "0102.mid", kept for the life of the
// process, played by the one player.
#include <fstream>
#include <iterator>
#include <string>

#include "component/CMIDI.h"
#include "component/Forzvq.h"
#include "component/TextFile.h"

namespace {

// The player borrows these bytes; empty until a load succeeds.
std::string& HymnBytes() {
  static std::string bytes;
  return bytes;
}

constexpr size_t kMaxHymnFile = 1 << 20;

}  // namespace

void Forzvq::PlayPopupHymn() {
  CMIDI& player = CMIDI::Player();
  std::string& bytes = HymnBytes();
  if (bytes.empty()) {
    TextString path(baseFolder.GetBuffer());
    path.Append("0102.mid");
    std::ifstream in(TextFile::NativePath(path), std::ios::binary);
    if (!in) return;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > kMaxHymnFile ||
        !player.Create(bytes.data(), static_cast<DWORD>(bytes.size()))) {
      bytes.clear();
      return;
    }
  }
  player.Rewind();
  player.Stop(true);
  player.Play();
}

void Forzvq::StopPopupHymn() {
  CMIDI& player = CMIDI::Player();
  player.Rewind();
  player.Stop(true);
}
