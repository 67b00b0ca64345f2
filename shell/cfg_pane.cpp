/*
 * Shows the reader's settings in a property grid and writes the changed ones to the ini file. One
 * static table drives the building of the grid, the immediate update of the shell's globals and
 * the writing of the plain items. The default value of a grid item holds what was last saved, so
 * an item counts as changed while value and default differ. ApplySettings stages a write for each
 * changed setting, carries them out as one file update, reports failures and starts a timer that
 * has the frame reconfigure. Values that are lists are merged with what the file holds at that
 * moment.
 */
#include "cfg_pane.h"

#include <wx/combo.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "command_ids.h"
#include "dialog_answers.h"
#include "focus_util.h"
#include "images.h"
#include "main_frame.h"
#include "platform/text/gbk.h"
#include "platform/text/paths.h"
#include "platform/text/profile.h"
#include "shell_state.h"
#include "wx_utf8.h"

namespace fs = std::filesystem;

namespace {

// The grid works in Unicode and the ini file holds GBK, so text is converted on its way out here
// and on its way in by Utf8Of.
std::string Gbk(const wxString& s) { return Utf8ToGbk(s.utf8_string()); }
std::string Utf8Of(const std::string& gbk) { return GbkToUtf8(gbk); }

// The position is the index into bgColors and textColors and the number in the property names, so
// reordering the captions would attach colours to the wrong windows.
const char* const kInfoKinds[8] = {"查阅经节", "查经诗歌", "地名资料", "人名资料",
                                   "隐藏吗哪", "圣经正文", "阅读经节", "概要"};
// Each caption is also the property name by which StageWidths finds the item, and its position is
// the index into `widths`.
const char* const kColumnCaptions[6] = {"最大字体", "较大字体", "一般字体",
                                        "较小字体", "最小字体", "标准栏宽"};
// The position is the number stored under EXTENDNOTE, so a new entry belongs at the end.
const char* const kNoteModes[4] = {"均不展开", "仅展经文", "经文人地名", "展开所有"};
// The position is the number stored under READMODEL. Index 2 is also tested directly to decide
// whether the parallel texts are shown.
const char* const kReadModes[3] = {"书版自然段式", "每节单行模式", "多语对照模式"};

const int kSortCategorized = ID_GRID_SORT_CATEGORIZED;
const int kSortAlphabetical = ID_GRID_SORT_ALPHABETICAL;
const int kPropertyPages = ID_GRID_PROPERTY_PAGES;


// Red sits in the lowest byte: 255 is pure red and 16711680 (0xFF0000) is pure blue. RefOf is the
// exact inverse, so a colour survives the round trip.
wxColour ColourOf(uint32_t ref) { return wxColour(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
uint32_t RefOf(const wxColour& c) { return c.Red() | (c.Green() << 8) | (c.Blue() << 16); }

wxString BgName(int i) { return wxString::Format("bg.%d", i); }
wxString FgName(int i) { return wxString::Format("fg.%d", i); }

// The grid, item by item in the order it shows them; the items that are
// written as they are (numbers, switches, colours, the percent, the song
// code) are written in this order too, those of [config] first.
enum class Kind {
  kCategory,   // caption, description in `help`
  kColourList, // the eight info-window colours of `colours`
  kNumber,     // `number`
  kPercent,    // `number`, written as a fraction
  kSwitch,     // `number` or the shell global `global`, a check box
  kColour,     // `colour`
  kText,       // `text`
  kFont,       // the slide font
  kWidths,     // the notes category with its six column widths
  kNoteModes,  // the list of "EXTENDNOTE"
  kReadModes,  // the list of "READMODEL"
  kPlugins,    // the parallel texts
  kVersion,    // the version category
};

// One row of the settings table. The kind decides which pointer has to be set, and BuildGrid
// follows it without a check; for a switch, `global` wins over `number`. A kind that WrittenAsItIs
// accepts also needs a section and a key.
struct Setting {
  Kind kind;
  const char* caption;
  const char* section = nullptr;
  const char* key = nullptr;
  // A pointer to member, applied to the pane's own m_values, so the shared table refers to no
  // particular instance.
  int CfgValues::*number = nullptr;
  int* global = nullptr;
  uint32_t CfgValues::*colour = nullptr;
  std::string CfgValues::*text = nullptr;
  const char* help = nullptr;
  // A switch the menu toggles also change: it is shown anew when the pane
  // takes the focus.
  bool toggledByMenu = false;
};

Setting Category(const char* caption, const char* help = nullptr) {
  Setting s{Kind::kCategory, caption};
  s.help = help;
  return s;
}
Setting Number(const char* caption, const char* section, const char* key, int CfgValues::*number,
               Kind kind = Kind::kNumber) {
  Setting s{kind, caption, section, key};
  s.number = number;
  return s;
}
// Switches made here belong to [config] and live in CfgValues; those bound to a shell variable
// come from Global, which takes the section as an argument.
Setting Switch(const char* caption, const char* key, int CfgValues::*number,
               const char* help = nullptr) {
  Setting s{Kind::kSwitch, caption, "config", key};
  s.number = number;
  s.help = help;
  return s;
}
Setting Global(const char* caption, const char* section, const char* key, int* global,
               bool toggledByMenu, const char* help = nullptr) {
  Setting s{Kind::kSwitch, caption, section, key};
  s.global = global;
  s.toggledByMenu = toggledByMenu;
  s.help = help;
  return s;
}
Setting Colour(const char* caption, const char* key, uint32_t CfgValues::*colour) {
  Setting s{Kind::kColour, caption, "PPTMODE", key};
  s.colour = colour;
  return s;
}
// Rows without section or key: BuildGrid has a case for each of these kinds, and ApplySettings
// names their keys itself.
Setting Special(Kind kind, const char* caption) { return Setting{kind, caption}; }

const char kCommentaryHelp[] =
    "圣经阅读页面中，加入Orvith讲解资料：寓经故事所寓解每卷纲要、讲经集纲要及每章要点。";

// Built once, at the first call, and constant from then on. The caption of a row serves as its
// property name too, so two items must not share one, and changing a caption means changing the
// places that look it up by text.
const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = [] {
    // Filled in by hand because none of the helpers above sets the `text` pointer.
    Setting song{Kind::kText, "唱诗midi代码", "config", "DELVESONG"};
    song.text = &CfgValues::delveSong;
    return std::vector<Setting>{
        Category("信息窗体背景色", "自定义阅读窗口背景色"),
        Special(Kind::kColourList, "bg"),
        Category("信息窗体字体色", "自定义阅读窗口字体色"),
        Special(Kind::kColourList, "fg"),
        Category("查经窗体"),
        Number("打开迟延时间(ms)", "config", "OPENDELAYTIME", &CfgValues::openDelay),
        Number("关闭迟延时间(ms)", "config", "CLOSEDELAYTIME", &CfgValues::closeDelay),
        Number("滚屏速度", "config", "SCROLLSPEED", &CfgValues::scrollSpeed),
        Number("信息窗百分比(%)", "config", "MAXWINDOWWIDTH", &CfgValues::percent, Kind::kPercent),
        Number("信息窗高度修正", "config", "FIXHIGHT", &CfgValues::fixHight),
        Global("浮窗显示", "config", "MSGMODE", &g_bMsgMode, true, kCommentaryHelp),
        Category("幻灯模式",
                 "幻灯模式参数设调完之后，只有在浮动窗格模式显示相关经文等信息时，并打开幻灯模式"
                 "下，即可以看到本单元参数产生的效果。"),
        Colour("背景色", "PPTBGC", &CfgValues::pptBgc),
        Colour("前景色", "PPTFWC", &CfgValues::pptFwc),
        Number("左边距", "PPTMODE", "PPTLEFT", &CfgValues::pptLeft),
        Number("上边距", "PPTMODE", "PPTTOP", &CfgValues::pptTop),
        Number("宽度", "PPTMODE", "PPTWIDTH", &CfgValues::pptWidth),
        Number("高度", "PPTMODE", "PPTHEIGHT", &CfgValues::pptHeight),
        Number("放大级数", "PPTMODE", "PPTADD", &CfgValues::pptAdd),
        Number("缩小级数", "PPTMODE", "PPTSUB", &CfgValues::pptSub),
        Number("字号最小px", "PPTMODE", "PPTMIN", &CfgValues::pptMin),
        Number("字号最大px", "PPTMODE", "PPTMAX", &CfgValues::pptMax),
        Number("行高百分比%", "PPTMODE", "PPTLNHGT", &CfgValues::pptLnHgt),
        Special(Kind::kFont, "默认字体"),
        Global("幻灯片模式", "PPTMODE", "MODE", &g_bSlideMode, false),
        Special(Kind::kWidths, "笔记"),
        Category("唱诗窗体"),
        song,
        Number("唱诗窗体宽度", "config", "SONGWIDTH", &CfgValues::songWidth),
        Category("信息模式"),
        Global("繁体", "config", "USEGBK", &g_bUseGbk, true),
        Switch("使用代用字", "SUBSTITUTE", &CfgValues::substitute, "显示【基路伯】【木敦】等字"),
        Global("Veltari新版式", "config", "CLASSIC", &g_bClassic, true),
        Global("首页书签", "config", "DEFAULT", &g_bDefaultPage, false,
               "首页圣经打开进入最后一次所阅读的卷章。"),
        Global("每卷书签", "config", "BOOKDEFAULT", &g_bBookDefault, false,
               "圣经每卷进入最后一次所阅读章号。"),
        Switch("Orvith资料", "LNKOR", &CfgValues::lnkor, kCommentaryHelp),
        Special(Kind::kNoteModes, "展开内容"),
        Special(Kind::kReadModes, "阅读经文模式"),
        Special(Kind::kPlugins, "插件模块"),
        Special(Kind::kVersion, "版本信息"),
    };
  }();
  return settings;
}

// Whether the apply writes the item as it stands.
bool WrittenAsItIs(const Setting& s) {
  // ApplySettings makes this test before it compares the section, which is null for categories and
  // for the special rows.
  return s.kind == Kind::kNumber || s.kind == Kind::kPercent || s.kind == Kind::kSwitch ||
         s.kind == Kind::kColour || s.kind == Kind::kText;
}

}  // namespace

// ---------------------------------------------------------------------------
// The pane.

CCfgPane::CCfgPane(wxWindow* parent, CfgValues& values)
    : wxPanel(parent, wxID_ANY), m_values(values), m_reconfigure(this) {
  m_toolbar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
  m_toolbar->SetToolBitmapSize(wxSize(16, 16));
  // Neighbouring radio tools form one group, so choosing one releases the other; the separator
  // after them ends the group.
  m_toolbar->AddRadioTool(WxId(kSortCategorized), U("按分类"), CommandIcon(kSortCategorized),
                          wxNullBitmap, U("按分类排序"));
  m_toolbar->AddRadioTool(WxId(kSortAlphabetical), U("按字母"), CommandIcon(kSortAlphabetical),
                          wxNullBitmap, U("按字母排序"));
  m_toolbar->AddSeparator();
  m_toolbar->AddTool(WxId(kPropertyPages), U("属性页"), CommandIcon(kPropertyPages), U("属性页"));
  // The tools take effect only once the toolbar is realized, so this follows the last AddTool.
  m_toolbar->Realize();

  m_grid = new wxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER |
                                  wxPG_TOOLTIPS);
  // Works together with wxPG_TOOLTIPS above: the help strings appear as tooltips on the items.
  m_grid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_toolbar, 0, wxEXPAND);
  sizer->Add(m_grid, 1, wxEXPAND);
  SetSizer(sizer);
  BuildGrid();
  SetGridTheme(6);

  m_toolbar->Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
    // The tools carry ids made by WxId, so the id is mapped back to a command before it is
    // compared.
    int command = CommandOfWxId(e.GetId());
    if (command == kSortCategorized) {
      m_grid->EnableCategories(true);
    } else if (command == kSortAlphabetical) {
      m_grid->EnableCategories(false);
      // Sorted after the categories are switched off, so that the flat list is what gets ordered.
      m_grid->Sort();
    }
  });
  m_grid->Bind(wxEVT_PG_CHANGED, &CCfgPane::OnGridChanged, this);
  // The timer was constructed with this pane as its owner, which is why its events arrive here.
  Bind(wxEVT_TIMER, &CCfgPane::OnReconfigureTimer, this);
}

// Appends the rows of the table in order with the current values, then marks them all as saved, so
// a fresh grid has nothing to write. Category names get the prefix "cat:" so that they cannot
// collide with the name of an item.
void CCfgPane::BuildGrid() {
  wxPropertyGrid* g = m_grid;
  CfgValues& v = m_values;
  auto category = [g](const char* label, const char* help) {
    wxPGProperty* c = g->Append(new wxPropertyCategory(U(label), U("cat:") + U(label)));
    if (help) c->SetHelpString(U(help));
    return c;
  };
  auto number = [g](const char* caption, int value) {
    return g->Append(new wxIntProperty(U(caption), U(caption), value));
  };
  auto colour = [g](const char* caption, const wxString& name, uint32_t value) {
    return g->Append(new wxColourProperty(U(caption), name, ColourOf(value)));
  };
  auto listValue = [](const wxPGChoices& choices, int index) {
    // An index outside the list gives an empty text instead of a bad access: with four entries, -1
    // and 4 both show nothing. The apply finds no entry for that text and leaves the stored number
    // alone.
    return index >= 0 && index < static_cast<int>(choices.GetCount()) ? choices.GetLabel(index)
                                                                       : wxString();
  };
  auto list = [g, &listValue](const char* caption, const char* const* modes, int count, int index) {
    wxPGChoices choices;
    for (int i = 0; i < count; ++i) choices.Add(U(modes[i]));
    g->Append(new wxEditEnumProperty(U(caption), U(caption), choices, listValue(choices, index)));
  };

  for (const Setting& item : Settings()) {
    wxPGProperty* p = nullptr;
    switch (item.kind) {
      case Kind::kCategory: category(item.caption, item.help); break;
      case Kind::kColourList: {
        // The caption of this kind is never shown; it only tells the background list from the text
        // list.
        bool bg = std::string(item.caption) == "bg";
        for (int i = 0; i < 8; ++i)
          colour(kInfoKinds[i], bg ? BgName(i) : FgName(i), bg ? v.bgColors[i] : v.textColors[i]);
        break;
      }
      case Kind::kNumber:
      // The percent is shown as a whole number and becomes a fraction only when it is written.
      case Kind::kPercent: number(item.caption, v.*item.number); break;
      case Kind::kSwitch:
        // Any non-zero number shows as a ticked box, and a changed switch is written back as 0 or
        // 1.
        p = g->Append(new wxBoolProperty(U(item.caption), U(item.caption),
                                         (item.global ? *item.global : v.*item.number) != 0));
        p->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
        break;
      case Kind::kColour: colour(item.caption, U(item.caption), v.*item.colour); break;
      case Kind::kText:
        p = g->Append(new wxStringProperty(U(item.caption), U(item.caption), U(v.*item.text)));
        break;
      case Kind::kFont: {
        // A size of zero or less is shown as 12 points. That becomes the saved state like any
        // other value, so it is not written unless the user changes the font.
        wxFont font(wxFontInfo(v.pptFtSize > 0 ? v.pptFtSize : 12).FaceName(U(v.pptFamily)));
        g->Append(new wxFontProperty(U(item.caption), U(item.caption), font));
        g->Collapse(U(item.caption));
        break;
      }
      case Kind::kWidths: {
        wxPGProperty* notes = category("查经笔记", "圣经对照查经笔记窗体经节占用宽度");
        // Only the label takes the row's caption; the property keeps the name it was created with.
        notes->SetLabel(U(item.caption));
        for (int i = 0; i < 6; ++i) {
          wxPGProperty* w = number(kColumnCaptions[i], v.widths[i]);
          // The first width is hidden, not left out, because StageWidths reads all six items and
          // the list in the file has a place for it.
          if (i == 0) g->HideProperty(w, true);
        }
        break;
      }
      case Kind::kNoteModes: list(item.caption, kNoteModes, 4, v.extendNote); break;
      case Kind::kReadModes: list(item.caption, kReadModes, 3, v.readModel); break;
      case Kind::kPlugins: {
        category(item.caption, nullptr);
        // Mode 2 is the parallel reading mode, the only one in which the parallel texts are
        // offered.
        m_bPluginsOn = v.readModel == 2;
        wxPGProperty* plugins =
            g->Append(new wxBoolProperty(U("经文插件"), U("经文插件"), m_bPluginsOn));
        plugins->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
        // The texts are added before the parent is hidden or expanded, so that either step covers
        // them as well.
        AddPlugins(plugins);
        if (!m_bPluginsOn) g->HideProperty(plugins, true);
        else g->Expand(plugins);
        break;
      }
      case Kind::kVersion: {
        category(item.caption, nullptr);
        wxPGProperty* version = g->Append(new wxStringProperty(
            U("版本号"), U("版本号"), wxString::Format(U("%d.%d.%d β"), 3, 0, 8955)));
        version->ChangeFlag(wxPG_PROP_READONLY, true);
        wxPGChoices languages;
        g->Append(new wxEditEnumProperty(U("语言"), U("语言"), languages, U("简体中文")));
        g->Append(new wxStringProperty(U("使用者"), U("使用者"), U(v.writer)))
            ->SetHelpString(U("请随时备份，免造成笔记丢失。在“Veltari目录下cfg\\sys\\使用者名.txt”是您"
                              "自己写的查经笔记。以备系统出错或重装，这是重要信息。"));
        g->Expand(U("cat:") + U(item.caption));
        break;
      }
    }
    // Only the switch and text cases set `p`; categories have already received their help in the
    // helper above.
    if (p && item.help) p->SetHelpString(U(item.help));
  }

  // Each item's default is its value as built.
  for (wxPropertyGridIterator it = g->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
    if (!(*it)->IsCategory()) MarkSaved(*it);
}

// Adds a check box for each suitable .txt file in the "usr" directory, ticked when its tag occurs
// in the stored list. Without that directory the parent simply stays empty.
void CCfgPane::AddPlugins(wxPGProperty* parent) {
  std::error_code ec;
  fs::path usr = fs::path(NativePath(Utf8ToGbk(g_pszCfgDir)) ) / "usr";
  if (!fs::is_directory(usr, ec)) return;
  for (const auto& entry : fs::directory_iterator(usr, ec)) {
    std::string name = entry.path().filename().string();
    // The length test comes first because the pointer steps back four characters from the end,
    // which would leave a shorter name. Case is ignored, so "a.TXT" is accepted.
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".txt") != 0) continue;
    if (!entry.is_regular_file(ec)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    if (!in) continue;  // a text that cannot be read gets no item
    char head[80];
    in.read(head, sizeof head);
    // A file may be shorter than the buffer, so only the bytes actually read are used.
    std::string bytes(head, static_cast<size_t>(in.gcount()));
    // A text without "=" among its first 80 bytes is not offered.
    if (bytes.find('=') == std::string::npos) continue;
    std::string title = PluginCaption(bytes, name);
    std::string tag = PluginTag(name);
    bool checked = m_values.equateFile.find(tag) != std::string::npos;
    // The prefix "plugin:" is seven characters long, and StageParallelTexts cuts off exactly that
    // many to get the tag back.
    auto* item = new wxBoolProperty(U(Utf8Of(title)), U("plugin:") + U(tag), checked);
    m_grid->AppendIn(parent, item);
    item->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    item->SetClientData(nullptr);
    // The grid owns the item; this list only remembers it for showing, hiding and saving.
    m_plugins.push_back(item);
  }
}

// Searches by property name, not by the label on screen, and gives null when there is no such
// item.
wxPGProperty* CCfgPane::Item(const wxString& caption) const {
  return m_grid->GetPropertyByName(caption);
}

bool CCfgPane::Differs(wxPGProperty* item) const {
  // A missing item counts as unchanged, so nothing is staged for it.
  if (!item) return false;
  if (item->GetValue().GetType() == "wxFont") {
    // Fonts made apart are equal when they name the same face and size.
    wxFont now, before;
    now << item->GetValue();
    before << item->GetDefaultValue();
    // Weight and style are left out of the comparison because only the face and the size are
    // stored.
    return now.GetFaceName() != before.GetFaceName() ||
           now.GetPointSize() != before.GetPointSize();
  }
  return item->GetValue() != item->GetDefaultValue();
}

int CCfgPane::IntOf(const wxString& caption) const {
  wxPGProperty* p = Item(caption);
  if (!p) return 0;
  wxVariant v = p->GetValue();
  // Check boxes hold a bool and number items a long, so the type is looked at first; a ticked box
  // gives 1.
  return v.GetType() == "bool" ? (v.GetBool() ? 1 : 0) : static_cast<int>(v.GetLong());
}

bool CCfgPane::HoldsFocus(const wxWindow* focus) const {
  if (IsWithinWindow(this, focus)) return true;
  // An open drop-down list may hold the pointer and keyboard grab while
  // the focus belongs to no window of ours.
  auto* combo = dynamic_cast<wxComboCtrl*>(m_grid->GetEditorControl());
  // Without an open editor the cast gives null and the answer is false.
  return combo && combo->IsPopupShown();
}

void CCfgPane::SetFocus() {
  // The menu may have changed the globals since the pane was last used, so the switches are
  // brought up to date before the user sees them.
  RefreshSwitches();
  m_grid->SetFocus();
}

// Sets only the shown value, not the saved one. A switch toggled in the menu therefore differs
// from its default afterwards, and the next apply writes it.
void CCfgPane::RefreshSwitches() {
  for (const Setting& item : Settings())
    if (item.toggledByMenu && Item(U(item.caption)))
      m_grid->SetPropertyValue(U(item.caption), *item.global != 0);
}

// Handles one finished edit. Shell globals change immediately, other settings wait for
// ApplySettings, and nothing is written to the file here.
void CCfgPane::OnGridChanged(wxPropertyGridEvent& event) {
  wxPGProperty* p = event.GetProperty();
  if (!p) return;
  const wxString name = p->GetName();
  // The switches bound to the shell's globals follow the grid at once.
  for (const Setting& item : Settings())
    if (item.global && name == U(item.caption)) *item.global = p->GetValue().GetBool() ? 1 : 0;

  if (name == U("阅读经文模式")) {
    // The parallel texts are offered only in the parallel reading mode.
    bool parallel = p->GetValueAsString() == U(kReadModes[2]);
    m_grid->HideProperty(U("经文插件"), !parallel);
    wxBell();
  } else if (name == U("经文插件")) {
    bool on = p->GetValue().GetBool();
    m_bPluginsOn = on;
    // Only the visibility changes. The ticks stay as they are, and StageParallelTexts goes through
    // hidden texts too, so this switch does not alter the stored list.
    for (wxPGProperty* plugin : m_plugins) m_grid->HideProperty(plugin, !on);
    m_grid->Expand(p);
  }
  // Changed values are drawn in bold.
  p->SetModifiedStatus(Differs(p));
  m_grid->RefreshProperty(p);
}

int CCfgPane::WriteIntItem(const wxString& caption, const char* section, const char* key,
                           int value) {
  wxPGProperty* p = Item(caption);
  if (!Differs(p)) return 0;
  // The fields are section, key, value, merge function, the items to mark as saved, and a callback
  // for after the write. Nothing reaches the file before WriteStaged.
  Stage({section, key, std::to_string(value), nullptr, {p}, nullptr});
  return 1;
}

int CCfgPane::WriteStringItem(const wxString& caption, const char* section, const char* key,
                              const std::string& textUtf8, bool force) {
  wxPGProperty* p = Item(caption);
  // With `force` the value is staged even when unchanged. The result tells the caller whether a
  // write was staged, which the font step uses to add the size.
  if (!force && !Differs(p)) return 0;
  Stage({section, key, Utf8ToGbk(textUtf8), nullptr, {p}, nullptr});
  return 1;
}

void CCfgPane::WriteInfoWindowPercent(int percent) {
  wxPGProperty* p = Item(U("信息窗百分比(%)"));
  if (!Differs(p)) return;
  Stage({"config", "MAXWINDOWWIDTH", FormatPercent(percent), nullptr, {p}, nullptr});
}

void CCfgPane::Stage(StagedWrite write) { m_staged.push_back(std::move(write)); }

// Writes everything staged as one unit: either all entries are committed and their items marked as
// saved, or all of them count as failed. With nothing staged it returns true without opening the
// file.
bool CCfgPane::WriteStaged() {
  std::vector<StagedWrite> staged;
  // Swapping empties the member at once, so no entry is left over for the next run, whatever the
  // outcome.
  staged.swap(m_staged);
  if (staged.empty()) return true;
  bool ok;
  {
    // One update of the file for all of them: its lock is waited for once,
    // and a list is merged with the file's value as it is under the lock.
    std::unique_ptr<ProfileUpdate> update = BeginIniUpdate();
    ok = update->Ready();
    for (StagedWrite& write : staged) {
      // The merge function turns the value now in the file into the one to write, so it has to run
      // inside the update and before Set.
      if (ok && write.merge) {
        std::string onDisk;
        update->Get(write.section, write.key, onDisk);
        write.value = write.merge(onDisk);
      }
      // After the first failure the remaining Set calls and the Commit are skipped.
      ok = ok && update->Set(write.section, write.key, write.value.c_str());
    }
    ok = ok && update->Commit();
  }
  for (StagedWrite& write : staged) {
    // A value that could not be written stays changed, to be written again.
    if (!ok) {
      m_failedKeys.push_back(write.key);
      continue;
    }
    for (wxPGProperty* item : write.saved)
      if (item) MarkSaved(item);
    // The callback gets the text as written, which after a merge may hold entries this pane did
    // not have. It runs after the block above has released the update.
    if (write.done) write.done(write.value);
  }
  return ok;
}

// Makes the current value the one that Differs compares with, and removes the bold type.
void CCfgPane::MarkSaved(wxPGProperty* item) {
  wxVariant value = item->GetValue();
  item->SetDefaultValue(value);
  item->SetModifiedStatus(false);
}

// For values that come from the file and not from the user: setting the value alone would leave
// the item looking changed.
void CCfgPane::ShowSaved(wxPGProperty* item, const wxVariant& value) {
  item->SetValue(value);
  MarkSaved(item);
}

// Gives the colour in the stored form, red in the lowest byte; a missing item gives 0, which is
// black.
uint32_t CCfgPane::ItemColour(const wxString& name) const {
  wxPGProperty* p = Item(name);
  if (!p) return 0;
  wxColour c;
  c << p->GetValue();
  return RefOf(c);
}

// Collects the changes first and writes them once at the end. An item whose write failed needs no
// retry list: it still differs from its default, so the next apply stages it again.
void CCfgPane::ApplySettings() {
  // Text still being typed belongs to the editor and not yet to the item, so it is committed
  // before any value is read.
  m_grid->CommitChangesFromEditor();
  m_failedKeys.clear();
  m_staged.clear();
  // Every apply has the active page read its configuration again.
  g_bSettingsChanged = 1;
  // The items written when they differ from their defaults, those of
  // [config] first: switches as 0 or 1, colours as the decimal COLORREF,
  // text as GBK.
  for (const char* section : {"config", "PPTMODE"}) {
    for (const Setting& e : Settings()) {
      // The order of the tests matters, since strcmp must not be given the null section of a
      // category.
      if (!WrittenAsItIs(e) || strcmp(e.section, section) != 0) continue;
      wxString caption = U(e.caption);
      switch (e.kind) {
        case Kind::kNumber:
        case Kind::kSwitch: WriteIntItem(caption, e.section, e.key, IntOf(caption)); break;
        case Kind::kColour:
          // The three colour bytes always fit an int: pure blue is written as 16711680.
          WriteIntItem(caption, e.section, e.key, static_cast<int>(ItemColour(caption)));
          break;
        case Kind::kPercent: WriteInfoWindowPercent(IntOf(caption)); break;
        case Kind::kText:
          m_values.*e.text = Item(caption)->GetValueAsString().utf8_string();
          WriteStringItem(caption, e.section, e.key, m_values.*e.text, false);
          break;
        default: break;
      }
    }
  }

  // The two lists: the index of the entry shown (a text that is no entry
  // keeps the stored value).
  auto listIndex = [this](const char* caption, const char* const* modes, int count) {
    wxString text = Item(U(caption))->GetValueAsString();
    for (int i = 0; i < count; ++i)
      if (text == U(modes[i])) return i;
    return -1;
  };
  // The number is the position in the list, so the first entry gives 0 and the last gives 3; -1
  // means that no entry matched.
  int note = listIndex("展开内容", kNoteModes, 4);
  if (note >= 0) {
    m_values.extendNote = note;
    WriteIntItem(U("展开内容"), "config", "EXTENDNOTE", note);
  }
  int read = listIndex("阅读经文模式", kReadModes, 3);
  if (read >= 0) {
    m_values.readModel = read;
    WriteIntItem(U("阅读经文模式"), "config", "READMODEL", read);
  }

  // The slide font: its face name and its size, when changed.
  wxFont font;
  font << Item(U("默认字体"))->GetValue();
  // An invalid font leaves the face and size in m_values as they were.
  if (font.IsOk()) {
    m_values.pptFtSize = font.GetPointSize();
    m_values.pptFamily = font.GetFaceName().utf8_string();
  }
  // One grid item covers two keys. A change of face or size makes the item differ, and then both
  // are written; the size entry lists no item because the face entry already marks it as saved.
  if (WriteStringItem(U("默认字体"), "PPTMODE", "PPTFAMILY", m_values.pptFamily, false))
    Stage({"PPTMODE", "PPTFTSIZE", std::to_string(m_values.pptFtSize), nullptr, {}, nullptr});

  StageUserName();
  StageColourList(true);
  StageColourList(false);
  StageWidths();
  StageParallelTexts();

  // All staging has to come before this call, and the report after it, because this is where the
  // list of failed keys is filled.
  WriteStaged();
  ReportFailedWrites();
  m_grid->Refresh();
  // Starting a running timer again restarts it, so several applies within half a second lead to
  // one reconfiguration.
  m_reconfigure.StartOnce(500);
}

// Stages the new user name together with the renaming of the user's own text. The renaming is left
// to the callback, so if the name cannot be written the file keeps its old name too.
void CCfgPane::StageUserName() {
  // The user name: the user's own text in sys follows it.
  wxPGProperty* user = Item(U("使用者"));
  if (!Differs(user)) return;
  std::string newName = Gbk(user->GetValueAsString());
  if (!IsPlainName(newName.c_str())) {
    // A name that cannot name a file is not taken: the grid shows the name
    // in force again, and the user is told why.
    std::string inForce = ReadIniString("config", "WRITER");
    wxString refused = user->GetValueAsString();
    m_values.writer = Utf8Of(inForce);
    ShowSaved(user, U(m_values.writer));
    // Deferred until the current event is done, so the modal message does not hold up the rest of
    // the apply.
    CallAfter([this, refused, inForce] {
      AskMessage(this,
                 U("“") + refused + U("”不能用作使用者名称：名称中不能有“/”、“\\”或“..”。\n仍使用“") +
                     U(Utf8Of(inForce)) + U("”。"),
                 U("配置"), wxOK | wxICON_WARNING);
    });
    return;
  }
  // The old name is the one the file holds when the new one is written.
  auto oldName = std::make_shared<std::string>();
  std::string newUtf8 = user->GetValueAsString().utf8_string();
  // The merge function does not combine anything here; it uses the moment of writing to note the
  // old name. The shared pointer carries that name to the second lambda, since each lambda holds
  // its own copy of what it captures.
  Stage({"config", "WRITER", newName,
         [oldName, newName](const std::string& onDisk) {
           *oldName = onDisk;
           return newName;
         },
         {user},
         [this, oldName, newName, newUtf8](const std::string&) {
           m_values.writer = newUtf8;
           // The old name comes from the file and becomes part of a path, so it has to pass the
           // same test as the new one. If it fails, only the setting changes.
           if (!IsPlainName(oldName->c_str())) return;
           std::string from = NativePath(Utf8ToGbk(g_pszCfgDir) + "sys/" + *oldName + ".txt");
           std::string to = NativePath(Utf8ToGbk(g_pszCfgDir) + "sys/" + newName + ".txt");
           std::error_code ec;
           // As on Windows, an existing file is not replaced.
           if (fs::exists(from, ec) && !fs::exists(to, ec)) fs::rename(from, to, ec);
         }});
}

void CCfgPane::StageColourList(bool background) {
  // Only the colours changed here go into the list the file holds now:
  // another reader's change of another colour stays.
  wxString (*name)(int) = background ? BgName : FgName;
  uint32_t* colours = background ? m_values.bgColors : m_values.textColors;
  ColourItems mine;
  std::array<bool, 8> changed;
  std::vector<wxPGProperty*> items;
  for (int i = 0; i < 8; ++i) {
    // All eight colours are collected, but `changed` decides which of them the merge may use.
    mine[i] = ItemColour(name(i));
    changed[i] = Differs(Item(name(i)));
    if (changed[i]) items.push_back(Item(name(i)));
  }
  if (items.empty()) return;
  // The empty value is only a placeholder that the merge result replaces. If only colour 3 was
  // changed, place 3 comes from the grid and the other seven from the file.
  Stage({"config", background ? "CSSBGCOLOR" : "CSSCOLOR", std::string(),
         [mine, changed](const std::string& onDisk) { return MergeColourList(onDisk, mine, changed); },
         items,
         [this, name, colours](const std::string& written) {
           // The grid shows the list as written, the other readers' colours
           // included.
           ParseColourList(written, colours);
           // All eight items are set, not just the changed ones, so that the grid and the file
           // agree after the write.
           for (int i = 0; i < 8; ++i)
             if (wxPGProperty* p = Item(name(i))) {
               wxVariant value;
               value << ColourOf(colours[i]);
               ShowSaved(p, value);
             }
         }});
}

// Works like StageColourList, with the widths passed on as text: only the changed columns replace
// those in the file.
void CCfgPane::StageWidths() {
  std::vector<std::string> mine;
  std::array<bool, 6> changed;
  std::vector<wxPGProperty*> items;
  for (int i = 0; i < 6; ++i) {
    wxPGProperty* p = Item(U(kColumnCaptions[i]));
    mine.push_back(p->GetValueAsString().utf8_string());
    changed[i] = Differs(p);
    if (changed[i]) items.push_back(p);
  }
  if (items.empty()) return;
  Stage({"config", "TABLETDWIDTH", std::string(),
         [mine, changed](const std::string& onDisk) { return MergeWidthList(onDisk, mine, changed); },
         items,
         [this](const std::string& written) {
           int widths[6];
           ParseWidthList(written, widths);
           for (int i = 0; i < 6; ++i) {
             m_values.widths[i] = widths[i];
             // An integer property keeps its value as a long, hence the cast.
             ShowSaved(Item(U(kColumnCaptions[i])), static_cast<long>(widths[i]));
           }
         }});
}

void CCfgPane::StageParallelTexts() {
  // The texts switched on or off here; those the tool imported meanwhile
  // stay in the list.
  std::vector<wxPGProperty*> changed;
  std::vector<std::string> on, off;
  for (wxPGProperty* plugin : m_plugins) {
    // Only texts whose tick changed are collected; one that was ticked before and still is appears
    // in neither list.
    if (!Differs(plugin)) continue;
    changed.push_back(plugin);
    // Mid(7) removes "plugin:", so a property named "plugin:" plus a tag becomes "usr" plus that
    // tag. GetBaseName is used because the full name of a child also contains its parent's name.
    std::string item = "usr" + plugin->GetBaseName().Mid(7).utf8_string();
    (plugin->GetValue().GetBool() ? on : off).push_back(Utf8ToGbk(item));
  }
  if (changed.empty()) return;
  Stage({"config", "EQUATEFILE", std::string(),
         [on, off](const std::string& onDisk) { return MergeEquateList(onDisk, on, off); }, changed,
         [this](const std::string& written) { m_values.equateFile = Utf8Of(written); }});
}

// The status bar of the frame the pane belongs to (also while it floats:
// a floating pane's frame is a child of the main frame) says which settings
// were not written; they stay changed and are written at the next apply.
void CCfgPane::ReportFailedWrites() {
  // Stays empty when every write succeeded, which below means that an older report may be cleared.
  wxString text;
  if (!m_failedKeys.empty()) {
    text = U("设置未能写入 bible.ini：");
    for (size_t i = 0; i < m_failedKeys.size(); ++i)
      text += (i ? "," : "") + wxString::FromUTF8(m_failedKeys[i].c_str());
  }
  for (wxWindow* w = GetParent(); w; w = w->GetParent()) {
    auto* frame = dynamic_cast<wxFrame*>(w);
    // A frame without a status bar is passed over and the search goes on with its parent.
    if (frame && frame->GetStatusBar()) {
      // A failure is always shown. After a success the bar is cleared only if it still holds the
      // last report from here, so messages of other parts stay.
      if (!text.empty() || frame->GetStatusBar()->GetStatusText(0) == m_lastReport)
        frame->SetStatusText(text, 0);
      break;
    }
  }
  m_lastReport = text;
}

// Fires once, half a second after the last apply, when the new values have already been written.
void CCfgPane::OnReconfigureTimer(wxTimerEvent&) { SendReconfigureToFrame(this); }

// A row holds the margin, caption background and caption text colours; the grid lines reuse the
// caption background. Row 0 is never read and only keeps the numbers in step with the rows.
void CCfgPane::SetGridTheme(int theme) {
  // The grid's look by theme number: the default colours, or one of a few
  // colour schemes of our own.
  static const unsigned long kSchemes[8][3] = {
      {0, 0, 0},                            // default
      {0xECE9D8, 0xD4D0C8, 0x000000},       // native
      {0xC3DAF9, 0x9EBEF5, 0x00156E},       // blue
      {0xE0E8F0, 0xC0D0E0, 0x203040},       // cool
      {0xFFFFFF, 0xF0F0F0, 0x000000},       // simple
      {0xF7F3E9, 0xE4DCC8, 0x403010},       // warm
      {0xF0F0F0, 0xD8D8D8, 0x000000},       // the pane's start look
      {0xE8E8E8, 0xC0C0C0, 0x000080}};      // office
  // The second step keeps negative numbers in range, as % keeps the sign in C++: -1 becomes 7, 8
  // becomes 0 and 6 stays 6.
  theme = ((theme % 8) + 8) % 8;
  if (theme == 0) {
    m_grid->ResetColours();
  } else {
    // Here red is the highest byte, the reverse of ColourOf: 0xC3DAF9 has red 0xC3 and blue 0xF9.
    auto rgb = [](unsigned long v) { return wxColour((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); };
    m_grid->SetMarginColour(rgb(kSchemes[theme][0]));
    m_grid->SetCaptionBackgroundColour(rgb(kSchemes[theme][1]));
    m_grid->SetCaptionTextColour(rgb(kSchemes[theme][2]));
    m_grid->SetLineColour(rgb(kSchemes[theme][1]));
  }
  m_grid->Refresh();
}
