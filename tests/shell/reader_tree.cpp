/*
 * Queues script steps for the reader and the inputs that go with its pauses, then plays the two
 * together. The helper methods only append to the shared script_ and acts_ in call order, so a
 * test calls them in the order a user would act. Nothing runs until Play starts the reader with
 * the whole script, awaits each act's dump, hands it to the act's input and says Go. The settings
 * helpers scroll the grid by comparing one dump with the next.
 */
#include "reader_tree.h"

#include <algorithm>

namespace reader {

// The added lines land in [config], ahead of [PPTMODE], so `config` must end with its own line
// break or the next section's header would join its last line.
std::string BaseIni(const std::string& config, bool restore) {
  return std::string("[config]\r\nDEFAULT=") + (restore ? "1" : "0") +
         "\r\nBOOKDEFAULT=0\r\nHOB=256\r\nUSEGBK=0\r\nCLASSIC=1\r\nMSGMODE=1\r\n" + config +
         "[PPTMODE]\r\nMODE=0\r\n";
}

// Only the vertical extent is compared: in a grid from 90 to 115, a value from 100 to 120 gives
// the empty box.
Box SettingInView(DumpValues& d, const std::string& item) {
  Box value = BoxOf(d["cfg." + item + ".valuerect"]);
  Box grid = BoxOf(d["cfg.grid.rect"]);
  if (value.empty() || value.y < grid.y || value.bottom() > grid.bottom()) return Box{};
  return value;
}

namespace {

// The rows of the settings grid in view and where they show: a turn of the
// wheel that has taken effect shows other rows or other places.
std::string RowsInView(const DumpValues& d) {
  const std::string suffix = ".valuerect";
  std::string rows;
  for (const auto& [key, value] : d)
    if (key.rfind("cfg.", 0) == 0 && key.size() > suffix.size() &&
        key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
      rows += key + "=" + value + ";";
  return rows;
}

}  // namespace

Box WheelToSetting(DumpValues d, const std::string& item, int button, int turns,
                   const std::function<DumpValues()>& next) {
  for (int turn = 0;; ++turn) {
    // Until two dumps in a row show the same rows: a turn may show late.
    for (int i = 0; i < 10; ++i) {
      DumpValues again = next();
      bool still = RowsInView(again) == RowsInView(d);
      d = std::move(again);
      if (still) break;
    }
    Box value = SettingInView(d, item);
    // Tested before the click, so 40 turns mean at most 40 clicks and 41 looks, and 0 turns only
    // look. A dump without a grid ends the search too, as there is nothing to point at.
    if (!value.empty() || turn == turns || d["cfg.grid.rect"].empty()) return value;
    std::string before = RowsInView(d);
    Box grid = BoxOf(d["cfg.grid.rect"]);
    Xdo("mousemove " + At(grid.cx(), grid.cy()) + " click " + std::to_string(button));
    // Until the turn shows (at the end of the grid it never does).
    for (int i = 0; i < 10; ++i) {
      // The last dump stays in d for the next round. Ten dumps without a change end the wait, and
      // the turn counts as used.
      d = next();
      if (RowsInView(d) != before) break;
    }
  }
}

void ReaderTree::Script(const std::vector<std::string>& steps) {
  script_.insert(script_.end(), steps.begin(), steps.end());
}

// The name ties the pause in the script to the queued input. Watch numbers its acts by the same
// count, so the names stay distinct.
void ReaderTree::Act(Input input) {
  std::string name = "act" + std::to_string(acts_.size() + 1);
  Script(Pause(name));
  acts_.push_back({name, std::move(input)});
}

std::string ReaderTree::WatchStep(const std::string& name) { return "watch " + (root_ / name).string(); }

DumpValues ReaderTree::Fresh(const std::string& name) {
  // With the old dump gone, Await can only return one written after this call.
  fs::remove(root_ / name);
  return Await(name);
}

void ReaderTree::Watch(Watching input) {
  std::string name = "act" + std::to_string(acts_.size() + 1);
  Script({WatchStep(name)});
  acts_.push_back({name, [this, name, input](DumpValues& d) { input(d, [this, name] { return Fresh(name); }); }});
}

void ReaderTree::Menu(int id) {
  Act([id](DumpValues& d) { OpenMenuOf(d, id); });
  Script({"wait-menuitem " + Id(id) + " open 40"});
  Act([id](DumpValues& d) { OpenMenuOf(d, id); });
  Script({"wait-menuitem " + Id(id) + " open", kMenuOpening});
  Act([id](DumpValues& d) { ClickMenuItem(d, id); });
  Script({"wait-menuitem " + Id(id) + " closed"});
}

// A failed assertion leaves only the lambda: Play still says Go, so the reader is not left waiting
// at this pause.
void ReaderTree::Button(int id) {
  Act([id](DumpValues& d) {
    ASSERT_FALSE(d[ToolRect(id)].empty()) << "no button for command " << id;
    Click(BoxOf(d[ToolRect(id)]));
  });
}

void ReaderTree::ChooseInTree(int table, int record) {
  Script({"reveal " + Id(table) + " " + Id(record)});
  Act([table, record](DumpValues& d) {
    // Tables count from 1, so the first slot is a filler.
    static const int kPanes[] = {0, ID_PANE_BIBLE, ID_PANE_STUDY, ID_PANE_REFER, ID_PANE_POEMS};
    std::string key = Tree(kPanes[table], "rect." + Id(record));
    ASSERT_FALSE(d[key].empty()) << key;
    Box item = BoxOf(d[key]);
    // Narrowed to the item's start: a width of 300 becomes 40, one of 25 stays.
    Click(Box{item.x, item.y, std::min(item.w, 40), item.h});
  });
}

void ReaderTree::PageKeys(const std::vector<std::string>& keys) {
  Script({"focus-page"});
  Act([keys](DumpValues& d) {
    Box view = BoxOf(d["page" + d["active"] + ".view00.rect"]);
    MoveTo(view.cx(), view.cy());
    for (const std::string& key : keys) Xdo("key " + key);
  });
}

void ReaderTree::PaneMenu(int pane, const std::string& key) {
  Act([pane](DumpValues& d) {
    std::string tab = Pane(pane, ".tab");
    ASSERT_FALSE(d[tab].empty()) << tab;
    Click(BoxOf(d[tab]), 3);
  });
  Script({"wait-menu open"});
  Act([key](DumpValues&) { Xdo("key " + key); });
  Script({"wait-menu closed", "wait-still"});
}

void ReaderTree::OpenSettingsPane() {
  Act([](DumpValues& d) { Click(BoxOf(d[Pane(ID_PANE_SETTINGS, ".edgetool")])); });
  Script({WaitPane(ID_PANE_SETTINGS), "wait-dump group.right.flyout=1"});
  Act([](DumpValues& d) {
    Box grid = BoxOf(d["cfg.grid.rect"]);
    Click(Box{grid.x + 24, grid.y, 16, grid.h});
  });
  Script({"wait-settings on"});
}

void ReaderTree::UseSetting(const std::string& item, std::function<void(const Box&)> use) {
  Watch([item, use](DumpValues& d, const std::function<DumpValues()>& fresh) {
    Box value = WheelToSetting(d, item, 5, 40, fresh);
    ASSERT_FALSE(value.empty()) << item << " never came into view";
    use(value);
  });
}

void ReaderTree::EditSetting(const std::string& item, const std::string& text) {
  UseSetting(item, [text](const Box& value) {
    Click(value);
    Xdo("key ctrl+a");
    Xdo("type '" + text + "'");
    Xdo("key Return");
  });
}

void ReaderTree::ClickPage() {
  Act([](DumpValues& d) {
    Box view = BoxOf(d["page" + d["active"] + ".view00.rect"]);
    // A small box in the lower left corner: for a view at y 100 with height 500 it spans 588 to
    // 596.
    Click(Box{view.x + 4, view.y + view.h - 12, 8, 8});
  });
}

void ReaderTree::AnswerFileDialog(const std::string& path, bool open) {
  Script({"wait-filedialog shown"});
  if (path.empty()) {
    Act([](DumpValues&) { Xdo("key Escape"); });
    Script({"wait-filedialog closed"});
    return;
  }
  // An open dialog takes a typed name in its location field, once it shows.
  if (open) {
    Act([](DumpValues&) { Xdo("key ctrl+l"); });
    Script({"wait-dump filedialog.entry=1"});
  }
  Act([path](DumpValues&) {
    Xdo("key ctrl+a");
    Xdo("type '" + path + "'");
  });
  // Enter once the field holds the name (the dialog completes names as they
  // are typed, from a folder it reads meanwhile).
  Script({"wait-dump filedialog.typed=" + path});
  Act([](DumpValues&) { Xdo("key Return"); });
  Script({"wait-filedialog closed"});
}

void ReaderTree::AnswerMessageBox(const std::string& expected, const std::string& button) {
  Script({"wait-message open"});
  // A wrong text is reported but the button is still clicked, so the box closes and the script can
  // go on.
  Act([expected, button](DumpValues& d) {
    EXPECT_EQ(d["messagebox.text"], expected);
    std::string key = "messagebox." + button;
    ASSERT_FALSE(d[key].empty()) << "no button " << button << " on " << d["messagebox.text"];
    Click(BoxOf(d[key]));
  });
  Script({"wait-message closed"});
}

int ReaderTree::Play() {
  // A run before this one in the same folder left its pauses' files: the
  // reader would pass them at once and the test act on old dumps.
  for (const auto& act : acts_) {
    fs::remove(root_ / act.name);
    fs::remove(root_ / ("go-" + act.name));
  }
  pid_t reader = Start(script_);
  for (auto& act : acts_) {
    auto d = Await(act.name);
    if (d.empty()) break;  // Await has said what it waited for
    act.input(d);
    Go(act.name);
  }
  // Emptied so that a test can queue and play a second run, whose acts are named from act1 again.
  script_.clear();
  acts_.clear();
  return Finish(reader);
}

Box SettingsGrid::ScrollTo(const std::string& name, const std::string& item, int button) {
  Box found = WheelToSetting(Await(name), item, button, 40, [this, name] { return Fresh(name); });
  // Go is said even when the item was not found, or the reader would stay at the watch step.
  Go(name);
  return found;
}

}  // namespace reader
