// The registry file: parsing, writing back, and changes through the store.
//
// Parts: the file, a key path, a value name, a value.
// Invariants: a parsed file written back parses to the same text; a value
// set reads back; a file that cannot be parsed is never overwritten.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/com/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 4);
  const std::string& root = fuzz::FreshRoot();
  const std::string& path = parts[1];
  const std::string& name = parts[2];
  const std::string& value = parts[3];

  reg::Tree tree;
  const bool parsed = reg::Tree::Parse(parts[0], &tree).ok();
  if (parsed) {
    const std::string text = tree.Serialize();
    reg::Tree again;
    reg::Status status = reg::Tree::Parse(text, &again);
    fuzz::Check(status.ok(), "a written registry parses", status.message);
    fuzz::Check(again.Serialize() == text, "a written registry reads back the same");
    tree.SubKeys(reg::Hive::CurrentUser, path);
    tree.ValueNames(reg::Hive::ClassesRoot, path);
    tree.SetValue(reg::Hive::CurrentUser, path, name, value);
    std::string back;
    fuzz::Check(tree.QueryValue(reg::Hive::CurrentUser, path, name, &back) && back == value,
                "a value set reads back");
    reg::Tree written;
    status = reg::Tree::Parse(tree.Serialize(), &written);
    fuzz::Check(status.ok(), "a changed registry parses", status.message);
    back.clear();
    fuzz::Check(written.QueryValue(reg::Hive::CurrentUser, path, name, &back) && back == value,
                "a value set survives writing", path + "\\" + name);
    tree.DeleteTree(reg::Hive::CurrentUser, path);
  }

  // The store over the file.
  const std::string file = root + "/registry";
  fuzz::WriteFile(file, parts[0]);
  reg::Store store(file);
  reg::Status set = store.SetValue(reg::Hive::ClassesRoot, path, name, value);
  if (!parsed) {
    fuzz::Check(!set.ok(), "a change to a broken registry fails");
    fuzz::Check(fuzz::ReadFile(file) == parts[0], "a broken registry is never overwritten");
  }
  std::string back;
  store.QueryValue(reg::Hive::ClassesRoot, path, name, &back);
  store.DeleteTree(reg::Hive::ClassesRoot, path);
  return 0;
}
