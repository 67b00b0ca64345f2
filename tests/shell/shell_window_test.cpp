// The reader's window, started in installation trees made by the tests. The
// test build of the reader runs the test's script (PENDRIK_TEST_SCRIPT),
// which sets scenes up and dumps the state; the actions under test are real
// X input sent by the test at the script's pauses. Needs a display.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_ids.h"
#include "layout_file.h"
#include "own_display.h"
#include "reader_process.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A rectangle "x,y,w,h" of a dump.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
};
Box BoxOf(const std::string& text) {
  Box b;
  sscanf(text.c_str(), "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h);
  return b;
}

// Real input through the X server, as a user gives it.
void Xdo(const std::string& args) {
  std::string command = "xdotool " + args;
  ASSERT_EQ(system(command.c_str()), 0) << command;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}
// A click in the box; the pointer comes from a pixel beside the point, so
// that the window under it sees it move there even when it rests there
// already (a window shown under the pointer is told nothing else).
void Click(const Box& b, int button = 1) {
  Xdo("mousemove " + std::to_string(b.cx() + 1) + " " + std::to_string(b.cy()) + " mousemove " +
      std::to_string(b.cx()) + " " + std::to_string(b.cy()) + " click " + std::to_string(button));
}
// Presses the left button at `from`, moves to `to` and releases: quickly
// most of the way, then slowly over the last pixels, as a hand aims.
void Drag(int fromX, int fromY, int toX, int toY) {
  Xdo("mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) + " mousedown 1");
  const int kSlow = 12;  // 2 px a step at the end
  int nearX = toX + (fromX > toX ? 2 * kSlow : fromX < toX ? -2 * kSlow : 0);
  for (int i = 1; i <= 8; ++i)
    Xdo("mousemove " + std::to_string(fromX + (nearX - fromX) * i / 8) + " " +
        std::to_string(fromY + (toY - fromY) * i / 8));
  for (int i = 1; i <= kSlow; ++i)
    Xdo("mousemove " + std::to_string(nearX + (toX - nearX) * i / kSlow) + " " +
        std::to_string(toY));
  Xdo("mouseup 1");
}

// The dump's keys and values, named by the command ids.
std::string Id(int id) { return std::to_string(id); }
std::string Cmd(int id) { return "cmd " + Id(id); }
std::string Pane(int id, const std::string& field = "") { return "pane" + Id(id) + field; }
std::string Tree(int pane, const std::string& field) { return "tree" + Id(pane) + "." + field; }
std::string PaneMenuItem(int id) { return "panemenu." + Id(id); }
std::string ToolRect(int id) { return "tool" + Id(id) + ".rect"; }
// A menu's items as the dump lists them: "a,b,c," with 0 a separator.
std::string MenuIds(std::initializer_list<int> ids) {
  std::string list;
  for (int id : ids) list += Id(id) + ",";
  return list;
}
// A toolbar's buttons as the dump lists them: "|" a separator, "c" before
// the id of a control.
std::string BarIds(std::initializer_list<int> ids) {
  std::string list;
  for (int id : ids) {
    bool control = id == ID_SEARCH_RANGE || id == ID_SEARCH_WORDS || id == ID_WEB_COMBO;
    list += id == 0 ? std::string("|") : (control ? "c" : "") + Id(id);
    list += ",";
  }
  return list;
}
// Ids as the layout file lists them: "a,b,c".
std::string Join(std::initializer_list<int> ids) {
  std::string list = MenuIds(ids);
  return list.substr(0, list.size() - 1);
}
// The submenu of the recent files has no id of its own: wx numbers it.
constexpr int kRecentFilesMenu = -2012;

// Where the value of a settings item shows, when all of it shows in the
// grid (a row cut off at the grid's edge takes no click in the part that does
// not show); empty otherwise.
Box SettingInView(std::map<std::string, std::string>& d, const std::string& item) {
  Box value = BoxOf(d["cfg." + item + ".valuerect"]);
  Box grid = BoxOf(d["cfg.grid.rect"]);
  if (value.w == 0 || value.y < grid.y || value.y + value.h > grid.y + grid.h) return Box{};
  return value;
}
// Turns the wheel (button 4 up, 5 down) over the settings grid at most
// `turns` times, until the value of the item shows; `next` gives the state
// after a turn. The value's box (empty: it never showed).
Box WheelToSetting(std::map<std::string, std::string> d, const std::string& item, int button, int turns,
                   const std::function<std::map<std::string, std::string>()>& next) {
  for (int turn = 0;; ++turn, d = next()) {
    Box value = SettingInView(d, item);
    if (value.w > 0 || turn == turns || d["cfg.grid.rect"].empty()) return value;
    Box grid = BoxOf(d["cfg.grid.rect"]);
    Xdo("mousemove " + std::to_string(grid.cx()) + " " + std::to_string(grid.cy()) + " click " +
        std::to_string(button));
  }
}

// GBK bytes of the few Chinese values the tests write: none, the settings
// the tests use are ASCII.
class ReaderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("shell_win_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "cfg");
  }
  void TearDown() override {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
      setenv("DISPLAY", savedDisplay_.c_str(), 1);
    }
    if (!HasFailure()) fs::remove_all(root_);
  }

  // A display of the test's own for real input: no window of a test running
  // beside it can cover the reader or take the pointer.
  void UseOwnDisplay() {
    std::string number = StartOwnDisplay(&xvfb_);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    if (!ownDisplay_) {
      const char* old = getenv("DISPLAY");
      savedDisplay_ = old ? old : "";
    }
    ownDisplay_ = true;
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  void WriteIni(const std::string& text) {
    std::ofstream(root_ / "cfg" / "bible.ini", std::ios::binary) << text;
  }
  std::string Ini() { return ReadFile(root_ / "cfg" / "bible.ini"); }

  // The component and the demo Bible text, when the build has them.
  bool WithComponent() {
    fs::path demo = DEMO_CFG_DIR;
    if (!fs::exists(demo / "zendorix.so") || !fs::exists(demo / "sys" / "veltaribook.txt"))
      return false;
    fs::create_directory_symlink(demo / "sys", root_ / "cfg" / "sys");
    for (const char* name : {"bible.css", "zvqpage.js"})
      if (fs::exists(demo / name)) fs::copy_file(demo / name, root_ / "cfg" / name);
    std::string command = "PENDRIK_REGISTRY='" + (root_ / "registry").string() + "' '" +
                          (demo / "regsvr32").string() + "' /s '" +
                          (demo / "zendorix.so").string() + "'";
    return system(command.c_str()) == 0;
  }

  // The demo settings (book names, messages) with some [config] lines
  // ("KEY=value") replaced.
  bool WriteDemoIni(const std::vector<std::string>& lines) {
    std::string ini = ReadFile(fs::path(DEMO_CFG_DIR) / "bible.ini");
    for (const std::string& line : lines) {
      size_t at = ini.find("\n" + line.substr(0, line.find('=') + 1));
      if (at == std::string::npos) return false;
      ++at;
      ini.replace(at, ini.find('\r', at) - at, line);
    }
    WriteIni(ini);
    return true;
  }

  // Runs the reader in the tree with the script; returns its exit status.
  int Run(const std::vector<std::string>& steps) { return Finish(Start(steps)); }

  // Starts the reader with the script and returns at once: the test sends
  // its input while the script waits for the files the test makes.
  pid_t Start(const std::vector<std::string>& steps) { return readerprocess::Start(root_, steps, "60"); }
  int Finish(pid_t pid) { return readerprocess::Finish(pid, std::chrono::seconds(150)); }

  // A state dump written by the "dump" step.
  std::map<std::string, std::string> Dump(const std::string& name) {
    std::map<std::string, std::string> values;
    std::istringstream in(ReadFile(root_ / name));
    for (std::string line; std::getline(in, line);) {
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq);
      if (key == "menu" || key == "toolbar") {
        size_t colon = line.find(':', eq);
        key += "." + line.substr(eq + 1, colon - eq - 1);
        values[key] = line.substr(colon + 1);
      } else {
        values[key] = line.substr(eq + 1);
      }
    }
    return values;
  }
  std::string DumpStep(const std::string& name) { return "dump " + (root_ / name).string(); }
  // The steps that dump the state to `name` and then wait until the test
  // has sent its input (Go).
  std::vector<std::string> Pause(const std::string& name) {
    return {DumpStep(name), "wait-file " + (root_ / ("go-" + name)).string()};
  }
  // Waits for the dump `name` of a started reader; empty when it never came.
  std::map<std::string, std::string> Await(const std::string& name) {
    for (int i = 0; i < 1200 && !fs::exists(root_ / name); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Dump(name);
  }
  void Go(const std::string& name) { std::ofstream(root_ / ("go-" + name)) << "go"; }
  fs::path Program() const { return root_ / "pendrik"; }
  fs::path Documents() const { return root_ / "home" / "Documents"; }
  void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A run of the reader driven by real input: the steps of its script and,
  // at its pauses, the input the test sends (Play sends it in order).
  using Input = std::function<void(std::map<std::string, std::string>& dump)>;
  void Script(const std::vector<std::string>& steps) {
    script_.insert(script_.end(), steps.begin(), steps.end());
  }
  // The reader dumps its state and waits while `input` acts on it.
  void Act(Input input) {
    std::string name = "act" + std::to_string(acts_.size() + 1);
    Script(Pause(name));
    acts_.push_back({name, std::move(input)});
  }
  // The reader dumps its state again and again while `input` acts on it;
  // `fresh` gives a dump made after the input sent so far.
  using Watching = std::function<void(std::map<std::string, std::string>& dump,
                                      const std::function<std::map<std::string, std::string>()>& fresh)>;
  void Watch(Watching input) {
    std::string name = "act" + std::to_string(acts_.size() + 1);
    Script({"watch " + (root_ / name).string()});
    acts_.push_back({name, [this, name, input](std::map<std::string, std::string>& d) {
                       input(d, [this, name] {
                         fs::remove(root_ / name);
                         return Await(name);
                       });
                     }});
  }
  // The command chosen in the menu bar: its menu opened by a click on the
  // title (again when a click came too early to open it), then its item
  // clicked.
  void Menu(int id) {
    std::string item = "menuitem." + std::to_string(id);
    auto openMenu = [id, item](std::map<std::string, std::string>& d) {
      if (!d[item].empty()) return;
      std::string title;
      for (const auto& [key, ids] : d)
        if (key.rfind("menu.", 0) == 0 && ("," + ids).find("," + std::to_string(id) + ",") !=
                                              std::string::npos)
          title = key.substr(5);
      ASSERT_FALSE(d["menutitle." + title].empty()) << "no menu shows command " << id;
      Click(BoxOf(d["menutitle." + title]));
    };
    Act(openMenu);
    Script({"wait-menuitem " + std::to_string(id) + " open 40"});
    Act(openMenu);
    Script({"wait-menuitem " + std::to_string(id) + " open"});
    // A menu takes no click in its first half second (a press on the title
    // dragged onto an item is told from a click so).
    Script({"settle 6"});
    Act([item](std::map<std::string, std::string>& d) {
      ASSERT_FALSE(d[item].empty()) << item;
      Click(BoxOf(d[item]));
    });
    Script({"wait-menuitem " + std::to_string(id) + " closed"});
  }
  // The toolbar button of the command clicked.
  void Button(int id) {
    Act([id](std::map<std::string, std::string>& d) {
      std::string key = "tool" + std::to_string(id) + ".rect";
      ASSERT_FALSE(d[key].empty()) << "no button for command " << id;
      Click(BoxOf(d[key]));
    });
  }
  // The record clicked in the tree of its table (the tree shown and the
  // item brought into view first).
  void ChooseInTree(int table, int record) {
    Script({"reveal " + std::to_string(table) + " " + std::to_string(record)});
    Act([table, record](std::map<std::string, std::string>& d) {
      static const int kPanes[] = {0, ID_PANE_BIBLE, ID_PANE_STUDY, ID_PANE_REFER, ID_PANE_POEMS};
      std::string key = "tree" + std::to_string(kPanes[table]) + ".rect." + std::to_string(record);
      ASSERT_FALSE(d[key].empty()) << key;
      Box item = BoxOf(d[key]);
      Click(Box{item.x, item.y, std::min(item.w, 40), item.h});
    });
  }
  // Keys pressed (xdotool names) in the active page, the pointer over it
  // (the page given the focus first, so that no click lands on a link).
  void PageKeys(const std::vector<std::string>& keys) {
    Script({"focus-page"});
    Act([keys](std::map<std::string, std::string>& d) {
      Box view = BoxOf(d["page" + d["active"] + ".view00.rect"]);
      Xdo("mousemove " + std::to_string(view.cx()) + " " + std::to_string(view.cy()));
      for (const std::string& key : keys) Xdo("key " + key);
    });
  }
  // A command of a pane's menu: a right click on the pane's tab opens the
  // menu, the item's key (its underlined letter) chooses.
  void PaneMenu(int pane, const std::string& key) {
    Act([pane](std::map<std::string, std::string>& d) {
      std::string tab = "pane" + std::to_string(pane) + ".tab";
      ASSERT_FALSE(d[tab].empty()) << tab;
      Click(BoxOf(d[tab]), 3);
    });
    Script({"wait-menu open"});
    Act([key](std::map<std::string, std::string>&) { Xdo("key " + key); });
    Script({"wait-menu closed", "settle 5"});
  }
  // The settings pane slid out by its button on the edge and clicked into
  // once it has settled, as a person would (in the captions' column, so
  // that no editor opens).
  void OpenSettingsPane() {
    Act([](std::map<std::string, std::string>& d) {
      Click(BoxOf(d[Pane(ID_PANE_SETTINGS, ".edgetool")]));
    });
    Script({"wait-pane " + Id(ID_PANE_SETTINGS), "settle 5"});
    Act([](std::map<std::string, std::string>& d) {
      Box grid = BoxOf(d["cfg.grid.rect"]);
      Click(Box{grid.x + 24, grid.y, 16, grid.h});
    });
    Script({"wait-settings on"});
  }
  // A settings item used as a person reaches it: the wheel turned down over
  // the grid until its value shows, then `use` given the value's box. The
  // items are reached in the order the grid shows them.
  void UseSetting(const std::string& item, std::function<void(const Box&)> use) {
    Watch([item, use](std::map<std::string, std::string>& d,
                      const std::function<std::map<std::string, std::string>()>& fresh) {
      Box value = WheelToSetting(d, item, 5, 40, fresh);
      ASSERT_GT(value.w, 0) << item << " never came into view";
      use(value);
    });
  }
  // A settings item's value typed: its value clicked and `text` typed over
  // it.
  void EditSetting(const std::string& item, const std::string& text) {
    UseSetting(item, [text](const Box& value) {
      Click(value);
      Xdo("key ctrl+a");
      Xdo("type '" + text + "'");
      Xdo("key Return");
    });
  }
  // A click into the active page (the focus leaves the panes).
  void ClickPage() {
    Act([](std::map<std::string, std::string>& d) {
      Box view = BoxOf(d["page" + d["active"] + ".view00.rect"]);
      Click(Box{view.x + 4, view.y + view.h - 12, 8, 8});
    });
  }
  // The file dialog answered by the keys: a name typed into its name field
  // and Enter, or Escape ("").
  void AnswerFileDialog(const std::string& path, bool open = false) {
    Script({"wait-filedialog open", "settle 5"});
    Act([path, open](std::map<std::string, std::string>&) {
      if (path.empty()) {
        Xdo("key Escape");
        return;
      }
      // An open dialog takes a typed name in its location field.
      Xdo(open ? "key ctrl+l" : "key ctrl+a");
      Xdo("type '" + path + "'");
      Xdo("key Return");
    });
    Script({"wait-filedialog closed"});
  }
  // Runs the reader with the steps and acts; its exit status.
  int Play() {
    // The pauses of an earlier run in the same tree have the same names.
    for (const auto& act : acts_) {
      fs::remove(root_ / act.name);
      fs::remove(root_ / ("go-" + act.name));
    }
    pid_t reader = Start(script_);
    for (auto& act : acts_) {
      auto d = Await(act.name);
      if (d.empty()) {
        ADD_FAILURE() << "the reader never came to " << act.name;
        break;
      }
      act.input(d);
      Go(act.name);
    }
    script_.clear();
    acts_.clear();
    return Finish(reader);
  }

  fs::path root_;
  pid_t xvfb_ = 0;
  std::string savedDisplay_;
  struct Acted {
    std::string name;
    Input input;
  };
  std::vector<std::string> script_;
  std::vector<Acted> acts_;
  bool ownDisplay_ = false;
};

// Settings of the tests, with further [config] lines; `restore` sets "DEFAULT".
std::string BaseIni(const std::string& config = "", bool restore = false) {
  return std::string("[config]\r\nDEFAULT=") + (restore ? "1" : "0") +
         "\r\nBOOKDEFAULT=0\r\nHOB=256\r\nUSEGBK=0\r\nCLASSIC=1\r\nMSGMODE=1\r\n" + config +
         "[PPTMODE]\r\nMODE=0\r\n";
}

}  // namespace

TEST_F(ReaderTree, MainWindowHasItsMenusToolbarsAndPanes) {
  WriteIni(BaseIni());
  fs::path shot = fs::path(SHELL_TEST_OUT) / "main_window.png";
  fs::remove(shot);
  ASSERT_EQ(Run({"wait-loads 1", "wait-pane " + Id(ID_PANE_NOTES), DumpStep("d.txt"), "shot " + shot.string(),
                 "processes " + (root_ / "p.txt").string(), "close"}),
            0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d["menu.文档&F"],
            MenuIds({ID_NEW_PAGE, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_IMPORT_NOTES,
                     ID_EXPORT_NOTES, 0, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, 0,
                     kRecentFilesMenu, 0, ID_APP_EXIT}))
      << "the recent-file popup has no id of its own";
  EXPECT_EQ(d["menu.面版&V"], MenuIds({0, ID_PANE_BIBLE, ID_PANE_REFER, ID_PANE_STUDY, ID_PANE_POEMS,
                                      ID_PANE_SETTINGS, 0, ID_PANE_NOTES, ID_PANE_RESULTS,
                                      ID_FULL_SCREEN}));
  EXPECT_EQ(d["menu.浏览"], MenuIds({ID_BACK, ID_FORWARD, ID_SLIDE_MODE, ID_FIND, 0, ID_FRAME_MANNA,
                                     ID_FRAME_NOTES, ID_FRAME_OUTLINE, 0, ID_MSG_MODE, ID_SIMPLIFIED,
                                     ID_NEW_LAYOUT}));
  EXPECT_EQ(d["menu.工具栏"], MenuIds({ID_VIEW_TOOLBAR, ID_TOOLBAR_SECOND, ID_TOOLBAR_SECOND + 1,
                                      ID_TOOLBAR_LAST, 0, ID_CUSTOMIZE}))
      << "one item a toolbar, and the customize dialog";
  EXPECT_EQ(d["menu.窗口&W"], MenuIds({ID_WINDOW_NEW, 0, ID_AUTOHIDE_ALL, ID_WORKSPACE, ID_CLOSE_ALL, 0,
                                      ID_WINDOW_LIST, 0, ID_MORE_WINDOWS}));
  EXPECT_EQ(d["menu.帮助&H"], MenuIds({0, ID_APP_ABOUT}));
  EXPECT_EQ(d["toolbar.标准栏"],
            "1:" + BarIds({ID_NEW_PAGE, ID_APP_BUTTON, ID_FILE_OPEN, ID_FILE_SAVE, ID_SAVE_ALL, 0,
                           ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0,
                           ID_SEARCH_RANGE, 0, ID_SEARCH_WORDS, ID_SEARCH, 0, ID_PANE_BIBLE,
                           ID_PANE_REFER, ID_PANE_STUDY, ID_OTHER_PANES}));
  EXPECT_EQ(d["toolbar.网页栏"],
            "1:" + BarIds({ID_BACK, ID_FORWARD, ID_STOP, ID_REFRESH, ID_FIND, 0, ID_SLIDE_MODE,
                           ID_FRAME_MANNA, ID_FRAME_NOTES, ID_FRAME_OUTLINE, ID_PREV_DAY, ID_NEXT_DAY,
                           ID_MSG_MODE, ID_SIMPLIFIED, ID_NEW_LAYOUT, 0, ID_WEB_COMBO}));
  EXPECT_EQ(d["toolbar.风格栏"],
            "1:" + BarIds({ID_THEME_BARS, ID_THEME_PANES, ID_THEME_TASKPANEL, ID_THEME_GRID}));
  EXPECT_EQ(d["toolbar.全屏"], "0:" + BarIds({ID_FULL_SCREEN}));
  EXPECT_EQ(d["searchwords"], "恶人 喜悦|基督教|试 临 兄|");
  EXPECT_EQ(d["split"], Id(ID_PANE_SETTINGS) + ":选项");
  // Panes: shown, window created, collapsed, group.
  EXPECT_EQ(d[Pane(ID_PANE_BIBLE)].substr(0, 12), "1,1,0,left,1");
  EXPECT_EQ(d[Pane(ID_PANE_REFER)].substr(0, 12), "0,0,0,left,1");
  EXPECT_EQ(d[Pane(ID_PANE_SETTINGS)].substr(0, 13), "0,0,1,right,0");
  EXPECT_EQ(d[Pane(ID_PANE_SETTINGS, ".edge")], "1") << "collapsed at the right edge";
  EXPECT_EQ(d[Pane(ID_PANE_BIBLE, ".edge")], "0");
  // A caption tells its pane group's shown pane (for its context menu).
  EXPECT_EQ(d[Pane(ID_PANE_BIBLE, ".caption")], Id(ID_PANE_BIBLE));
  EXPECT_EQ(d[Pane(ID_PANE_NOTES, ".caption")], Id(ID_PANE_NOTES));
  EXPECT_EQ(d[Pane(ID_PANE_RESULTS)].substr(0, 14), "0,0,0,bottom,1");
  EXPECT_EQ(d[Pane(ID_PANE_NOTES)].substr(0, 14), "1,1,0,bottom,1");
  EXPECT_EQ(d["statusfields"], "4");
  EXPECT_EQ(d["pages"], "1");
  EXPECT_EQ(d["page0.address"].substr(0, 6), "res://");
  EXPECT_NE(d["page0.address"].find("/chaord.htm"), std::string::npos);
  EXPECT_NE(d["page0.size"], "0x0");
  EXPECT_EQ(d["curtable"], "1");
  // All views share one web process (and so one engine object).
  auto p = Dump("p.txt");
  EXPECT_NE(p["page.process"], "0");
  EXPECT_NE(p["page.process"], "");
  EXPECT_EQ(p["page.process"], p[Pane(ID_PANE_NOTES, ".process")]);
  // The Bible tree: two testaments with their groups.
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "item.0")], "0,0,0,1,旧约全书");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "item.2")], "1,2,3,0,摩西五经");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "item.3")], "2,4,5,0,创世纪");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "item.46")], "0,1,1,1,新约全书");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "item.55")], "3,4,5,0,罗马书");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "item.77")], "1,4,5,0,启示录");
  EXPECT_TRUE(fs::exists(shot));
}

TEST_F(ReaderTree, WithoutSettingsTheWindowOpensAtTheDefaultRectangle) {
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d["rect"], "0,0,700,400");
  EXPECT_EQ(d["tablesel"], "0,0,0,0,0");
}

TEST_F(ReaderTree, WindowRectangleIsSavedOnCloseAndRestored) {
  WriteIni(BaseIni() +
           "[WINDOWPLACEMENT]\r\nLEFT=-8\r\nTOP=40\r\nRIGHT=760\r\nBOTTOM=580\r\n");
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d1.txt"), "close"}), 0);
  EXPECT_EQ(Dump("d1.txt")["rect"], "0,40,760,580");
  std::string ini = Ini();
  EXPECT_NE(ini.find("LEFT=0\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("TOP=40\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("RIGHT=760\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("BOTTOM=580\r\n"), std::string::npos) << ini;
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d2.txt"), "close"}), 0);
  EXPECT_EQ(Dump("d2.txt")["rect"], "0,40,760,580");
}

TEST_F(ReaderTree, ChoosingItemsWritesDefaultPageAndLoadsTheirPages) {
  UseOwnDisplay();
  WriteIni(BaseIni("DEFAULTPAGE=1,0,7,3\r\n"));
  Script({"wait-loads 1"});
  ChooseInTree(1, 23);
  Script({"wait-loads 2", DumpStep("psalms.txt")});
  ChooseInTree(1, 0);
  Script({"wait-loads 3", DumpStep("testament.txt")});
  ChooseInTree(3, 3);
  Script({"wait-loads 4", DumpStep("maps.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto psalms = Dump("psalms.txt");
  EXPECT_NE(psalms["page0.address"].find("/pendrik.htm"), std::string::npos);
  EXPECT_NE(psalms["page0.scripts"].find("fso.openchahtm(\"19001\",-2,\"Veltari圣经\");"),
            std::string::npos);
  EXPECT_EQ(psalms["pages"], "1") << "the active page window is re-navigated";
  EXPECT_EQ(psalms["tablesel"], "1,23,7,3,0");
  auto testament = Dump("testament.txt");
  EXPECT_NE(testament["page0.address"].find("/chaord.htm"), std::string::npos);
  auto maps = Dump("maps.txt");
  EXPECT_NE(maps["page0.address"].find("/tu01.htm"), std::string::npos);
  EXPECT_EQ(maps["curtable"], "3");
  EXPECT_NE(Ini().find("DEFAULTPAGE=3,0,7,3\r\n"), std::string::npos) << Ini();
}

TEST_F(ReaderTree, PathOfTheChosenBookIsHighlighted) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  ChooseInTree(1, 3);
  ChooseInTree(1, 9);
  Script({DumpStep("d2.txt")});
  ChooseInTree(1, 4);
  Script({DumpStep("d3.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto d2 = Dump("d2.txt");
  EXPECT_EQ(d2[Tree(ID_PANE_BIBLE, "item.8")].substr(0, 6), "1,3,3,") << "旧约历史书 shows the open folder";
  EXPECT_EQ(d2[Tree(ID_PANE_BIBLE, "item.2")].substr(0, 6), "1,2,3,");
  EXPECT_EQ(d2[Tree(ID_PANE_BIBLE, "item.0")].substr(0, 6), "0,0,0,");
  auto d3 = Dump("d3.txt");
  EXPECT_EQ(d3[Tree(ID_PANE_BIBLE, "item.8")].substr(0, 6), "1,2,3,");
  EXPECT_EQ(d3[Tree(ID_PANE_BIBLE, "item.2")].substr(0, 6), "1,3,3,");
}

TEST_F(ReaderTree, DefaultRestoresTheSavedItemWithoutWritingAgain) {
  // A value in a form the reader never writes: a second write would show.
  WriteIni(BaseIni("DEFAULTPAGE=1,23\r\n", true));
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d[Pane(ID_PANE_BIBLE)].substr(0, 1), "1");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "selected")], "23,诗篇");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "saveditem")], "诗篇");
  EXPECT_NE(d["page0.address"].find("/pendrik.htm"), std::string::npos);
  EXPECT_NE(d["page0.scripts"].find("\"19001\""), std::string::npos);
  EXPECT_EQ(d["page0.navigations"], "1") << "the restore step does not navigate again";
  EXPECT_NE(Ini().find("DEFAULTPAGE=1,23\r\n"), std::string::npos) << Ini();
}

TEST_F(ReaderTree, DefaultWithThePoemTableActiveShowsTheReferencePane) {
  WriteIni(BaseIni("DEFAULTPAGE=4,5,6,7\r\n", true));
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d[Pane(ID_PANE_REFER)].substr(0, 3), "1,1");
  EXPECT_EQ(d["curtable"], "3");
  EXPECT_EQ(d[Tree(ID_PANE_REFER, "selected")], "7,以色列王国");
  EXPECT_NE(d["page0.address"].find("/tu04.htm"), std::string::npos);
}

TEST_F(ReaderTree, TogglesWriteTheirKeyAndReloadTheComponent) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  for (int id : {ID_SIMPLIFIED, ID_NEW_LAYOUT, ID_MSG_MODE, ID_SLIDE_MODE}) Menu(id);
  Script({"wait-count 4 fso.Recfg()", DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  std::string ini = Ini();
  EXPECT_NE(ini.find("USEGBK=1\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("CLASSIC=0\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("MSGMODE=0\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("MODE=1\r\n"), std::string::npos) << ini;
  auto d = Dump("d.txt");
  EXPECT_EQ(d["switches"], "1,0,0,0,1,0");
  std::string reload = "if(typeof(fso)!=\"undefined\")fso.Recfg(); ;; ";
  std::string scripts = d["page0.scripts"];
  ASSERT_GE(scripts.size(), reload.size() * 4);
  EXPECT_EQ(scripts.substr(scripts.size() - reload.size() * 4),
            reload + reload + reload + reload);
  EXPECT_EQ(d["hob"], "0");
}

TEST_F(ReaderTree, FramesWordAndBookPageAfterLoading) {
  WriteIni("[config]\r\nDEFAULT=0\r\nBOOKDEFAULT=1\r\nBOOKPAGE=\r\nHOB=14\r\n"
           "DEFAULTPAGE=1,3,0,0\r\n");
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  std::string ini = Ini();
  EXPECT_NE(ini.find("BOOKPAGE=" + std::string(68, '!') + "\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("HOB=15\r\n"), std::string::npos) << ini;
  EXPECT_EQ(d["hob"], "14");
  EXPECT_NE(d["page0.scripts"].find("\"01001\""), std::string::npos);
  EXPECT_NE(d["page0.scripts"].find("SwitchFrm(1)"), std::string::npos);
}

TEST_F(ReaderTree, PageWindowCommandsAndPanes) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  PageKeys({"ctrl+n"});
  Script({"wait-loads 2", DumpStep("d1.txt")});
  Menu(ID_NEW_PAGE);
  Script({"wait-loads 1"});
  for (int id : {ID_BACK, ID_PANE_NOTES, ID_PANE_SETTINGS}) Menu(id);
  Script({"wait-pane " + std::to_string(ID_PANE_SETTINGS), DumpStep("flyout.txt")});
  Menu(ID_PANE_RESULTS);
  Script({"wait-pane " + std::to_string(ID_PANE_RESULTS), DumpStep("d2.txt")});
  Menu(ID_AUTOHIDE_ALL);
  Script({DumpStep("d3.txt")});
  Menu(ID_CLOSE_ALL);
  Script({DumpStep("d4.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto flyout = Dump("flyout.txt");
  EXPECT_EQ(flyout[Pane(ID_PANE_SETTINGS)].substr(0, 5), "1,1,1") << "slid out, still collapsed";
  EXPECT_EQ(flyout[Pane(ID_PANE_SETTINGS, ".edge")], "1");
  auto d1 = Dump("d1.txt");
  EXPECT_EQ(d1["pages"], "1") << "Ctrl+N re-navigates the open page window";
  auto d2 = Dump("d2.txt");
  EXPECT_EQ(d2["pages"], "2");
  EXPECT_EQ(d2["split"], Id(ID_PANE_RESULTS) + ":查找结果");
  EXPECT_EQ(d2[Pane(ID_PANE_RESULTS)].substr(0, 5), "1,1,0");
  EXPECT_EQ(d2[Pane(ID_PANE_SETTINGS)].substr(0, 5), "0,1,1") << "slid back when the focus left it";
  auto d3 = Dump("d3.txt");
  for (int pane : {ID_PANE_BIBLE, ID_PANE_SETTINGS, ID_PANE_RESULTS}) {
    EXPECT_EQ(d3[Pane(pane)].substr(0, 1), "0") << pane;
    EXPECT_EQ(d3[Pane(pane)].substr(4, 1), "1") << pane << " is collapsed";
    EXPECT_EQ(d3[Pane(pane, ".edge")], "1") << pane;
  }
  EXPECT_EQ(Dump("d4.txt")["pages"], "0");
}

TEST_F(ReaderTree, ChapterTitleComesFromTheComponent) {
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  ASSERT_TRUE(WriteDemoIni({"DEFAULTPAGE=1,3,0,0", "DEFAULT=0", "USEGBK=0"}));
  fs::path shot = fs::path(SHELL_TEST_OUT) / "chapter_window.png";
  UseOwnDisplay();
  Script({"wait-loads 1"});
  ChooseInTree(1, 23);
  Script({"wait-loads 2", "wait-title 诗", DumpStep("d.txt"), "settle 10", "shot " + shot.string(),
          "close"});
  ASSERT_EQ(Play(), 0);
  auto d = Dump("d.txt");
  EXPECT_FALSE(d["page0.title"].empty());
  EXPECT_NE(d["page0.title"], "页1");
  EXPECT_EQ(d["page0.tab"], d["page0.title"]);
  EXPECT_NE(d["title"].find(d["page0.title"]), std::string::npos);
  EXPECT_NE(Ini().find("BOOKPAGE="), std::string::npos);
}

// At first start the page window shows the preface, named by its heading
// on its tab and in the caption.
TEST_F(ReaderTree, FirstStartNamesThePrefaceByItsHeading) {
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  // The texts themselves, not a link out of the installation, which the
  // component does not follow.
  fs::remove(root_ / "cfg" / "sys");
  fs::copy(fs::path(DEMO_CFG_DIR) / "sys", root_ / "cfg" / "sys", fs::copy_options::recursive);
  ASSERT_TRUE(WriteDemoIni({"USEGBK=0"}));
  fs::path shot = fs::path(SHELL_TEST_OUT) / "first_start.png";
  ASSERT_EQ(Run({"wait-loads 1", "settle 30", DumpStep("d.txt"), "shot " + shot.string(), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ("\u5e8f\u8a00", d["page0.title"]);
  EXPECT_EQ(d["page0.tab"], d["page0.title"]);
  EXPECT_NE(std::string::npos, d["title"].find("\u5e8f\u8a00")) << d["title"];
  EXPECT_EQ(std::string::npos, d["title"].find("\u9875" "1")) << d["title"];  // "页1"
}

TEST_F(ReaderTree, PaneContextMenuAndFullScreen) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  PaneMenu(ID_PANE_BIBLE, "f");  // 浮动&F
  Script({DumpStep("float.txt")});
  PaneMenu(ID_PANE_BIBLE, "k");  // 停靠&k
  Script({DumpStep("dock.txt")});
  // The floating group, shown over the menu bar, dragged out of the way.
  Act([](std::map<std::string, std::string>& d) {
    Box from = BoxOf(d["group.left.framerect"]);
    Drag(from.x + 40, from.y + 6, 900, 600);
  });
  PaneMenu(ID_PANE_NOTES, "a");  // 自动隐藏&A
  Script({DumpStep("hidden.txt")});
  // The notes pane slid out by its button on the edge and docked again by
  // its pin; then full screen and back.
  Act([](std::map<std::string, std::string>& d) { Click(BoxOf(d[Pane(ID_PANE_NOTES, ".edgetool")])); });
  Script({"settle 5"});
  Act([](std::map<std::string, std::string>& d) { Click(BoxOf(d["group.bottom.pin"])); });
  Script({"settle 3"});
  Menu(ID_FULL_SCREEN);
  Script({DumpStep("full.txt")});
  Button(ID_FULL_SCREEN);
  Script({DumpStep("back.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  // Fields: shown, created, collapsed, group, group shown, floating, dockable.
  EXPECT_EQ(Dump("float.txt")[Pane(ID_PANE_BIBLE)], "1,1,0,left,1,1,0");
  EXPECT_EQ(Dump("dock.txt")[Pane(ID_PANE_BIBLE)], "1,1,0,left,1,1,1") << "docks again only when dragged";
  EXPECT_EQ(Dump("hidden.txt")[Pane(ID_PANE_NOTES)], "0,1,1,bottom,0,0,1");
  auto full = Dump("full.txt");
  EXPECT_EQ(full["fullscreen"], "1");
  EXPECT_EQ(full["toolbar.全屏"], "1:" + BarIds({ID_FULL_SCREEN}));
  EXPECT_EQ(full["toolbar.标准栏"].substr(0, 2), "0:");
  EXPECT_EQ(full[Pane(ID_PANE_NOTES)].substr(0, 1), "0");
  EXPECT_EQ(full[Pane(ID_PANE_BIBLE)].substr(0, 1), "0");
  auto back = Dump("back.txt");
  EXPECT_EQ(back["fullscreen"], "0");
  EXPECT_EQ(back["toolbar.全屏"], "0:" + BarIds({ID_FULL_SCREEN}));
  EXPECT_EQ(back["toolbar.标准栏"].substr(0, 2), "1:");
  EXPECT_EQ(back[Pane(ID_PANE_NOTES)].substr(0, 1), "1");
}

// The page script hands the component the key-press codes it reads for
// Ctrl+C (3), Ctrl+X (24) and Ctrl+Enter (10), made from the key-down, which
// is all the browser sends for them. A stand-in object records each code in
// the page's address.
TEST_F(ReaderTree, PageScriptPassesControlKeyCodes) {
  WriteIni(BaseIni());
  // The page script wires the events only once it has its component.
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  const std::string recorder =
      "js fso={pF10:function(){location.hash+='k'+event.keyCode;},MouseOver:function(){},"
      "MouseOut:function(){},MouseClick:function(){}};";
  UseOwnDisplay();
  Script({"wait-loads 1", recorder});
  PageKeys({"ctrl+c"});
  Script({"wait-address k3"});
  PageKeys({"ctrl+x"});
  Script({"wait-address k24"});
  PageKeys({"ctrl+Return"});
  Script({"wait-address k10", DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  std::string address = Dump("d.txt")["page0.address"];
  EXPECT_NE(address.find("#k3k24k10"), std::string::npos) << address;
}

TEST_F(ReaderTree, WithDefaultTheFirstChoiceInEachTreeRestoresItsItem) {
  UseOwnDisplay();
  WriteIni(BaseIni("DEFAULTPAGE=1,3,6,0\r\n", true));
  Script({"wait-loads 1"});
  ChooseInTree(4, 5);
  Script({"settle 5", DumpStep("poem1.txt")});
  ChooseInTree(4, 6);
  Script({"wait-loads 2", DumpStep("poem2.txt")});
  ChooseInTree(2, 9);
  Script({"settle 5", DumpStep("study.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto poem1 = Dump("poem1.txt");
  EXPECT_EQ(poem1["page0.navigations"], "1") << "the first choice opens nothing";
  EXPECT_EQ(poem1[Tree(ID_PANE_POEMS, "selected")], "-1,") << "the poem tree has no saved item";
  auto poem2 = Dump("poem2.txt");
  EXPECT_EQ(poem2["page0.navigations"], "2");
  EXPECT_NE(poem2["page0.address"].find("/M005.htm"), std::string::npos);
  EXPECT_EQ(poem2["tablesel"], "1,3,6,0,6");
  auto study = Dump("study.txt");
  EXPECT_EQ(study[Tree(ID_PANE_STUDY, "selected")], "6,逃城的真义") << "replaced by the saved item";
  EXPECT_EQ(study[Tree(ID_PANE_STUDY, "item.6")].substr(0, 2), "0,") << "逃城的真义 is a top item";
  EXPECT_EQ(study["page0.navigations"], "2");
  EXPECT_NE(Ini().find("DEFAULTPAGE=4,3,6,0\r\n"), std::string::npos) << Ini();
}

TEST_F(ReaderTree, RestartWithDefaultRestoresTheItemAndTheChapter) {
  WriteIni(BaseIni("", true));
  bool component = WithComponent();
  // With "DEFAULT" set the first choice only restores (here: nothing); the
  // second opens Psalms.
  UseOwnDisplay();
  Script({"wait-loads 1"});
  ChooseInTree(1, 3);
  Script({"settle 5"});
  ChooseInTree(1, 23);
  Script({"wait-loads 2", "close"});
  ASSERT_EQ(Play(), 0);
  EXPECT_NE(Ini().find("DEFAULTPAGE=1,23,0,0\r\n"), std::string::npos) << Ini();
  std::vector<std::string> steps = {"wait-loads 1"};
  if (component) steps.push_back("wait-title ");
  steps.insert(steps.end(), {DumpStep("d.txt"), "close"});
  ASSERT_EQ(Run(steps), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d[Tree(ID_PANE_BIBLE, "selected")], "23,诗篇");
  EXPECT_NE(d["page0.scripts"].find("\"19001\""), std::string::npos);
  if (component) {
    EXPECT_NE(d["page0.title"], "页1");
    EXPECT_NE(d["title"].find(d["page0.title"]), std::string::npos);
  }
}

// The first page view starts loading before the frame is built. Whichever
// table's record is restored, its page is asked for once and loads once,
// in the web process that the notes view shares.
TEST_F(ReaderTree, FirstPageLoadsTheRestoredRecordOnceInTheSharedWebProcess) {
  struct Case {
    const char* defaultPage;
    const char* page;
  } cases[] = {
      {"2,0,5,0", "/keepwatchsuffrage.htm"},  // the study table, record 5
      {"3,0,0,4", "/tu01.htm"},               // the reference table, record 4
      {"1,51,0,0", "/pendrik.htm"},           // the Bible table, John
      {"1,0,0,0", "/chaord.htm"},             // the Bible table's header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultPage);
    WriteIni(BaseIni(std::string("DEFAULTPAGE=") + c.defaultPage + "\r\n", true));
    ASSERT_EQ(Run({"wait-loads 1", "settle 20", DumpStep("d.txt"), "processes " + (root_ / "p.txt").string(),
                   "close"}),
              0);
    auto d = Dump("d.txt");
    EXPECT_EQ(d["pages"], "1");
    EXPECT_NE(d["page0.address"].find(c.page), std::string::npos) << d["page0.address"];
    EXPECT_EQ(d["page0.navigations"], "1");
    EXPECT_EQ(d["page0.loads"], "1");
    auto p = Dump("p.txt");
    EXPECT_NE(p["page.process"], "0");
    EXPECT_EQ(p["page.process"], p["pane207.process"]);
  }
}

// With PENDRIK_TIMING set, the reader writes one line on standard error once
// the chapter the component built is on the screen, naming it.
TEST_F(ReaderTree, TimingNoteTellsWhenTheRestoredChapterIsPainted) {
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  ASSERT_TRUE(WriteDemoIni({"DEFAULT=1", "DEFAULTPAGE=1,51,0,0", "BOOKDEFAULT=1", "BOOKPAGE=" + std::string(43, '!') +
                                                                                  "#" + std::string(24, '!')}));
  // The reader inherits standard error and the variable.
  fs::path err = root_ / "stderr.txt";
  int file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  int saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
  setenv("PENDRIK_TIMING", "1", 1);
  pid_t pid = Start({"wait-title 3", "wait-file " + (root_ / "go").string(), "close"});
  // The note comes after the title, once the page has painted.
  std::string text;
  for (int i = 0; i < 300 && text.find("\n", text.find("pendrik: first page painted")) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    text = ReadFile(err);
  }
  std::ofstream(root_ / "go") << "";
  int status = Finish(pid);
  unsetenv("PENDRIK_TIMING");
  dup2(saved, STDERR_FILENO);
  close(saved);
  ASSERT_EQ(status, 0);
  size_t at = text.find("pendrik: first page painted ");
  ASSERT_NE(at, std::string::npos) << text;
  std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_NE(line.find(" ms after start: "), std::string::npos) << line;
  EXPECT_NE(line.find(u8"3章"), std::string::npos) << line;
  EXPECT_EQ(text.find("pendrik: first page painted", at + 1), std::string::npos) << "one note only";
}

// Files under cfg that pages name are served with the pages; names outside
// cfg are refused.
TEST_F(ReaderTree, PagesReachPicturesUnderCfgWithoutRegardToCase) {
  WriteIni(BaseIni());
  fs::create_directories(root_ / "cfg" / "pic");
  fs::copy_file(fs::path(SHELL_PAGES_DIR) / "NOTE.PNG", root_ / "cfg" / "pic" / "Tu1.PNG");
  ASSERT_TRUE(fs::exists(root_ / "cfg" / "pic" / "Tu1.PNG"));
  const std::string load =
      "js var i=new Image();i.onload=function(){location.hash='ok'+i.width;};"
      "i.onerror=function(){location.hash='err';};i.src='pic/tu1.png';";
  const std::string escape =
      "js var j=new Image();j.onload=function(){location.hash+='bad';};"
      "j.onerror=function(){location.hash+='refused';};j.src='pic/%2e%2e%2f%2e%2e%2f%2e%2e%2fetc%2fhostname';";
  ASSERT_EQ(Run({"wait-loads 1", load, "wait-address #", escape, "wait-address refused",
                 DumpStep("d.txt"), "close"}),
            0);
  EXPECT_NE(Dump("d.txt")["page0.address"].find("#ok16refused"), std::string::npos);
}

TEST_F(ReaderTree, HistoryFindAndStop) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  ChooseInTree(1, 3);
  Script({"wait-loads 2"});
  Menu(ID_BACK);
  Script({"wait-script GoFunc(-1)", DumpStep("reader.txt")});
  ChooseInTree(3, 2);
  Script({"wait-loads 3"});
  Menu(ID_BACK);
  Script({"wait-address /pendrik.htm"});
  Menu(ID_FIND);
  Script({DumpStep("find.txt")});
  Button(ID_STOP);
  Script({DumpStep("stop.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto reader = Dump("reader.txt");
  EXPECT_NE(reader["page0.scripts"].find("if(typeof(fso)!=\"undefined\")fso.GoFunc(-1);"),
            std::string::npos)
      << "the reader page's own history";
  EXPECT_EQ(Dump("find.txt")["page0.findbar"], "1");
  EXPECT_EQ(Dump("stop.txt")["page0.findbar"], "0");
}

TEST_F(ReaderTree, TraditionalToggleReloadsTheChapter) {
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  ASSERT_TRUE(WriteDemoIni({"DEFAULTPAGE=1,3,0,0", "USEGBK=0"}));  // Genesis
  UseOwnDisplay();
  Script({"wait-loads 1", "wait-title 创"});
  Menu(ID_SIMPLIFIED);
  Script({"wait-title 創", DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  EXPECT_NE(Dump("d.txt")["page0.tab"].find("創"), std::string::npos);
  EXPECT_NE(Ini().find("USEGBK=1\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Layout file, notes export and import, the settings pane.

TEST_F(ReaderTree, LayoutIsSavedOnCloseAndRestored) {
  WriteIni(BaseIni());
  // Collapse the left group, show the results tab, use full screen once.
  UseOwnDisplay();
  Script({"wait-loads 1"});
  PaneMenu(ID_PANE_BIBLE, "a");  // 自动隐藏&A
  Menu(ID_PANE_RESULTS);
  Script({"wait-pane " + std::to_string(ID_PANE_RESULTS)});
  Menu(ID_FULL_SCREEN);
  Button(ID_FULL_SCREEN);
  Script({DumpStep("d1.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  std::string xml = ReadFile(root_ / "pendrik.xml");
  ASSERT_NE(xml.find("<NormalLayout>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<FullScreenLayout>"), std::string::npos) << "full screen was used";
  EXPECT_EQ(Dump("d1.txt")["layoutfile"], (root_ / "pendrik.xml").string());
  // The restarted reader: full screen, chosen in the menu, takes the stored
  // arrangement.
  Script({"wait-loads 1", DumpStep("d2.txt")});
  Menu(ID_FULL_SCREEN);
  Script({DumpStep("full.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto d2 = Dump("d2.txt");
  EXPECT_EQ(d2[Pane(ID_PANE_BIBLE)].substr(0, 1), "0") << "the left group is still collapsed";
  EXPECT_EQ(d2[Pane(ID_PANE_BIBLE)].substr(4, 1), "1");
  EXPECT_EQ(d2[Pane(ID_PANE_BIBLE, ".edge")], "1");
  EXPECT_EQ(d2[Pane(ID_PANE_RESULTS)].substr(0, 5), "1,1,0") << "the results tab is shown again";
  EXPECT_EQ(d2[Pane(ID_PANE_SETTINGS)].substr(0, 5), "0,0,1");
  EXPECT_EQ(d2["fulllayout"], "1");
  EXPECT_EQ(d2["fullscreen"], "0");
  // The stored full-screen arrangement: only the one-button bar.
  auto full = Dump("full.txt");
  EXPECT_EQ(full["toolbar.全屏"], "1:" + BarIds({ID_FULL_SCREEN}));
  EXPECT_EQ(full["toolbar.标准栏"].substr(0, 2), "0:");
  // Closing in full screen wrote the windowed layout.
  LayoutFile file;
  ASSERT_TRUE(ParseLayoutFile(ReadFile(root_ / "pendrik.xml"), &file));
  EXPECT_NE(file.normal.commandBars.find("name=标准栏"), wxString::npos);
}

TEST_F(ReaderTree, BrokenLayoutFileIsIgnored) {
  WriteIni(BaseIni());
  const std::string broken[] = {
      "garbage",
      "<Settings><NormalLayout><CommandBars><Perspective>name=标准栏;state=zz|</Perspective>"
      "</CommandBars></NormalLayout></Settings>",
      "<Settings><NormalLayout><CommandBars><Perspective></Perspective></CommandBars>"
      "<DockingPane><Perspective>name=left;state=0;dir=99;layer=-7;row=5000|dock_size(1,0,0)=1|"
      "</Perspective><Group name=\"left\" autohide=\"1\" selected=\"999\"/></DockingPane>"
      "</NormalLayout></Settings>",
  };
  for (const std::string& text : broken) {
    WriteFile(root_ / "pendrik.xml", text);
    ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0) << text;
    auto d = Dump("d.txt");
    EXPECT_EQ(d["pages"], "1") << text;
    EXPECT_EQ(d["page0.size"] == "0x0", false) << text;
  }
  // A folder in the file's place.
  fs::remove(root_ / "pendrik.xml");
  fs::create_directory(root_ / "pendrik.xml");
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d[Pane(ID_PANE_BIBLE)].substr(0, 5), "1,1,0") << "the built layout";
  EXPECT_EQ(d[Pane(ID_PANE_SETTINGS)].substr(0, 5), "0,0,1");
}

TEST_F(ReaderTree, NotesExportAndImport) {
  WriteIni(BaseIni("WRITER=demo\r\n"));
  fs::path notes = Documents() / "pendrik";
  WriteFile(notes / "demo.nte", "LIVE");
  WriteFile(notes / "demo.inx", "INDEX");
  // Both in the folder the dialogs open: their names are typed.
  WriteFile(Documents() / "in.nte", "NEW");
  fs::path out = Documents() / "out.nte";
  // The commands chosen in the menu and the file dialogs answered by the
  // keys; the message boxes are recorded and answered by the script.
  UseOwnDisplay();
  Script({"wait-loads 1"});
  // Export to a new name, then to the same name and cancel.
  Menu(ID_EXPORT_NOTES);
  AnswerFileDialog("out.nte");
  Script({DumpStep("e1.txt"), "answer cancel"});
  Menu(ID_EXPORT_NOTES);
  AnswerFileDialog("out.nte");
  Script({DumpStep("e2.txt"), "answer cancel"});
  // Import: cancel, then OK; a cancelled dialog does nothing.
  Menu(ID_IMPORT_NOTES);
  AnswerFileDialog("in.nte", true);
  Script({DumpStep("i1.txt")});
  Menu(ID_IMPORT_NOTES);
  AnswerFileDialog("in.nte", true);
  Script({DumpStep("i2.txt")});
  Menu(ID_EXPORT_NOTES);
  AnswerFileDialog("");
  Script({DumpStep("none.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  EXPECT_EQ(ReadFile(out), "LIVE");
  EXPECT_EQ(Dump("e1.txt")["messages"], "导出笔记:导出成功！|");
  EXPECT_EQ(Dump("e2.txt")["messages"],
            "导出笔记:导出成功！|导出操作:文件已经存在，是否覆盖？|导出笔记:您放弃了导出操作！|");
  std::string i1 = Dump("i1.txt")["messages"];
  EXPECT_NE(i1.find("特别提醒:十分抱歉"), std::string::npos) << i1;
  EXPECT_NE(i1.find("导入笔记:您放弃了导入操作！|"), std::string::npos) << i1;
  EXPECT_NE(Dump("i2.txt")["messages"].find("导入笔记:导入成功！|"), std::string::npos);
  EXPECT_EQ(Dump("none.txt")["messages"], Dump("i2.txt")["messages"]) << "no message on cancel";
  EXPECT_EQ(ReadFile(notes / "demo.nte"), "NEW");
  EXPECT_EQ(ReadFile(notes / "demo.bak"), "LIVE");
  EXPECT_FALSE(fs::exists(notes / "demo.inx")) << "the index is built again by the component";
}

// Another program (another reader's component, say) holds the notes file's
// lock for longer than a writer waits: the import fails and changes nothing.
TEST_F(ReaderTree, NotesImportWhileTheNotesAreLockedFailsAndKeepsThem) {
  WriteIni(BaseIni("WRITER=demo\r\n"));
  fs::path notes = Documents() / "pendrik";
  WriteFile(notes / "demo.nte", "LIVE");
  WriteFile(notes / "demo.inx", "INDEX");
  WriteFile(root_ / "in.nte", "NEW");
  int lock = open((notes / "demo.nte.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_TRUE(lock >= 0 && flock(lock, LOCK_EX) == 0);
  int status = Run({"wait-loads 1", "choose " + (root_ / "in.nte").string(), "cmd 144", DumpStep("i.txt"), "close"});
  close(lock);
  ASSERT_EQ(status, 0);
  std::string messages = Dump("i.txt")["messages"];
  EXPECT_NE(messages.find("导入笔记:导入失败！|"), std::string::npos) << messages;
  EXPECT_EQ(ReadFile(notes / "demo.nte"), "LIVE");
  EXPECT_EQ(ReadFile(notes / "demo.inx"), "INDEX");
  EXPECT_FALSE(fs::exists(notes / "demo.bak"));
}

TEST_F(ReaderTree, NotesOfAUserNameThatIsNoPlainNameAreRefused) {
  for (const char* writer : {"../x", "a/b", ""}) {
    SCOPED_TRACE(writer);
    WriteIni(BaseIni(std::string("WRITER=") + writer + "\r\n"));
    WriteFile(Documents() / "x.nte", "OUTSIDE");
    WriteFile(root_ / "in.nte", "NEW");
    ASSERT_EQ(Run({"wait-loads 1", "choose " + (root_ / "in.nte").string(), Cmd(ID_IMPORT_NOTES),
                   "choose " + (root_ / "out.nte").string(), Cmd(ID_EXPORT_NOTES), DumpStep("d.txt"),
                   "close"}),
              0);
    EXPECT_EQ(ReadFile(Documents() / "x.nte"), "OUTSIDE") << writer;
    EXPECT_FALSE(fs::exists(root_ / "out.nte")) << writer;
    std::string messages = Dump("d.txt")["messages"];
    EXPECT_EQ(messages.find("成功"), std::string::npos) << writer << ": " << messages;
    EXPECT_NE(messages.find("使用者"), std::string::npos) << writer << ": " << messages;
  }
}

TEST_F(ReaderTree, SettingsPaneShowsAndWritesBackTheSettings) {
  // The demo settings with a value longer than 127 bytes; without the frame
  // commands (HOB bit 8) the reload after the write is the short script.
  const std::string song(200, '7');
  ASSERT_TRUE(WriteDemoIni({"DELVESONG=" + song, "DEFAULT=0", "HOB=7"}));
  fs::create_directories(root_ / "cfg" / "usr");
  WriteFile(root_ / "cfg" / "usr" / "kjv.txt", "NAME=King James\r\n01001:=\r\n");
  WriteFile(root_ / "cfg" / "usr" / "plain.txt", "no title here\r\n");
  const std::string before = Ini();
  fs::path shot = fs::path(SHELL_TEST_OUT) / "settings_pane.png";
  fs::remove(shot);
  // The pane is asked for again once the page has settled, as a person
  // would click into it.
  // The pane slid out by its button on the edge and clicked into, as a
  // person would once the page has settled.
  UseOwnDisplay();
  Script({"wait-loads 1"});
  OpenSettingsPane();
  Script({"shot " + shot.string(), DumpStep("d1.txt")});
  EditSetting("滚屏速度", "75");
  ClickPage();
  Script({"wait-settings off", "wait-script Recfg();", DumpStep("d2.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto d1 = Dump("d1.txt");
  EXPECT_EQ(d1["cfg.滚屏速度"], "60;;滚屏速度");
  EXPECT_EQ(d1["cfg.唱诗midi代码"], song + ";;唱诗midi代码") << "long values come whole";
  EXPECT_EQ(d1["cfg.使用者"], "demo;;使用者");
  EXPECT_EQ(d1["cfg.cat:查经笔记"], ";category;笔记");
  EXPECT_EQ(d1["cfg.最大字体"], "30;hidden;最大字体") << "the widths are stored last first";
  EXPECT_EQ(d1["cfg.标准栏宽"], "20;;标准栏宽");
  EXPECT_EQ(d1["cfg.展开内容"], "经文人地名;;展开内容") << "the demo previews names and places";
  EXPECT_EQ(d1["cfg.阅读经文模式"], "书版自然段式;;阅读经文模式");
  EXPECT_EQ(d1["cfg.经文插件"], "False;hidden;经文插件") << "hidden outside the parallel mode";
  EXPECT_EQ(d1["cfg.plugin:\\kjv"], "False;hidden;King James");
  EXPECT_EQ(d1.count("cfg.plugin:\\plain"), 0u) << "a text without a title gets no item";
  EXPECT_EQ(d1["cfg.版本号"], "3.0.8955 β;;版本号");
  EXPECT_EQ(d1["cfg.bg.1"].substr(0, 14), "(240,248,255);");
  // Only the edited value changed in the file.
  std::string expected = before;
  size_t at = expected.find("SCROLLSPEED=60\r\n");
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, 16, "SCROLLSPEED=75\r\n");
  std::string after = Ini();
  // Closing adds the window rectangle.
  if (before.find("[WINDOWPLACEMENT]") == std::string::npos)
    after = after.substr(0, after.find("[WINDOWPLACEMENT]"));
  EXPECT_EQ(after, expected);
  // The active page was asked to reload its configuration.
  std::string scripts = Dump("d2.txt")["page0.scripts"];
  EXPECT_NE(scripts.find("Recfg();"), std::string::npos) << scripts;
  EXPECT_TRUE(fs::exists(shot));
}

TEST_F(ReaderTree, SettingsPaneWritesListsUserNameAndParallelTexts) {
  struct Case {
    std::string user;
    bool renamed;
  } cases[] = {{"newname", true}, {"../evil", false}};
  UseOwnDisplay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    WriteIni(BaseIni("READMODEL=2\r\nEXTENDNOTE=1\r\nEQUATEFILE=\r\nWRITER=old\r\n"
                     "TABLETDWIDTH=='6',='5',='4',='3',='2',='1'\r\n"));
    fs::remove_all(root_ / "cfg" / "sys");
    WriteFile(root_ / "cfg" / "sys" / "old.txt", "MINE");
    WriteFile(root_ / "cfg" / "usr" / "kjv.txt", "NAME=King James\r\n");
    WriteFile(root_ / "cfg" / "usr" / "web.txt", "NAME=World English\r\n");
    // The items reached with the wheel from the top of the grid down, each
    // through its own editor; then a click into the page takes the focus.
    Script({"wait-loads 1"});
    OpenSettingsPane();
    Script({DumpStep("d1.txt")});
    EditSetting("bg.2", "(1,2,3)");  // typed into the colour's editor
    EditSetting("标准栏宽", "9");
    // The list opened by its button and the entry chosen by the keys: it
    // shows 仅展经文 chosen, two entries down is 展开所有.
    UseSetting("展开内容", [](const Box& value) { Click(value); });
    Act([](std::map<std::string, std::string>& d) {
      ASSERT_FALSE(d["cfg.editor.button"].empty()) << "the list's editor is open";
      Click(BoxOf(d["cfg.editor.button"]));
    });
    Script({"settle 5"});
    Act([](std::map<std::string, std::string>& d) {
      ASSERT_EQ(d["cfg.popup"], "1") << "the list is open";
      Xdo("key Down Down Return");
    });
    // The parallel text's check box clicked.
    UseSetting("plugin:\\kjv", [](const Box& value) { Click(Box{value.x + 6, value.y, 12, value.h}); });
    EditSetting("使用者", c.user);
    Script({DumpStep("chosen.txt")});
    ClickPage();
    Script({"wait-settings off", "wait-script Recfg();", DumpStep("d2.txt"), "close"});
    ASSERT_EQ(Play(), 0);
    auto chosen = Dump("chosen.txt");
    EXPECT_EQ(chosen["cfg.unsaved"], "bg.2,标准栏宽,展开内容,使用者,plugin:\\kjv,")
        << "each item changed in the grid, none written while the pane has the focus";
    EXPECT_EQ(chosen["settings.active"], "1");
    auto d1 = Dump("d1.txt");
    EXPECT_EQ(d1["cfg.经文插件"], "True;;经文插件") << "shown in the parallel reading mode";
    EXPECT_EQ(d1["cfg.plugin:\\kjv"], "False;;King James");
    EXPECT_EQ(d1["cfg.标准栏宽"], "6;;标准栏宽");
    std::string ini = Ini();
    EXPECT_NE(ini.find("EQUATEFILE=usr\\kjv\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("EXTENDNOTE=3\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("TABLETDWIDTH=='9',='5',='4',='3',='2',='1'\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CSSBGCOLOR=0#000000,1#000000,2#010203,3#000000,"), std::string::npos)
        << "the colour lists are always written: " << ini;
    EXPECT_NE(ini.find("PPTFTSIZE="), std::string::npos) << ini;
    if (c.renamed) {
      EXPECT_NE(ini.find("WRITER=newname\r\n"), std::string::npos) << ini;
      EXPECT_EQ(ReadFile(root_ / "cfg" / "sys" / "newname.txt"), "MINE");
    } else {
      EXPECT_NE(ini.find("WRITER=old\r\n"), std::string::npos) << "refused: " << ini;
      EXPECT_EQ(ReadFile(root_ / "cfg" / "sys" / "old.txt"), "MINE");
      EXPECT_FALSE(fs::exists(root_ / "cfg" / "evil.txt"));
    }
    auto d2 = Dump("d2.txt");
    EXPECT_NE(d2["page0.scripts"].find("Recfg();"), std::string::npos);
    EXPECT_EQ(d2["cfg.unsaved"], c.renamed ? "" : "使用者,") << "a refused name stays to be changed";
  }
}

// The search button searches the typed words in the results view and puts
// them at the top of the word list; choosing a word does not search.
TEST_F(ReaderTree, SearchButtonSearchesTheTypedWords) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  Script({"wait-loads 1"});
  Act([](std::map<std::string, std::string>& d) {
    ASSERT_FALSE(d["searchwords.rect"].empty());
    Box box = BoxOf(d["searchwords.rect"]);
    Click(Box{box.x + 4, box.y, box.w / 2, box.h});
    Xdo("key ctrl+a");
    Xdo("type '以马内利 \"x\"'");
  });
  Button(ID_SEARCH);
  Script({"wait-pane " + Id(ID_PANE_RESULTS), "wait-pane-script " + Id(ID_PANE_RESULTS) + " SearchWord", DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d[Pane(ID_PANE_RESULTS)].substr(0, 5), "1,1,0") << "the results view is shown";
  EXPECT_NE(d[Pane(ID_PANE_RESULTS, ".scripts")].find("fs.SearchWord(\"0\",\"以马内利 \\\"x\\\"\",\"\",1,window);"),
            std::string::npos)
      << d[Pane(ID_PANE_RESULTS, ".scripts")];
  EXPECT_EQ(d["searchwords"].rfind("以马内利 \"x\"|", 0), 0u) << d["searchwords"];
}

// The theme commands cycle their numbers (skipping those not offered) and
// check the command used last; save-as names the page after the file.
TEST_F(ReaderTree, ThemeCommandsAndSaveAs) {
  UseOwnDisplay();
  // A window wide enough for every toolbar button.
  WriteIni(BaseIni() + "[WINDOWPLACEMENT]\r\nLEFT=0\r\nTOP=0\r\nRIGHT=1200\r\nBOTTOM=900\r\n");
  fs::path saved = root_ / "saved.htm";
  Script({"wait-loads 1", DumpStep("start.txt")});
  for (int id : {ID_THEME_BARS, ID_THEME_BARS, ID_THEME_BARS, ID_THEME_PANES, ID_THEME_TASKPANEL})
    Button(id);
  Menu(ID_PANE_SETTINGS);
  Script({"wait-pane " + std::to_string(ID_PANE_SETTINGS)});
  Button(ID_THEME_GRID);
  Script({DumpStep("themes.txt")});
  // Saved under a name typed into the dialog; then the dialog cancelled.
  Menu(ID_FILE_SAVE_AS);
  Script({"wait-filedialog open", "settle 5"});
  Act([saved](std::map<std::string, std::string>&) {
    Xdo("key ctrl+a");
    Xdo("type '" + saved.string() + "'");
    Xdo("key Return");
  });
  Script({"wait-filedialog closed"});
  Menu(ID_FILE_SAVE_AS);
  Script({"wait-filedialog open", "settle 5"});
  Act([](std::map<std::string, std::string>&) { Xdo("key Escape"); });
  Script({"wait-filedialog closed", DumpStep("saved.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  EXPECT_EQ(Dump("start.txt")["themes"], "2,1,2,2");
  EXPECT_EQ(Dump("themes.txt")["themes"], "7,2,3,3");
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(Dump("saved.txt")["page0.title"], "saved.htm");
}

// A page the component does not name takes its own title; the component's
// chapter title wins on the reader page, also after a static page.
TEST_F(ReaderTree, StaticPagesTakeTheirOwnTitle) {
  bool component = WithComponent();
  if (component)
    ASSERT_TRUE(WriteDemoIni({"DEFAULTPAGE=1,3,0,0", "DEFAULT=0", "USEGBK=0"}));
  else
    WriteIni(BaseIni());
  UseOwnDisplay();
  Script({"wait-loads 1"});
  if (component) {
    ChooseInTree(1, 23);
    Script({"wait-loads 2", "wait-title 诗"});
  }
  ChooseInTree(3, 4);
  Script({"wait-address /tu01.htm", "wait-title 族长时代", DumpStep("map.txt")});
  ChooseInTree(2, 0);
  Script({"wait-address /indexinframe.htm", "wait-title 综合查经", "settle 20",
          DumpStep("study.txt")});
  ChooseInTree(4, 3);
  Script({"wait-address /M002.htm", "wait-title 灵里争战歌"});
  if (component) {
    // Psalms is still chosen in its tree: another book first, then Psalms.
    ChooseInTree(1, 22);
    Script({"wait-address /pendrik.htm"});
    ChooseInTree(1, 23);
    Script({"wait-title 诗", "settle 20", DumpStep("chapter.txt")});
  }
  Script({"close"});
  ASSERT_EQ(Play(), 0);
  for (const char* name : {"map.txt", "study.txt"}) {
    auto d = Dump(name);
    EXPECT_EQ(d["page0.tab"], d["page0.title"]) << name;
    EXPECT_NE(d["title"].find(d["page0.title"]), std::string::npos) << name;
  }
  EXPECT_EQ(Dump("map.txt")["page0.title"], "图1:族长时代");
  EXPECT_EQ(Dump("study.txt")["page0.title"], "综合查经") << "not a title its frames send";
  if (component) {
    auto d = Dump("chapter.txt");
    EXPECT_NE(d["page0.title"].find("诗"), std::string::npos) << d["page0.title"];
    EXPECT_NE(d["page0.title"], "Veltari圣经");
  }
}

// A built-in page that this installation lacks (hymn 3 of the demo) shows a
// short Chinese note, in GBK and quirks mode, named by its title.
TEST_F(ReaderTree, MissingBuiltInPageShowsAChineseNote) {
  WriteIni(BaseIni());
  const std::string probe =
      "js location.hash=document.compatMode+'_'+document.characterSet+'_'+"
      "(document.body.innerText.indexOf('本安装中没有页面')>=0)+'_'+"
      "(document.body.innerText.indexOf('M999.htm')>=0);";
  // Every page the trees name is in the page set; a page's link can still
  // name one that is not.
  // A link to it laid over the page's top left corner and clicked.
  const std::string link =
      "js var a=document.createElement('a');a.href='M999.htm';a.textContent='M999';"
      "a.style.cssText='position:fixed;left:0;top:0;width:120px;height:60px;display:block;"
      "background:#fff;z-index:99999';document.body.appendChild(a);";
  UseOwnDisplay();
  Script({"wait-loads 1"});
  ChooseInTree(4, 4);
  Script({"wait-address /M003.htm", "wait-loads 2", link, "settle 3"});
  Act([](std::map<std::string, std::string>& d) {
    Box view = BoxOf(d["page0.view00.rect"]);
    Click(Box{view.x + 20, view.y + 20, 20, 10});
  });
  Script({"wait-address /M999.htm", "wait-title 页面未安装", probe, "wait-address #",
          DumpStep("d.txt"), "close"});
  ASSERT_EQ(Play(), 0);
  auto d = Dump("d.txt");
  EXPECT_NE(d["page0.address"].find("#BackCompat_GBK_true_true"), std::string::npos)
      << d["page0.address"];
  EXPECT_EQ(d["page0.tab"], "页面未安装");
}

namespace {

std::vector<std::string> Steps(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string Shot(const std::string& name) {
  return "shot-screen " + (fs::path(SHELL_TEST_OUT) / name).string();
}

}  // namespace

// The pane menu under the mouse: a right click on a tab floats the group, a
// right click on the floating frame's caption shows it undockable; after a
// restart the menu docks it again and the mouse drags it into the frame.
TEST_F(ReaderTree, PaneMenuFloatsAGroupAndDocksItAgainAfterARestart) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1", "wait-pane " + Id(ID_PANE_NOTES), "settle 5"},
                              Pause("a1"),
                              {"wait-menu open", "settle 2", Shot("pane_menu_tab.png")},
                              Pause("a2"),
                              {"wait-menu closed", "settle 5"},
                              Pause("a3"),
                              {"wait-menu open"},
                              Pause("a4"),
                              {"wait-menu closed", "settle 3"},
                              {DumpStep("a5"), "close"}}));
  auto a1 = Await("a1");
  ASSERT_FALSE(a1[Pane(ID_PANE_REFER, ".tab")].empty()) << "the reference tab of the left group";
  Click(BoxOf(a1[Pane(ID_PANE_REFER, ".tab")]), 3);
  Go("a1");
  auto a2 = Await("a2");
  EXPECT_EQ(a2["panemenu.pane"], Id(ID_PANE_REFER));
  // Docked: "停靠" checked, everything enabled.
  EXPECT_EQ(a2[PaneMenuItem(ID_PANE_FLOAT)], "0,1");
  EXPECT_EQ(a2[PaneMenuItem(ID_PANE_DOCK)], "1,1");
  EXPECT_EQ(a2[PaneMenuItem(ID_PANE_AUTOHIDE)], "0,1");
  EXPECT_EQ(a2[PaneMenuItem(ID_PANE_HIDE)], "0,1");
  Xdo("key f");  // "浮动&F"
  Go("a2");
  auto a3 = Await("a3");
  EXPECT_EQ(a3["group.left.floating"], "1");
  EXPECT_EQ(a3["group.left.dockable"], "0");
  ASSERT_FALSE(a3["group.left.framerect"].empty());
  Box floating = BoxOf(a3["group.left.framerect"]);
  // The caption the floating frame draws above its tabs.
  Click(Box{floating.x + 30, floating.y + 2, 20, 6}, 3);
  Go("a3");
  auto a4 = Await("a4");
  EXPECT_EQ(a4[PaneMenuItem(ID_PANE_FLOAT)], "1,1") << "floated by the menu: not dockable";
  EXPECT_EQ(a4[PaneMenuItem(ID_PANE_DOCK)], "0,1");
  Xdo("key Escape");
  Go("a4");
  ASSERT_EQ(Finish(reader), 0);
  EXPECT_EQ(Dump("a5")["group.left.floating"], "1");

  // Restarted: the group floats, undockable, as it was left.
  reader = Start(Steps({{"wait-loads 1", "settle 5"},
                        Pause("b1"),
                        {"wait-menu open", "settle 2", Shot("pane_menu_floating.png")},
                        Pause("b2"),
                        {"wait-menu closed", "settle 3"},
                        Pause("b3"),
                        {"settle 10"},
                        Pause("b4"),
                        {"wait-menu open"},
                        Pause("b5"),
                        {"wait-menu closed", "close"}}));
  auto b1 = Await("b1");
  EXPECT_EQ(b1["group.left.floating"], "1");
  EXPECT_EQ(b1["group.left.dockable"], "0");
  ASSERT_FALSE(b1[Pane(ID_PANE_BIBLE, ".tab")].empty()) << "the tabs of the floating group";
  Click(BoxOf(b1[Pane(ID_PANE_BIBLE, ".tab")]), 3);
  Go("b1");
  auto b2 = Await("b2");
  EXPECT_EQ(b2["panemenu.pane"], Id(ID_PANE_BIBLE));
  EXPECT_EQ(b2[PaneMenuItem(ID_PANE_FLOAT)], "1,1");
  Xdo("key k");  // "停靠&k"
  Go("b2");
  auto b3 = Await("b3");
  EXPECT_EQ(b3["group.left.floating"], "1") << "not docked at once";
  EXPECT_EQ(b3["group.left.dockable"], "1");
  // Dragged by its caption onto the frame's left edge, it docks there.
  Box from = BoxOf(b3["group.left.framerect"]);
  Box client = BoxOf(b3["frame.client"]);
  Drag(from.x + 40, from.y + 6, client.x + 2, client.cy());
  Go("b3");
  auto b4 = Await("b4");
  EXPECT_EQ(b4["group.left.floating"], "0");
  ASSERT_FALSE(b4["group.left.caption"].empty());
  Click(BoxOf(b4["group.left.caption"]), 3);
  Go("b4");
  auto b5 = Await("b5");
  EXPECT_EQ(b5[PaneMenuItem(ID_PANE_DOCK)], "1,1") << "docked again";
  Xdo("key Escape");
  Go("b5");
  ASSERT_EQ(Finish(reader), 0);
  // And it stays docked and dockable in the next run.
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("c1"), "close"}), 0);
  auto c1 = Dump("c1");
  EXPECT_EQ(c1["group.left.floating"], "0");
  EXPECT_EQ(c1["group.left.dockable"], "1");
}

// The pin of a caption collapses its group to the frame's edge; the edge's
// button slides the pane out, and its pin docks the group again.
TEST_F(ReaderTree, PinCollapsesAGroupAndDocksItAgain) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("p1"),
                              {"settle 5"},
                              Pause("p2"),
                              {"wait-menu open"},
                              Pause("pm"),
                              {"wait-menu closed", "settle 5"},
                              Pause("p2b"),
                              {"settle 5", Shot("pane_flyout.png")},
                              Pause("p3"),
                              {"settle 5", DumpStep("p4"), "close"}}));
  auto p1 = Await("p1");
  ASSERT_FALSE(p1["group.left.pin"].empty());
  Click(BoxOf(p1["group.left.pin"]));
  Go("p1");
  auto p2 = Await("p2");
  EXPECT_EQ(p2["group.left.autohidden"], "1");
  EXPECT_EQ(p2["group.left.shown"], "0");
  EXPECT_EQ(p2["group.left.floating"], "0") << "collapsed, not floated";
  EXPECT_EQ(p2["group.left.edge"], "1");
  ASSERT_FALSE(p2[Pane(ID_PANE_REFER, ".edgetool")].empty());
  // The menu of a collapsed pane: auto-hide checked, float and dock disabled.
  Click(BoxOf(p2[Pane(ID_PANE_REFER, ".edgetool")]), 3);
  Go("p2");
  auto pm = Await("pm");
  EXPECT_EQ(pm["panemenu.pane"], Id(ID_PANE_REFER));
  EXPECT_EQ(pm[PaneMenuItem(ID_PANE_AUTOHIDE)], "1,1");
  EXPECT_EQ(pm[PaneMenuItem(ID_PANE_FLOAT)], "0,0");
  EXPECT_EQ(pm[PaneMenuItem(ID_PANE_DOCK)], "0,0");
  Xdo("key Escape");
  Go("pm");
  Await("p2b");
  Click(BoxOf(p2[Pane(ID_PANE_REFER, ".edgetool")]));
  Go("p2b");
  auto p3 = Await("p3");
  EXPECT_EQ(p3["group.left.flyout"], "1");
  EXPECT_EQ(p3[Pane(ID_PANE_REFER, ".shown")], "1") << "the reference pane slid out";
  EXPECT_EQ(p3[Pane(ID_PANE_REFER, ".autohidden")], "1");
  ASSERT_FALSE(p3["group.left.pin"].empty());
  Click(BoxOf(p3["group.left.pin"]));
  Go("p3");
  ASSERT_EQ(Finish(reader), 0);
  auto p4 = Dump("p4");
  EXPECT_EQ(p4["group.left.autohidden"], "0");
  EXPECT_EQ(p4["group.left.edge"], "0");
  EXPECT_EQ(p4["group.left.shown"], "1");
  EXPECT_EQ(p4["group.left.floating"], "0");
}

namespace {

// A point as "x y" for xdotool.
std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

}  // namespace

// The window tests that scroll the settings grid with the wheel.
class SettingsGrid : public ReaderTree {
 protected:
  // Steps that dump and wait `n` times ("name0", "name1", ...): the test
  // turns the wheel between them (ScrollTo).
  std::vector<std::string> Pauses(const std::string& name, int n) {
    std::vector<std::string> steps;
    for (int i = 0; i < n; ++i) {
      for (const std::string& step : Pause(name + std::to_string(i))) steps.push_back(step);
      steps.push_back("settle 2");
    }
    return steps;
  }
  // Turns the wheel (button 4 up, 5 down) over the grid at the pauses until
  // the value of the item shows; gives its box (empty: it never showed).
  Box ScrollTo(const std::string& name, int n, const std::string& item, int button) {
    int at = 0;
    Box found = WheelToSetting(Await(name + "0"), item, button, n - 1, [&] {
      Go(name + std::to_string(at++));
      return Await(name + std::to_string(at));
    });
    for (; at < n; ++at) Go(name + std::to_string(at));
    return found;
  }
};

// A page window splits under the mouse: the split box at its top makes two
// rows, the one at its left two columns, each a view of the same page; a
// split bar dragged onto an edge takes its views away again. The window's own
// menu on its tab has neither restore, minimise, maximise, move nor size.
TEST_F(ReaderTree, PageWindowSplitsByDraggingItsSplitBoxes) {
  UseOwnDisplay();
  if (!WithComponent()) GTEST_SKIP() << "the component is not built";
  ASSERT_TRUE(WriteDemoIni({"DEFAULTPAGE=1,3,0,0", "USEGBK=0"}));  // Genesis
  fs::path shot = fs::path(SHELL_TEST_OUT) / "page_window_split.png";
  fs::remove(shot);
  pid_t reader = Start(Steps({{"wait-loads 1", "wait-title 创", "settle 5"},
                              Pause("s1"),
                              {"settle 10"},
                              Pause("s2"),
                              {"settle 10"},
                              Pause("s3"),
                              {"settle 30", "shot " + shot.string()},
                              Pause("s4"),
                              {"settle 5"},
                              Pause("s5"),
                              {"settle 5"},
                              Pause("s6"),
                              {"settle 3", "close"}}));
  auto s1 = Await("s1");
  EXPECT_EQ(s1["page0.rows"], "1");
  EXPECT_EQ(s1["page0.cols"], "1");
  ASSERT_FALSE(s1["page0.rowbox"].empty());
  Box area = BoxOf(s1["page0.splitter"]);
  Box rowBox = BoxOf(s1["page0.rowbox"]);
  // A drag that ends closer than 25 pixels to the edge splits nothing.
  Drag(rowBox.cx(), rowBox.cy(), rowBox.cx(), area.y + 15);
  Go("s1");
  auto s2 = Await("s2");
  EXPECT_EQ(s2["page0.rows"], "1") << "no view smaller than 25 pixels";
  Drag(rowBox.cx(), rowBox.cy(), rowBox.cx(), area.cy());
  Box colBox = BoxOf(s2["page0.colbox"]);
  Go("s2");
  auto s3 = Await("s3");
  EXPECT_EQ(s3["page0.rows"], "2");
  EXPECT_EQ(s3["page0.view10.address"], s3["page0.view00.address"]) << "a view of the same page";
  Box top = BoxOf(s3["page0.view00.rect"]);
  EXPECT_NEAR(top.y + top.h, area.cy(), 8) << "the split is where the mouse let go";
  colBox = BoxOf(s3["page0.colbox"]);
  Drag(colBox.cx(), colBox.cy(), area.cx(), colBox.cy());
  Go("s3");
  auto s4 = Await("s4");
  EXPECT_EQ(s4["page0.rows"], "2");
  EXPECT_EQ(s4["page0.cols"], "2");
  for (const char* v : {"view01", "view11"})
    EXPECT_EQ(s4["page0." + std::string(v) + ".address"], s4["page0.view00.address"]) << v;
  // The row bar dragged onto the top edge: the top row goes.
  Box rowBar = BoxOf(s4["page0.rowbar"]);
  Drag(area.x + 40, rowBar.cy(), area.x + 40, area.y + 5);
  Go("s4");
  auto s5 = Await("s5");
  EXPECT_EQ(s5["page0.rows"], "1");
  EXPECT_EQ(s5["page0.cols"], "2");
  Click(BoxOf(s5["page0.tabrect"]), 3);
  Go("s5");
  auto s6 = Await("s6");
  EXPECT_EQ(s6["pagemenu"], "关闭,|,下一个,") << "the page window's own menu";
  Xdo("key Escape");
  Go("s6");
  ASSERT_EQ(Finish(reader), 0);
}

// A file dragged from another program (a small GTK window that offers it as
// a file manager does) and dropped on a page window opens as a document of
// its own in a new page window.
TEST_F(ReaderTree, FileDroppedOnAPageWindowOpensAsADocument) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  fs::path dropped = root_ / "dropped.htm";
  WriteFile(dropped, "<html><body>dropped</body></html>");
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("d1"),
                              {"settle 10"},
                              Pause("d2"),
                              {"settle 5"},
                              Pause("d3"),
                              {"settle 5"},
                              {DumpStep("d4"), "close"}}));
  auto d1 = Await("d1");
  EXPECT_EQ(d1["pages"], "1");
  Box view = BoxOf(d1["page0.view00.rect"]);
  ASSERT_GT(view.w, 0);
  pid_t source = fork();
  if (source == 0) {
    execl(DRAG_SOURCE_BIN, DRAG_SOURCE_BIN, dropped.c_str(), "1100", "800",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Its window is shown once xdotool finds it.
  ASSERT_EQ(system("xdotool search --sync --onlyvisible --name '^drag_source$' >/dev/null"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Xdo("mousemove " + At(1140, 820) + " mousedown 1");
  for (int i = 1; i <= 12; ++i)
    Xdo("mousemove " + At(1140 + (view.cx() - 1140) * i / 12, 820 + (view.cy() - 820) * i / 12));
  Xdo("mouseup 1");
  Go("d1");
  auto d2 = Await("d2");
  kill(source, SIGTERM);
  waitpid(source, nullptr, 0);
  EXPECT_EQ(d2["pages"], "2");
  EXPECT_EQ(d2["page1.document"], dropped.string());
  EXPECT_EQ(d2["active"], "1");
  // The file joined the recent files: chosen there, its window comes back.
  Click(BoxOf(d2["page0.tabrect"]));
  Go("d2");
  auto d3 = Await("d3");
  EXPECT_EQ(d3["active"], "0");
  Click(BoxOf(d3["page0.view00.rect"]));
  Xdo("key alt+f");
  Xdo("key Down Down Down Down Down Down Down Down Down Right Return");  // 最近文件, the first
  Go("d3");
  ASSERT_EQ(Finish(reader), 0);
  auto d4 = Dump("d4");
  EXPECT_EQ(d4["pages"], "2") << "an open document is not opened twice";
  EXPECT_EQ(d4["active"], "1");
}

// A list opened in the collapsed settings pane keeps the pane out and
// active; the entry chosen is written to "bible.ini" once the focus goes to
// the page.
TEST_F(SettingsGrid, ListChosenWithTheMouseIsWrittenWhenThePageTakesTheFocus) {
  UseOwnDisplay();
  WriteIni(BaseIni("EXTENDNOTE=1\r\nREADMODEL=0\r\n"));
  fs::path shot = fs::path(SHELL_TEST_OUT) / "settings_list_open.png";
  fs::remove(shot);
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("c1"),
                              {"settle 5"},
                              Pauses("g", 30),
                              {"wait-file " + (root_ / "go-c2").string(), "settle 3"},
                              Pause("c2"),
                              {"wait-file " + (root_ / "go-c2b").string(), "settle 3",
                               "shot-screen " + shot.string()},
                              Pause("c3"),
                              {"settle 5"},
                              Pause("c4"),
                              {"settle 10"},
                              {DumpStep("c5"), "close"}}));
  auto c1 = Await("c1");
  ASSERT_FALSE(c1[Pane(ID_PANE_SETTINGS, ".edgetool")].empty()) << "the settings pane sits at the right edge";
  Click(BoxOf(c1[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("c1");
  // The lists are near the end of the grid.
  Box value = ScrollTo("g", 30, "展开内容", 5);
  ASSERT_GT(value.w, 0) << "the list came into view";
  Click(value);  // selects the item and opens its editor
  Go("c2");
  auto c2 = Await("c2");
  ASSERT_FALSE(c2["cfg.editor.button"].empty()) << "the list's editor is open";
  Click(BoxOf(c2["cfg.editor.button"]));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Go("c2b");
  auto c3 = Await("c3");
  EXPECT_EQ(c3["cfg.popup"], "1") << "the list is open";
  EXPECT_EQ(c3["settings.active"], "1") << "the list belongs to the pane";
  EXPECT_EQ(c3["group.right.flyout"], "1") << "the pane stays out";
  EXPECT_NE(Ini().find("EXTENDNOTE=1"), std::string::npos);
  // The list shows 仅展经文 chosen: two entries down is 展开所有.
  Xdo("key Down Down Return");
  Go("c3");
  auto c4 = Await("c4");
  EXPECT_EQ(c4["cfg.popup"], "0");
  EXPECT_EQ(c4["settings.active"], "1");
  EXPECT_NE(Ini().find("EXTENDNOTE=1"), std::string::npos) << "not written while in the pane";
  Click(BoxOf(c4["page0.view00.rect"]));
  Go("c4");
  ASSERT_EQ(Finish(reader), 0);
  auto c5 = Dump("c5");
  EXPECT_EQ(c5["settings.active"], "0");
  EXPECT_EQ(c5["group.right.flyout"], "0") << "the pane slid back once the page took the focus";
  EXPECT_EQ(c5["cfg.展开内容"].substr(0, c5["cfg.展开内容"].find(';')), "展开所有");
  EXPECT_NE(Ini().find("EXTENDNOTE=3"), std::string::npos) << Ini();
}

// A setting that cannot be written is reported in the status bar and stays
// changed; the next time the focus leaves the pane it is written.
TEST_F(SettingsGrid, FailedWriteIsReportedAndWrittenLater) {
  UseOwnDisplay();
  WriteIni(BaseIni("OPENDELAYTIME=100\r\n"));
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("f1"),
                              {"settle 5"},
                              Pauses("g", 20),
                              {"settle 3"},
                              Pause("f3"),
                              {"settle 10"},
                              Pause("f4"),
                              {"settle 5"},
                              Pause("f5"),
                              {"settle 10"},
                              {DumpStep("f6"), "close"}}));
  auto f1 = Await("f1");
  Click(BoxOf(f1[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("f1");
  // Below the two colour categories.
  Box value = ScrollTo("g", 20, "打开迟延时间(ms)", 5);
  ASSERT_GT(value.w, 0);
  Click(value);
  Xdo("key ctrl+a");
  Xdo("type 300");
  Xdo("key Return");
  auto f3 = Await("f3");
  // The settings file cannot be written now: a folder stands in its place
  // (the tests may run as root, whom permissions do not stop).
  fs::path ini = root_ / "cfg" / "bible.ini";
  fs::rename(ini, root_ / "bible.ini.kept");
  fs::create_directory(ini);
  Click(BoxOf(f3["page0.view00.rect"]));
  Go("f3");
  auto f4 = Await("f4");
  EXPECT_EQ(f4["settings.active"], "0");
  EXPECT_NE(f4["status.text"].find("OPENDELAYTIME"), std::string::npos) << f4["status.text"];
  EXPECT_NE(f4["cfg.failed"].find("OPENDELAYTIME,"), std::string::npos);
  EXPECT_NE(f4["cfg.unsaved"].find("打开迟延时间(ms),"), std::string::npos) << "kept pending";
  fs::remove(ini);
  fs::rename(root_ / "bible.ini.kept", ini);
  Click(BoxOf(f4[Pane(ID_PANE_SETTINGS, ".edgetool")]));
  Go("f4");
  auto f5 = Await("f5");
  Click(BoxOf(f5["cfg.grid.rect"]));
  Click(BoxOf(f5["page0.view00.rect"]));
  Go("f5");
  ASSERT_EQ(Finish(reader), 0);
  auto f6 = Dump("f6");
  EXPECT_EQ(f6["status.text"], "");
  EXPECT_EQ(f6["cfg.failed"], "");
  EXPECT_NE(Ini().find("OPENDELAYTIME=300"), std::string::npos) << Ini();
}

// Notes export asks through a save dialog whose name field holds the
// proposed name; Enter accepts it and the notes are copied there.
TEST_F(ReaderTree, NotesExportDialogProposesTheUsersFileName) {
  UseOwnDisplay();
  WriteIni(BaseIni("WRITER=demo\r\n"));
  WriteFile(Documents() / "pendrik" / "demo.nte", "my notes");
  fs::path shot = fs::path(SHELL_TEST_OUT) / "notes_export_dialog.png";
  fs::remove(shot);
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("n1"),
                              {"wait-filedialog open", "settle 10", "shot-screen " + shot.string()},
                              Pause("n2"),
                              {"wait-filedialog closed", "settle 3"},
                              {DumpStep("n3"), "close"}}));
  auto n1 = Await("n1");
  Click(BoxOf(n1["page0.view00.rect"]));  // the keys go to the reader
  // 文档&F, then the sixth entry 导出笔记.
  Xdo("key alt+f");
  Xdo("key Down Down Down Down Down Return");
  Go("n1");
  auto n2 = Await("n2");
  EXPECT_EQ(n2["filedialog.action"], "save");
  EXPECT_EQ(n2["filedialog.name"], "demo.nte");
  EXPECT_EQ(n2["filedialog.folder"], Documents().string());
  Xdo("key Return");
  Go("n2");
  ASSERT_EQ(Finish(reader), 0);
  EXPECT_EQ(ReadFile(Documents() / "demo.nte"), "my notes");
  EXPECT_NE(Dump("n3")["messages"].find("导出成功！"), std::string::npos);
}

// The customize dialog under the mouse: a right click on a toolbar lists the
// toolbars and the dialog; unchecking a toolbar there hides it, also after a
// restart.
TEST_F(ReaderTree, CustomizeDialogHidesAToolbarForGood) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("c1"),
                              {"wait-customize open", "settle 3", Shot("customize.png")},
                              Pause("c2"),
                              {"wait-customize closed", "settle 5", DumpStep("c3"), "close"}}));
  auto c1 = Await("c1");
  EXPECT_EQ(c1["bar.网页栏.shown"], "1");
  ASSERT_FALSE(c1[ToolRect(ID_BACK)].empty());
  Click(BoxOf(c1[ToolRect(ID_BACK)]), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Xdo("key c");  // "自定义&C..."
  Go("c1");
  auto c2 = Await("c2");
  EXPECT_EQ(c2["customize.open"], "1");
  EXPECT_EQ(c2["customize.bar1"], "网页栏,1");
  EXPECT_EQ(c2["customize.bar3"], "全屏,0");
  Click(BoxOf(c2["customize.bar1.rect"]));
  Click(BoxOf(c2["customize.ok"]));
  Go("c2");
  ASSERT_EQ(Finish(reader), 0);
  auto c3 = Dump("c3");
  EXPECT_EQ(c3["bar.网页栏.shown"], "0");
  EXPECT_EQ(c3["bar.标准栏.shown"], "1");
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("c4"), "close"}), 0);
  EXPECT_EQ(Dump("c4")["bar.网页栏.shown"], "0") << "kept in the layout file";
}

// The buttons and shortcuts the customize dialog leaves are kept in the
// layout file; commands no toolbar may hold are dropped when it is read.
TEST_F(ReaderTree, CustomizedButtonsAndShortcutsComeBackFromTheLayoutFile) {
  WriteIni(BaseIni());
  ASSERT_EQ(Run({"wait-loads 1", "close"}), 0);
  std::string xml = ReadFile(root_ / "pendrik.xml");
  auto change = [&xml](const std::string& from, const std::string& to) {
    size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << xml;
    xml.replace(at, from.size(), to);
  };
  // 9999 names no command.
  change("buttons=\"" + Join({ID_THEME_BARS, ID_THEME_PANES, ID_THEME_TASKPANEL, ID_THEME_GRID}) + "\"",
         "buttons=\"" + Join({ID_THEME_PANES, 0, ID_APP_ABOUT, 9999, ID_THEME_BARS}) + "\"");
  change("keys=\"Ctrl+N\"", "keys=\"Ctrl+M\"");
  WriteFile(root_ / "pendrik.xml", xml);
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("d.txt"), "close"}), 0);
  auto d = Dump("d.txt");
  EXPECT_EQ(d["toolbar.风格栏"], "1:" + BarIds({ID_THEME_PANES, 0, ID_APP_ABOUT, ID_THEME_BARS}))
      << "the about command added, 9999 dropped";
  xml = ReadFile(root_ / "pendrik.xml");
  EXPECT_NE(xml.find("keys=\"Ctrl+M\""), std::string::npos);
  EXPECT_EQ(xml.find("keys=\"Ctrl+N\""), std::string::npos);
}

// A window narrower than the toolbars: the rows wrap, every bar starts in the
// window, and a button cut off at the edge is reached through its bar's
// chevron.
TEST_F(ReaderTree, CutOffToolbarButtonsAreReachedThroughTheChevron) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("o1"),
                              {"settle 10"},
                              Pause("o2"),
                              {"settle 10", Shot("toolbars_640.png")},
                              Pause("o3"),
                              {"settle 10"},
                              {DumpStep("o4"), "close"}}));
  auto o1 = Await("o1");
  std::string xid = o1["frame.xid"];
  Xdo("windowsize " + xid + " 640 480");
  Go("o1");
  auto o2 = Await("o2");
  Box client = BoxOf(o2["frame.client"]);
  EXPECT_EQ(client.w, 640);
  for (const char* name : {"标准栏", "网页栏", "风格栏"}) {
    Box bar = BoxOf(o2[std::string("bar.") + name + ".rect"]);
    EXPECT_GE(bar.x, client.x) << name;
    EXPECT_LE(bar.x + bar.w, client.x + client.w) << name << " ends in the window";
    // What does not fit is behind the bar's chevron.
    if (!o2[std::string("bar.") + name + ".cut"].empty())
      EXPECT_FALSE(o2[std::string("bar.") + name + ".overflow"].empty()) << name;
  }
  EXPECT_NE(o2["bar.网页栏.row"], o2["bar.标准栏.row"]) << "the rows wrapped";
  // Narrower still: the standard bar is cut after the Bible button.
  Box bible = BoxOf(o2[ToolRect(ID_PANE_BIBLE)]);
  Box overflow = BoxOf(o2["bar.标准栏.overflow"]);
  int width = bible.x + bible.w + overflow.w + 4 - client.x;
  Xdo("windowsize " + xid + " " + std::to_string(width) + " 480");
  Go("o2");
  auto o3 = Await("o3");
  std::string cut = o3["bar.标准栏.cut"];
  ASSERT_EQ(cut.substr(0, 4), Id(ID_PANE_REFER) + ",") << cut;
  EXPECT_EQ(o3[Pane(ID_PANE_REFER, ".shown")], "0");
  Click(BoxOf(o3["bar.标准栏.overflow"]));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Xdo("key Down Return");  // the first button cut off: "参考"
  Go("o3");
  ASSERT_EQ(Finish(reader), 0);
  auto o4 = Dump("o4");
  EXPECT_EQ(o4[Pane(ID_PANE_REFER, ".shown")], "1") << "the reference pane was shown";
}

// A group floated by dragging its caption may be docked again: its menu
// shows "停靠" checked.
TEST_F(ReaderTree, GroupFloatedByDraggingShowsDockChecked) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("f1"),
                              {"settle 10"},
                              Pause("f2"),
                              {"wait-menu open"},
                              Pause("f3"),
                              {"wait-menu closed", "close"}}));
  auto f1 = Await("f1");
  ASSERT_FALSE(f1["group.bottom.caption"].empty());
  Box caption = BoxOf(f1["group.bottom.caption"]);
  Box client = BoxOf(f1["frame.client"]);
  // Out of the frame: dropped where no dock is.
  Drag(caption.x + 40, caption.cy(), client.x + client.w + 200, client.y + 100);
  Go("f1");
  auto f2 = Await("f2");
  EXPECT_EQ(f2["group.bottom.floating"], "1");
  EXPECT_EQ(f2["group.bottom.dockable"], "1");
  ASSERT_FALSE(f2[Pane(ID_PANE_NOTES, ".tab")].empty());
  Click(BoxOf(f2[Pane(ID_PANE_NOTES, ".tab")]), 3);
  Go("f2");
  auto f3 = Await("f3");
  EXPECT_EQ(f3[PaneMenuItem(ID_PANE_DOCK)], "1,1");
  EXPECT_EQ(f3[PaneMenuItem(ID_PANE_FLOAT)], "0,1");
  Xdo("key Escape");
  Go("f3");
  ASSERT_EQ(Finish(reader), 0);
}

// The commands page under the mouse: a command of the menu bar added to the
// standard toolbar stays there after a restart.
TEST_F(ReaderTree, CustomizeDialogAddsAMenuCommandToAToolbar) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("k1"),
                              {"wait-customize open", "settle 3"},
                              Pause("k2"),
                              {"settle 3", Shot("customize_commands.png")},
                              Pause("k3"),
                              {"wait-customize closed", "settle 5", DumpStep("k4"), "close"}}));
  auto k1 = Await("k1");
  Click(BoxOf(k1[ToolRect(ID_BACK)]), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Xdo("key c");
  Go("k1");
  auto k2 = Await("k2");
  ASSERT_FALSE(k2["customize.tab1"].empty());
  Click(BoxOf(k2["customize.tab1"]));  // 命令
  Go("k2");
  auto k3 = Await("k3");
  EXPECT_EQ(k3["customize.page"], "1");
  ASSERT_FALSE(k3["customize.commands"].empty());
  Box commands = BoxOf(k3["customize.commands"]);
  // The first command of the list: "文档: 新页" (130).
  Click(Box{commands.x + 10, commands.y + 4, 20, 8});
  Click(BoxOf(k3["customize.add"]));
  Click(BoxOf(k3["customize.ok"]));
  Go("k3");
  ASSERT_EQ(Finish(reader), 0);
  std::string bar = Dump("k4")["toolbar.标准栏"];
  ASSERT_GE(bar.size(), 8u);
  EXPECT_EQ(bar.substr(bar.size() - 8), BarIds({ID_OTHER_PANES, ID_NEW_PAGE})) << bar;
  ASSERT_EQ(Run({"wait-loads 1", DumpStep("k5"), "close"}), 0);
  EXPECT_EQ(Dump("k5")["toolbar.标准栏"], bar) << "kept in the layout file";
}

// The keyboard page under the mouse and keys: a new shortcut for the first
// command of the menu bar is kept in the layout file.
TEST_F(ReaderTree, CustomizeDialogGivesACommandAShortcut) {
  UseOwnDisplay();
  WriteIni(BaseIni());
  pid_t reader = Start(Steps({{"wait-loads 1", "settle 5"},
                              Pause("s1"),
                              {"wait-customize open", "settle 3"},
                              Pause("s2"),
                              {"settle 3"},
                              Pause("s3"),
                              {"settle 3", Shot("customize_keyboard.png")},
                              Pause("s4"),
                              {"wait-customize closed", "close"}}));
  auto s1 = Await("s1");
  Click(BoxOf(s1[ToolRect(ID_BACK)]), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  Xdo("key c");
  Go("s1");
  auto s2 = Await("s2");
  ASSERT_FALSE(s2["customize.tab2"].empty());
  Click(BoxOf(s2["customize.tab2"]));  // 键盘
  Go("s2");
  auto s3 = Await("s3");
  ASSERT_FALSE(s3["customize.keycommands"].empty());
  Box commands = BoxOf(s3["customize.keycommands"]);
  Click(Box{commands.x + 10, commands.y + 4, 20, 8});  // "文档: 新页" (130)
  Click(BoxOf(s3["customize.newkey"]));
  Xdo("type Ctrl+M");
  Click(BoxOf(s3["customize.assign"]));
  Go("s3");
  auto s4 = Await("s4");
  Click(BoxOf(s4["customize.ok"]));
  Go("s4");
  ASSERT_EQ(Finish(reader), 0);
  std::string xml = ReadFile(root_ / "pendrik.xml");
  EXPECT_NE(xml.find("<Key command=\"" + Id(ID_NEW_PAGE) + "\" keys=\"Ctrl+M\"/>"), std::string::npos) << xml;
}
