// The layout file of the main window: parsing, writing back, and the
// pane lists it keeps.
//
// The input is the file's text.
// Invariants: a parsed file written back parses and writes the same text
// again; the file written atomically reads back byte for byte.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "layout_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string& root = fuzz::FreshRoot();
  std::string text(reinterpret_cast<const char*>(data), size);
  LayoutFile file;
  if (ParseLayoutFile(text, &file)) {
    for (const LayoutNode* node : {&file.normal, &file.fullScreen}) {
      PaneListLooksValid(node->dockingPane);
      PerspectiveParts(JoinPerspective(node->commandBars, node->dockingPane));
    }
    const std::string written = SerializeLayoutFile(file);
    LayoutFile again;
    fuzz::Check(ParseLayoutFile(written, &again), "a written layout file parses");
    fuzz::Check(SerializeLayoutFile(again) == written, "a written layout file reads back the same");
  }
  PerspectiveParts(wxString::FromUTF8(text.data(), text.size()));
  const std::string path = LayoutFilePath(root + "/pendrik");
  if (WriteFileAtomically(path, text)) {
    std::string back;
    fuzz::Check(ReadLayoutFile(path, &back) && back == text, "the layout file reads back");
  }
  return 0;
}
