// What the reader writes on standard error while a person uses it: nothing.
// No warning or failed check of GTK, GLib or the toolkit comes from starting
// it under a window manager, its menus, a page window split and the panes
// and their menu (the test build also ends with status 4 after a failed
// check of the toolkit).
#include <fcntl.h>
#include <unistd.h>

#include "commands.h"
#include "reader_tree.h"

namespace reader {
namespace {

// While it lives, the programs the test starts write their standard error
// into a file.
class StandardErrorToFile {
 public:
  explicit StandardErrorToFile(const fs::path& path) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    saved_ = dup(STDERR_FILENO);
    if (file >= 0) {
      dup2(file, STDERR_FILENO);
      close(file);
    }
  }
  ~StandardErrorToFile() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

// The first command of a menu of the bar: it shows once the menu is open.
int FirstCommand(const MenuSpec& menu) {
  for (const MenuItemSpec& item : menu.items)
    if (item.kind != MenuItemKind::kSeparator && item.kind != MenuItemKind::kRecent) return item.id;
  return 0;
}

}  // namespace

TEST_F(ReaderTree, MenusSplitsAndPanesLeaveStandardErrorEmpty) {
  UseOwnDisplay(true);
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  ASSERT_TRUE(WriteDemoIni({"DEFAULTPAGE=1,3,0,0"}));  // Genesis
  Script({"wait-loads 1", "wait-title 创", WaitPane(ID_PANE_NOTES), "wait-still"});
  // Every menu of the bar opened by a click on its title (again when the
  // click came too early) and closed by Escape.
  for (const MenuSpec& menu : MenuBarSpec()) {
    std::string title = "menutitle." + std::string(menu.title);
    std::string item = Id(FirstCommand(menu));
    auto open = [title, item](DumpValues& d) {
      if (!d["menuitem." + item].empty()) return;
      ASSERT_FALSE(d[title].empty()) << title;
      Click(BoxOf(d[title]));
    };
    Act(open);
    Script({"wait-menuitem " + item + " open 40"});
    Act(open);
    Script({"wait-menuitem " + item + " open"});
    Act([](DumpValues&) { Xdo("key Escape"); });
    Script({"wait-menuitem " + item + " closed"});
  }
  // The page window split in two rows by its split box.
  Act([](DumpValues& d) {
    ASSERT_FALSE(d["page0.rowbox"].empty());
    Box area = BoxOf(d["page0.splitter"]);
    Box rowBox = BoxOf(d["page0.rowbox"]);
    Drag(rowBox.cx(), rowBox.cy(), rowBox.cx(), area.cy());
  });
  Script({"wait-dump page0.rows=2", "wait-still"});
  // A pane's menu opened on its tab and closed; the settings pane shown.
  PaneMenu(ID_PANE_BIBLE, "Escape");
  Menu(ID_PANE_SETTINGS);
  Script({WaitPane(ID_PANE_SETTINGS), "wait-still", "close"});
  fs::path err = root_ / "stderr.txt";
  int status;
  {
    StandardErrorToFile redirect(err);
    status = Play();
  }
  EXPECT_EQ(status, 0) << ReadFile(err);
  EXPECT_EQ(ReadFile(err), "");
}

}  // namespace reader
