#include "main_frame.h"

#include <wx/aboutdlg.h>
#include <wx/artprov.h>
#include <wx/choicdlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <fstream>

#include "images.h"
#include "notes_transfer.h"
#include "page_tables.h"
#include "page_view.h"
#include "shell_state.h"
#include "test_hook.h"
#include "tree_panes.h"

namespace {

CMainFrame* g_mainFrame = nullptr;

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

// String-table texts of the command ids: tool tip, and after the line
// break the short caption.
const std::map<int, const char*>& CommandTexts() {
  static const std::map<int, const char*> texts = {
      {130, "建新页\n新页"},
      {142, "查找"},
      {143, "导出心得笔记"},
      {144, "导入心得笔记"},
      {149, "幻灯模式\n幻灯"},
      {150, "查找\n查找"},
      {151, "前一天\n前一天"},
      {152, "后一天\n后一天"},
      {153, "退后\n退后"},
      {154, "向前\n向前"},
      {156, "全屏\n全屏"},
      {192, "隐藏的吗哪"},
      {193, "Orvith查经笔记"},
      {195, "浮动信息\n经文人地名笔记等信息以浮动窗显示"},
      {196, "每日经文对照查经概要"},
      {199, "简\n简体"},
      {200, "新\nVeltari新版式"},
      {201, "新旧约全书\n圣经"},
      {202, "查经进度辅读资料\n查经"},
      {203, "好诗精选\n诗选"},
      {204, "参考资料\n参考"},
      {205, "运行参数\n选项"},
      {206, "经文查找结果窗口\n查找结果"},
      {207, "读经笔记\n读经笔记"},
      {32774, "全部保存"},
      {32786, "标签"},
      {32787, "导航板"},
      {32788, "Visual Studio 2005"},
      {32789, "属性页"},
      {32815, "查找范围"},
      {57600, "建立新文档\n新建"},
      {57603, "保存活动文档\n保存"},
      {57634, "复制被选对象并将其置于剪贴板上\n复制"},
      {57607, "打印活动文档\n打印"},
      {32793, "圣经对查笔记 - 主仆带领同工查经笔记"},
      {32795, "隐藏的吗哪 - 主仆倒嚼祷题"},
      {32797, "同工灵粮"},
      {32794, "圣经对照查经概要"},
  };
  return texts;
}

wxString TipOf(int id) {
  auto it = CommandTexts().find(id);
  if (it == CommandTexts().end()) return wxString();
  wxString text = U(it->second);
  return text.BeforeFirst('\n');
}

wxString CaptionOf(int id) {
  auto it = CommandTexts().find(id);
  if (it == CommandTexts().end()) return wxString();
  wxString text = U(it->second);
  return text.Contains("\n") ? text.AfterFirst('\n') : text;
}

bool IsCheckCommand(int id) {
  switch (id) {
    case 149: case 156: case 192: case 193: case 195: case 196: case 199: case 200:
    case 32786: case 32787: case 32788: case 32789:
      return true;
    default:
      return false;
  }
}

const int kPaneIds[] = {201, 202, 203, 204, 205, 206, 207};
// The buttons of the edge bars: this base plus the pane id.
const int kEdgeToolBase = 41000;

}  // namespace

CMainFrame* CMainFrame::Get() { return g_mainFrame; }

wxAuiPaneInfo* CMyDockingPaneManager::CaptionPaneAt(const wxPoint& point) {
  wxAuiDockUIPart* part = HitTest(point.x, point.y);
  return part && part->type == wxAuiDockUIPart::typeCaption ? part->pane : nullptr;
}

wxFileHistory& CMainFrame::fileHistory() {
  static wxFileHistory history(4, 57616);
  return history;
}

CMainFrame::CMainFrame() {
  g_mainFrame = this;
  // The display switches kept in memory for the commands and their checks.
  g_bUseGbk = ReadIniInt("config", "USEGBK");
  g_bClassic = ReadIniInt("config", "CLASSIC");
  g_bDefaultPage = ReadIniInt("config", "DEFAULT");
  g_nHob = static_cast<unsigned short>(ReadIniInt("config", "HOB"));
  g_bBookDefault = ReadIniInt("config", "BOOKDEFAULT");
  g_bSlideMode = ReadIniInt("PPTMODE", "MODE");
  // The settings pane's values (they set g_bMsgMode too).
  m_cfgValues = ReadCfgValues();
  g_bPageLoaded = 0;
  g_pCurTable = BibleTable;
  m_strLayoutFile =
      LayoutFilePath(wxStandardPaths::Get().GetExecutablePath().utf8_string());
}

CMainFrame::~CMainFrame() {
  if (m_recentMenu) fileHistory().RemoveMenu(m_recentMenu);
  m_mgr.UnInit();
  if (g_mainFrame == this) g_mainFrame = nullptr;
  g_pSavedTree = nullptr;
  g_pOutputPane = nullptr;
}

bool CMainFrame::Create(const wxRect& rect) {
  if (!wxAuiMDIParentFrame::Create(nullptr, wxID_ANY, "Pendrik", rect.GetPosition(),
                                   rect.GetSize(), wxDEFAULT_FRAME_STYLE))
    return false;
  SetWindowMenu(nullptr);
  m_mgr.SetManagedWindow(this);
  m_mgr.SetMainFrame(this);
  m_mgr.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_ALLOW_ACTIVE_PANE);

  CreateStatusBarFields();
  CreateMenuBar();
  CreateToolbars();

  m_mgr.AddPane(GetClientWindow(), wxAuiPaneInfo().Name("pages").CenterPane());
  CreatePanes();

  // The tree pane shown at start: the one of the table active last when the
  // saved item is restored, else the Bible.
  int pane = 201;
  if (g_bDefaultPage) {
    if (g_nActiveTable == 1) pane = 201;
    else if (g_nActiveTable == 2) pane = 202;
    else pane = 204;
  }
  ShowPane(207, false);
  ShowPane(pane, false);
  if (g_bDefaultPage) {
    if (auto* treePane = dynamic_cast<CTreePane*>(PaneContent(pane))) {
      g_pSavedTree = treePane->tree();
      g_pCurTable = treePane->info().table;
    }
  }
  m_mgr.Update();
  LoadLayout();

  Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUI, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
  Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) { OnMoveOrSize(); e.Skip(); });
  Bind(wxEVT_MOVE, [this](wxMoveEvent& e) { OnMoveOrSize(); e.Skip(); });
  Bind(wxEVT_AUI_PANE_CLOSE, &CMainFrame::OnPaneClose, this);
  Bind(wxEVT_AUI_PANE_BUTTON, &CMainFrame::OnPaneButton, this);
  Bind(wxEVT_RIGHT_UP, &CMainFrame::OnCaptionRightUp, this);
  GetNotebook()->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& e) {
    UpdateFrameTitle();
    e.Skip();
  });
  return true;
}

void CMainFrame::CreateStatusBarFields() {
  wxStatusBar* bar = CreateStatusBar(4, wxSTB_DEFAULT_STYLE, 59393);
  int widths[] = {-1, 40, 40, 40};
  bar->SetStatusWidths(4, widths);
}

void CMainFrame::CreateMenuBar() {
  auto* bar = new wxMenuBar;

  auto* file = new wxMenu;
  file->Append(130, U("新页&N\tCtrl+N"), TipOf(130));
  file->Append(57602, U("关闭&C"));
  file->Append(57603, U("保存&S\tCtrl+S"), TipOf(57603));
  file->Append(57604, U("另存为&A"));
  file->AppendSeparator();
  file->Append(144, U("导入笔记"), TipOf(144));
  file->Append(143, U("导出笔记"), TipOf(143));
  file->AppendSeparator();
  file->Append(57607, U("打印...&P\tCtrl+P"), TipOf(57607));
  file->Append(57609, U("打印预览&v"));
  file->Append(57606, U("打印设置&r"));
  file->AppendSeparator();
  m_recentMenu = new wxMenu;
  file->AppendSubMenu(m_recentMenu, U("最近文件&F"));
  fileHistory().UseMenu(m_recentMenu);
  file->AppendSeparator();
  file->Append(57665, U("退出&x"));
  bar->Append(file, U("文档&F"));

  auto* panes = new wxMenu;
  panes->AppendSeparator();
  panes->Append(201, U("圣经&E"), TipOf(201));
  panes->Append(204, U("参考资料"), TipOf(204));
  panes->Append(202, U("查经资料&R"), TipOf(202));
  panes->Append(203, U("好诗精选"), TipOf(203));
  panes->Append(205, U("配置&W"), TipOf(205));
  panes->AppendSeparator();
  panes->Append(207, U("读经笔记"), TipOf(207));
  panes->Append(206, U("查找结果&O"), TipOf(206));
  panes->AppendCheckItem(156, U("全屏"), TipOf(156));
  bar->Append(panes, U("面版&V"));

  auto* browse = new wxMenu;
  browse->Append(153, U("退后"), TipOf(153));
  browse->Append(154, U("向前"), TipOf(154));
  browse->AppendCheckItem(149, U("幻灯"), TipOf(149));
  browse->Append(150, U("查找"), TipOf(150));
  browse->AppendSeparator();
  browse->AppendCheckItem(192, U("隐藏吗哪"), TipOf(192));
  browse->AppendCheckItem(193, U("笔记"), TipOf(193));
  browse->AppendCheckItem(196, U("概要"), TipOf(196));
  browse->AppendSeparator();
  browse->AppendCheckItem(195, U("浮动信息窗"), TipOf(195));
  browse->AppendCheckItem(199, U("简体"), TipOf(199));
  browse->AppendCheckItem(200, U("新版式"), TipOf(200));
  bar->Append(browse, U("浏览"));

  auto* bars = new wxMenu;
  bars->AppendCheckItem(59392, U("&T工具栏"));
  bar->Append(bars, U("工具栏"));

  auto* window = new wxMenu;
  window->Append(57648, U("新窗口&N"));
  window->AppendSeparator();
  window->Append(32818, U("自动隐藏所有A"));
  window->Append(35002, U("工作空间"));
  window->Append(32821, U("关闭所有文档&l"));
  window->AppendSeparator();
  window->Append(35000, U("窗口列表"));
  window->AppendSeparator();
  window->Append(32822, U("更多窗口..."));
  bar->Append(window, U("窗口&W"));

  auto* help = new wxMenu;
  help->AppendSeparator();
  help->Append(57664, U("关于&A"));
  bar->Append(help, U("帮助&H"));

  SetMenuBar(bar);

  // Keyboard shortcuts of the frame. The editing keys (Ctrl+C, Ctrl+X,
  // Ctrl+V, Ctrl+Z and their alternatives) are left to the page, whose
  // script hands Ctrl+C and Ctrl+X to the component.
  wxAcceleratorEntry keys[] = {
      {wxACCEL_CTRL, 'N', 57600},     {wxACCEL_CTRL, 'S', 57603},
      {wxACCEL_CTRL, 'P', 57607},     {wxACCEL_NORMAL, WXK_F6, 57680},
      {wxACCEL_SHIFT, WXK_F6, 57681}, {wxACCEL_SHIFT | wxACCEL_ALT, WXK_RETURN, 156},
  };
  SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
}

wxAuiToolBar* CMainFrame::AddToolbar(const wxString& caption, const std::vector<int>& ids,
                                     int position, long extraStyle) {
  auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | extraStyle);
  bar->SetToolBitmapSize(wxSize(16, 16));
  bar->SetName(caption);
  for (int id : ids) {
    if (id == 0) {
      bar->AddSeparator();
      continue;
    }
    bar->AddTool(id, CaptionOf(id), CommandIcon(id), TipOf(id),
                 IsCheckCommand(id) ? wxITEM_CHECK : wxITEM_NORMAL);
  }
  m_toolbars.push_back(bar);
  m_mgr.AddPane(bar, wxAuiPaneInfo()
                         .Name(caption)
                         .Caption(caption)
                         .ToolbarPane()
                         .Top()
                         .Row(0)
                         .Position(position)
                         .LeftDockable(false)
                         .RightDockable(false));
  return bar;
}

void CMainFrame::CreateToolbars() {
  // "标准栏": the search controls and the pane buttons.
  wxAuiToolBar* standard = AddToolbar(U("标准栏"), {130, 159, 57601, 57603, 32774, 0, 57635, 57634,
                                                   57637, 0, 57643, 57644, 0},
                                      0);
  m_searchRange = new wxComboBox(standard, 32815, wxString(), wxDefaultPosition, wxSize(100, -1),
                                 0, nullptr, wxCB_READONLY);
  m_searchRange->SetToolTip(TipOf(32815));
  standard->AddControl(m_searchRange, TipOf(32815));
  standard->AddSeparator();
  const wxString presets[] = {U("恶人 喜悦"), U("基督教"), U("试 临 兄")};
  m_searchWords = new wxComboBox(standard, 32816, wxString(), wxDefaultPosition, wxSize(100, -1),
                                 3, presets, wxTE_PROCESS_ENTER);
  m_searchWords->SetSelection(0);
  m_strSearch = presets[0];
  standard->AddControl(m_searchWords);
  standard->AddTool(142, TipOf(142), CommandIcon(142), TipOf(142));
  standard->AddSeparator();
  for (int id : {201, 204, 202})
    standard->AddTool(id, CaptionOf(id), CommandIcon(id), TipOf(id));
  standard->AddTool(208, CaptionOf(m_nBottomPane), CommandIcon(m_nBottomPane),
                    TipOf(m_nBottomPane));
  standard->SetToolDropDown(208, true);
  standard->Realize();
  m_searchWords->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnSearchWordsEnter(); });
  m_searchWords->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSearchWordsEnter(); });
  m_searchRange->Bind(wxEVT_COMBOBOX,
                      [this](wxCommandEvent&) { m_nSearchRangeSel = m_searchRange->GetSelection(); });
  standard->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CMainFrame::OnSplitDropDown, this, 208);

  // "网页栏": the page commands.
  wxAuiToolBar* web = AddToolbar(U("网页栏"), {153, 154, 190, 191, 150, 0, 149, 192, 193, 196, 151,
                                              152, 195, 199, 200, 0},
                                 1);
  m_webCombo = new wxComboBox(web, 32817, wxString(), wxDefaultPosition, wxSize(100, -1), 0,
                              nullptr, wxCB_READONLY);
  web->AddControl(m_webCombo);
  web->Realize();

  AddToolbar(U("风格栏"), {32786, 32787, 32788, 32789}, 2)->Realize();
  wxAuiToolBar* full = AddToolbar(U("全屏"), {156}, 3, wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT);
  full->Realize();
  m_mgr.GetPane(full).Hide();
  for (wxAuiToolBar* bar : m_toolbars) m_mgr.GetPane(bar).BestSize(bar->GetBestSize());
}

void CMainFrame::CreatePanes() {
  struct GroupSpec {
    const char* name;
    std::vector<int> panes;
    wxAuiPaneInfo info;
    int direction;
  };
  GroupSpec specs[] = {
      {"left", {201, 204, 202, 203}, wxAuiPaneInfo().Left().BestSize(200, 140).MinSize(100, 100),
       wxAUI_DOCK_LEFT},
      {"bottom", {206, 207}, wxAuiPaneInfo().Bottom().BestSize(150, 200).MinSize(100, 80),
       wxAUI_DOCK_BOTTOM},
      {"right", {205}, wxAuiPaneInfo().Right().BestSize(200, 140).MinSize(100, 100),
       wxAUI_DOCK_RIGHT},
  };
  for (GroupSpec& spec : specs) {
    PaneGroup group;
    group.name = spec.name;
    group.notebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxSize(200, 200),
                                       wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE |
                                           wxAUI_NB_SCROLL_BUTTONS);
    group.panes = spec.panes;
    int index = static_cast<int>(m_groups.size());
    for (int id : spec.panes) {
      DockingPane pane;
      pane.id = id;
      pane.title = CaptionOf(id);
      pane.group = index;
      pane.holder = new wxPanel(group.notebook, id);
      pane.holder->SetSizer(new wxBoxSizer(wxVERTICAL));
      group.notebook->AddPage(pane.holder, pane.title, false, CommandIcon(id));
      m_panes[id] = pane;
    }
    // The page tabs of the frame are a notebook too: the events of the pane
    // notebooks must not travel up to the frame and reach it.
    static const wxEventTypeTag<wxAuiNotebookEvent> kNotebookEvents[] = {
          wxEVT_AUINOTEBOOK_PAGE_CHANGING, wxEVT_AUINOTEBOOK_PAGE_CLOSE,
          wxEVT_AUINOTEBOOK_PAGE_CLOSED, wxEVT_AUINOTEBOOK_BUTTON, wxEVT_AUINOTEBOOK_BEGIN_DRAG,
          wxEVT_AUINOTEBOOK_END_DRAG, wxEVT_AUINOTEBOOK_DRAG_MOTION, wxEVT_AUINOTEBOOK_ALLOW_DND,
          wxEVT_AUINOTEBOOK_DRAG_DONE, wxEVT_AUINOTEBOOK_TAB_MIDDLE_DOWN,
          wxEVT_AUINOTEBOOK_TAB_MIDDLE_UP, wxEVT_AUINOTEBOOK_TAB_RIGHT_DOWN,
          wxEVT_AUINOTEBOOK_BG_DCLICK};
    for (const auto& type : kNotebookEvents)
      group.notebook->Bind(type, [](wxAuiNotebookEvent& e) {
        e.StopPropagation();
        e.Skip();
      });
    group.notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CMainFrame::OnNotebookPageChanged, this);
    group.notebook->Bind(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, &CMainFrame::OnNotebookTabRightUp, this);
    m_mgr.AddPane(group.notebook, spec.info.Name(spec.name)
                                      .Caption(m_panes[spec.panes[0]].title)
                                      .CloseButton(true)
                                      .PinButton(true)
                                      .Hide());
    // The edge bar of the group while it is collapsed.
    bool vertical = spec.direction != wxAUI_DOCK_BOTTOM;
    group.edge = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  vertical ? wxAUI_TB_VERTICAL : (wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT));
    group.edge->SetToolBitmapSize(wxSize(16, 16));
    for (int id : spec.panes)
      group.edge->AddTool(kEdgeToolBase + id, m_panes[id].title, CommandIcon(id), m_panes[id].title);
    group.edge->Realize();
    m_mgr.AddPane(group.edge, wxAuiPaneInfo()
                                  .Name(wxString("edge-") + spec.name)
                                  .ToolbarPane()
                                  .Direction(spec.direction)
                                  .Layer(3)
                                  .Gripper(false)
                                  .Floatable(false)
                                  .Movable(false)
                                  .Hide());
    m_groups.push_back(group);
  }
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ShowPane(e.GetId() - kEdgeToolBase, true); },
       kEdgeToolBase + 201, kEdgeToolBase + 207);
  Bind(wxEVT_CHILD_FOCUS, &CMainFrame::OnChildFocus, this);
  // The settings pane starts collapsed at the right edge.
  SetAutoHidden(m_groups[2], true);
}

void CMainFrame::SetAutoHidden(PaneGroup& group, bool hidden) {
  group.autoHidden = hidden;
  group.flyout = false;
  m_mgr.GetPane(group.notebook).Show(!hidden);
  m_mgr.GetPane(group.edge).Show(hidden);
}

// A pane slid out from the edge collapses again when the focus goes to a
// window outside it.
void CMainFrame::OnChildFocus(wxChildFocusEvent& event) {
  wxWindow* focus = event.GetWindow();
  bool changed = false;
  for (PaneGroup& group : m_groups) {
    if (!group.flyout || !focus) continue;
    if (focus == group.notebook || group.notebook->IsDescendant(focus)) continue;
    group.flyout = false;
    m_mgr.GetPane(group.notebook).Hide();
    changed = true;
  }
  if (changed) m_mgr.Update();
  event.Skip();
}

bool CMainFrame::IsEdgeBarShown(int id) const {
  const PaneGroup* group = GroupOfPane(id);
  return group && const_cast<CMyDockingPaneManager&>(m_mgr).GetPane(group->edge).IsShown();
}

void CMainFrame::EnsurePaneWindow(int id) {
  auto it = m_panes.find(id);
  if (it == m_panes.end() || it->second.content) return;
  DockingPane& pane = it->second;
  wxWindow* content = nullptr;
  switch (id) {
    case 201: content = new CBiblePane(pane.holder); break;
    case 202: content = new CStudyPane(pane.holder); break;
    case 203: content = new CPsmPane(pane.holder); break;
    case 204: content = new CReferPane(pane.holder); break;
    case 205: {
      auto* cfg = new CCfgPane(pane.holder, m_cfgValues);
      if (m_nGridTheme != 2) cfg->SetGridTheme(m_nGridTheme);
      content = cfg;
      break;
    }
    case 206: content = new COutputPane(pane.holder); break;
    case 207: content = new CNoteView(pane.holder); break;
    default: return;
  }
  pane.content = content;
  pane.holder->GetSizer()->Add(content, 1, wxEXPAND);
  pane.holder->Layout();
  pane.holder->CallAfter([holder = pane.holder] { holder->Layout(); });
}

const PaneGroup* CMainFrame::GroupOfPane(int id) const {
  auto it = m_panes.find(id);
  return it == m_panes.end() ? nullptr : &m_groups[it->second.group];
}

void CMainFrame::ShowPane(int id, bool focus) {
  auto it = m_panes.find(id);
  if (it == m_panes.end()) return;
  DockingPane& pane = it->second;
  PaneGroup& group = m_groups[pane.group];
  // A collapsed pane slides out and stays collapsed.
  if (group.autoHidden) group.flyout = true;
  int page = group.notebook->GetPageIndex(pane.holder);
  EnsurePaneWindow(id);
  if (page != wxNOT_FOUND && group.notebook->GetSelection() != page)
    group.notebook->SetSelection(page);
  wxAuiPaneInfo& info = m_mgr.GetPane(group.notebook);
  info.Caption(pane.title);
  if (!info.IsShown()) {
    info.Show();
    m_mgr.Update();
  }
  if (focus && pane.content) {
    if (auto* tree = dynamic_cast<CTreePane*>(pane.content))
      tree->TakeFocus();
    else
      pane.content->SetFocus();
  }
}

bool CMainFrame::IsPaneShown(int id) const {
  const PaneGroup* group = GroupOfPane(id);
  if (!group) return false;
  auto& mgr = const_cast<CMyDockingPaneManager&>(m_mgr);
  if (!mgr.GetPane(group->notebook).IsShown()) return false;
  return group->notebook->GetCurrentPage() == m_panes.at(id).holder;
}

bool CMainFrame::IsPaneCreated(int id) const {
  auto it = m_panes.find(id);
  return it != m_panes.end() && it->second.content;
}

bool CMainFrame::IsAutoHidden(int id) const {
  const PaneGroup* group = GroupOfPane(id);
  return group && group->autoHidden;
}

wxWindow* CMainFrame::PaneContent(int id) const {
  auto it = m_panes.find(id);
  return it == m_panes.end() ? nullptr : it->second.content;
}

void CMainFrame::OnNotebookPageChanged(wxAuiNotebookEvent& event) {
  auto* notebook = dynamic_cast<wxAuiNotebook*>(event.GetEventObject());
  if (notebook) {
    wxWindow* page = notebook->GetCurrentPage();
    if (page) {
      EnsurePaneWindow(page->GetId());
      auto it = m_panes.find(page->GetId());
      if (it != m_panes.end()) {
        m_mgr.GetPane(notebook).Caption(it->second.title);
        m_mgr.Update();
      }
    }
  }
  event.StopPropagation();
  event.Skip();
}

wxMenu* CMainFrame::BuildPaneMenu(int paneId) {
  const PaneGroup* group = GroupOfPane(paneId);
  auto* menu = new wxMenu;
  menu->AppendCheckItem(32784, U("浮动&F"));
  menu->AppendCheckItem(32785, U("停靠&k"));
  menu->AppendCheckItem(32782, U("自动隐藏&A"));
  menu->Append(32783, U("隐藏&H"));
  if (!group) return menu;
  if (group->autoHidden) {
    menu->Check(32782, true);
    menu->Enable(32784, false);
    menu->Enable(32785, false);
  } else {
    const wxAuiPaneInfo& info = m_mgr.GetPane(group->notebook);
    bool notDockable = !info.IsDockable();
    menu->Check(notDockable ? 32784 : 32785, true);
  }
  return menu;
}

void CMainFrame::RunPaneMenuCommand(int paneId, int command) {
  auto it = m_panes.find(paneId);
  if (it == m_panes.end()) return;
  PaneGroup& group = m_groups[it->second.group];
  wxAuiPaneInfo& info = m_mgr.GetPane(group.notebook);
  switch (command) {
    case 32782:  // auto-hide: collapsed to the edge, or docked again
      if (group.autoHidden && info.IsFloating()) info.Dock();
      SetAutoHidden(group, !group.autoHidden);
      break;
    case 32783:
      if (group.autoHidden) SetAutoHidden(group, false);
      info.Hide();
      break;
    case 32784:
      if (info.IsDockable()) {
        if (!info.IsFloating()) info.Float();
        info.Dockable(false);
      }
      break;
    case 32785:
      if (!info.IsDockable()) info.Dockable(true);
      break;
    default:
      return;
  }
  m_mgr.Update();
}

void CMainFrame::ShowPaneContextMenu(int paneId) {
  wxMenu* menu = BuildPaneMenu(paneId);
  int command = GetPopupMenuSelectionFromUser(*menu);
  delete menu;
  if (command != wxID_NONE) RunPaneMenuCommand(paneId, command);
}

void CMainFrame::OnNotebookTabRightUp(wxAuiNotebookEvent& event) {
  event.StopPropagation();
  auto* notebook = dynamic_cast<wxAuiNotebook*>(event.GetEventObject());
  if (!notebook) return;
  if (wxWindow* page = notebook->GetPage(event.GetSelection())) ShowPaneContextMenu(page->GetId());
}

// The context menu of a pane's caption: the caption belongs to the group's
// shown pane.
int CMainFrame::PaneAtCaption(const wxPoint& point) {
  wxAuiPaneInfo* info = m_mgr.CaptionPaneAt(point);
  for (PaneGroup& group : m_groups) {
    if (!info || info->window != group.notebook) continue;
    wxWindow* page = group.notebook->GetCurrentPage();
    return page ? page->GetId() : 0;
  }
  return 0;
}

void CMainFrame::OnCaptionRightUp(wxMouseEvent& event) {
  if (int paneId = PaneAtCaption(event.GetPosition()))
    ShowPaneContextMenu(paneId);
  else
    event.Skip();
}

void CMainFrame::OnPaneClose(wxAuiManagerEvent& event) {
  for (PaneGroup& group : m_groups)
    if (event.GetPane() && event.GetPane()->window == group.notebook) group.flyout = false;
  event.Skip();
}

// The pin of a pane's caption collapses it to the edge, as the menu's
// auto-hide does.
void CMainFrame::OnPaneButton(wxAuiManagerEvent& event) {
  if (event.GetButton() != wxAUI_BUTTON_PIN || !event.GetPane()) {
    event.Skip();
    return;
  }
  for (PaneGroup& group : m_groups) {
    if (event.GetPane()->window != group.notebook) continue;
    if (wxWindow* page = group.notebook->GetCurrentPage()) {
      CallAfter([this, id = page->GetId()] { RunPaneMenuCommand(id, 32782); });
      return;
    }
  }
  event.Skip();
}

void CMainFrame::OnSplitDropDown(wxAuiToolBarEvent& event) {
  if (!event.IsDropDownClicked()) {
    event.Skip();
    return;
  }
  auto* bar = static_cast<wxAuiToolBar*>(event.GetEventObject());
  wxMenu menu;
  menu.Append(206, U("查找结果"));
  menu.Append(207, U("读经笔记"));
  bar->SetToolSticky(208, true);
  wxRect rect = bar->GetToolRect(208);
  bar->PopupMenu(&menu, rect.GetBottomLeft());
  bar->SetToolSticky(208, false);
}

CChildFrame* CMainFrame::OpenPageWindow() {
  ++m_nPageNumber;
  wxString title = U("页") + wxString::Format("%d", m_nPageNumber);
  auto* child = new CChildFrame(this, this, title);
  child->Show();
  child->view()->OnInitialUpdate();
  UpdateFrameTitle();
  return child;
}

CChildFrame* CMainFrame::ActivePage() const {
  return dynamic_cast<CChildFrame*>(const_cast<CMainFrame*>(this)->GetActiveChild());
}

std::vector<CChildFrame*> CMainFrame::PageWindows() const {
  std::vector<CChildFrame*> pages;
  wxAuiNotebook* notebook = const_cast<CMainFrame*>(this)->GetNotebook();
  if (!notebook) return pages;
  for (size_t i = 0; i < notebook->GetPageCount(); ++i)
    if (auto* child = dynamic_cast<CChildFrame*>(notebook->GetPage(i))) pages.push_back(child);
  return pages;
}

void CMainFrame::OnDocumentTitle(CChildFrame* child) {
  if (child == ActivePage()) UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle() {
  CChildFrame* child = ActivePage();
  wxString title = "Pendrik";
  if (child) title += " - " + child->documentTitle();
  if (GetTitle() != title) {
    SetTitle(title);
    NotifyMainCaption(title.utf8_string());
  }
}

void CMainFrame::SetCaptionFromPage(const wxString& caption) {
  SetTitle(caption);
  NotifyMainCaption(caption.utf8_string());
}

wxAuiToolBar* CMainFrame::toolbar(const wxString& caption) const {
  for (wxAuiToolBar* bar : m_toolbars)
    if (bar->GetName() == caption) return bar;
  return nullptr;
}

wxRect CMainFrame::NormalRect() const {
  if (IsMaximized() || IsFullScreen() || IsIconized() || m_rcNormal.IsEmpty()) return m_rcNormal;
  return GetRect();
}

void CMainFrame::OnMoveOrSize() {
  if (!IsMaximized() && !IsFullScreen() && !IsIconized() && IsShown()) m_rcNormal = GetRect();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  TrackSettingsFocus();
  if (wxStatusBar* bar = GetStatusBar()) {
    auto set = [bar](int field, bool on, const char* text) {
      wxString value = on ? U(text) : wxString();
      if (bar->GetStatusText(field) != value) bar->SetStatusText(value, field);
    };
    set(1, wxGetKeyState(WXK_CAPITAL), "大写");
    set(2, wxGetKeyState(WXK_NUMLOCK), "数字");
    set(3, wxGetKeyState(WXK_SCROLL), "滚动");
  }
  event.Skip();
}

// The settings pane is active while the focus is in it; when the focus goes
// elsewhere in the frame (another pane, a page or its browser), the pane has
// lost the activation and its settings are applied.
void CMainFrame::TrackSettingsFocus() {
  CCfgPane* cfg = cfgPane();
  if (!cfg) return;
  wxWindow* focus = FindFocus();
  bool inside = focus && (focus == cfg || cfg->IsDescendant(focus));
  if (inside && !m_bSettingsActive) {
    m_bSettingsActive = true;
    cfg->RefreshSwitches();
  } else if (!inside && m_bSettingsActive) {
    m_bSettingsActive = false;
    cfg->ApplySettings();
  }
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
  if (!event.GetActive()) {
    // Leaving: remember the focus when it is in a docking pane.
    wxWindow* focus = FindFocus();
    m_savedFocus = nullptr;
    for (const auto& entry : m_panes) {
      wxWindow* content = entry.second.content;
      if (focus && content && (focus == content || content->IsDescendant(focus))) m_savedFocus = focus;
    }
  } else if (wxWindow* focus = m_savedFocus.get()) {
    m_savedFocus = nullptr;
    focus->SetFocus();
  }
  event.Skip();
}

namespace {

// Puts new search words at the top of the combo's list, unless an entry
// begins with them already; true when they were added.
bool RememberSearchWords(wxComboBox* combo, const wxString& words) {
  if (words.empty()) return false;
  for (unsigned i = 0; i < combo->GetCount(); ++i)
    if (combo->GetString(i).Lower().StartsWith(words.Lower())) return false;
  combo->Insert(words, 0);
  return true;
}

}  // namespace

void CMainFrame::OnSearchWordsEnter() {
  m_nSearchWordSel = m_searchWords->GetSelection();
  m_strSearch = m_searchWords->GetValue();
  if (RememberSearchWords(m_searchWords, m_strSearch)) m_nSearchWordSel = 0;
}

void CMainFrame::OnSearch() {
  m_strSearch = m_searchWords->GetValue();
  RememberSearchWords(m_searchWords, m_strSearch);
  ShowPane(206, true);
  if (auto* output = dynamic_cast<COutputPane*>(PaneContent(206)))
    output->RunSearch(m_strSearch.utf8_string());
}

void CMainFrame::OnAutoHideAll() {
  for (PaneGroup& group : m_groups) {
    wxAuiPaneInfo& info = m_mgr.GetPane(group.notebook);
    if (info.IsShown() && !group.autoHidden) SetAutoHidden(group, true);
  }
  m_mgr.Update();
}

void CMainFrame::OnViewFullScreen() {
  m_bFullScreen = !m_bFullScreen;
  LayoutNode leaving = CaptureLayout();
  if (!m_fullScreenLayout.present || !m_fullScreenLayout.hasCommandBars ||
      !ApplyLayout(m_fullScreenLayout)) {
    // No stored arrangement: only the menu bar and the one-button bar stay,
    // and every pane closes.
    for (wxAuiToolBar* bar : m_toolbars)
      m_mgr.GetPane(bar).Show(bar->GetName() == U("全屏"));
    for (PaneGroup& group : m_groups) {
      group.autoHidden = false;
      group.flyout = false;
      m_mgr.GetPane(group.notebook).Hide();
      m_mgr.GetPane(group.edge).Hide();
    }
  }
  m_fullScreenLayout = leaving;
  if (m_bFullScreen) {
    m_rcNormal = GetRect();
    ShowFullScreen(true, wxFULLSCREEN_NOBORDER | wxFULLSCREEN_NOCAPTION | wxFULLSCREEN_NOSTATUSBAR);
  } else {
    ShowFullScreen(false);
    if (!m_rcNormal.IsEmpty()) SetSize(m_rcNormal);
  }
  m_mgr.Update();
}

void CMainFrame::OnWindowList() {
  std::vector<CChildFrame*> pages = PageWindows();
  if (pages.empty()) return;
  wxArrayString names;
  for (CChildFrame* page : pages) names.Add(page->documentTitle());
  wxSingleChoiceDialog dialog(this, U("窗口列表"), U("更多窗口"), names);
  if (dialog.ShowModal() == wxID_OK) pages[dialog.GetSelection()]->Activate();
}

void CMainFrame::OnAbout() {
  wxDialog dialog(this, 100, U("关于 Pendrik"));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(&dialog, 1003, U("Pendrik 圣经阅读 3.0.8955 β")), 0, wxALL, 10);
  sizer->Add(new wxStaticText(&dialog, 1004, U("Veltari圣经")), 0, wxLEFT | wxRIGHT, 10);
  sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 10);
  dialog.SetSizerAndFit(sizer);
  dialog.ShowModal();
}

void CMainFrame::OnCloseAllDocuments() {
  for (CChildFrame* page : PageWindows()) page->Close(true);
  UpdateFrameTitle();
}

void CMainFrame::OnCommand(wxCommandEvent& event) {
  int id = event.GetId();
  switch (id) {
    case 57600:  // navigate: the active page view has taken it when there is one
    case 130:
    case 57648:
      OpenPageWindow();
      return;
    case 57602:
      if (CChildFrame* child = ActivePage()) child->Close(true);
      UpdateFrameTitle();
      return;
    case 32821: OnCloseAllDocuments(); return;
    case 57665: Close(); return;
    case 57609:  // the print dialog has the preview
      if (CChildFrame* child = ActivePage()) child->view()->Print();
      return;
    case 57606: RunPrintSetup(this); return;
    case 57664: OnAbout(); return;
    case 201: case 202: case 203: case 204: case 205:
      ShowPane(id, true);
      return;
    case 206: case 207:
      m_nBottomPane = id;
      UpdateSplitButton();
      ShowPane(id, true);
      return;
    case 208: ShowPane(m_nBottomPane, true); return;
    case 32818: OnAutoHideAll(); return;
    case 35000: case 32822: OnWindowList(); return;
    case 35002: ShowPane(201, true); return;
    case 59392: {
      wxAuiPaneInfo& info = m_mgr.GetPane(toolbar(U("标准栏")));
      info.Show(!info.IsShown());
      m_mgr.Update();
      return;
    }
    case 142: OnSearch(); return;
    case 156: OnViewFullScreen(); return;
    case 32786: case 32787: case 32788: case 32789:
      OnSwitchTheme(id);
      return;
    case 143: OnExportNotes(this); return;
    case 144: OnImportNotes(this); return;
    case 57604: OnSaveAs(); return;
    case 57680: case 57681: {
      // Next and previous pane: cycle the focus through the shown panes.
      std::vector<int> shown;
      for (int pane : kPaneIds)
        if (IsPaneShown(pane) && PaneContent(pane)) shown.push_back(pane);
      if (shown.empty()) return;
      size_t at = 0;
      wxWindow* focus = FindFocus();
      for (size_t i = 0; i < shown.size(); ++i)
        if (focus && (focus == PaneContent(shown[i]) || PaneContent(shown[i])->IsDescendant(focus)))
          at = (i + (id == 57680 ? 1 : shown.size() - 1)) % shown.size();
      PaneContent(shown[at])->SetFocus();
      return;
    }
    default:
      // The page commands and the toolbar buttons stay enabled and do
      // nothing when no page view takes them.
      if ((id >= 131 && id <= 200) || id == 620) return;
      event.Skip();
  }
}

void CMainFrame::OnUpdateUI(wxUpdateUIEvent& event) {
  switch (event.GetId()) {
    case 149: event.Check(g_bSlideMode != 0); break;
    case 151: case 152: event.Enable(g_bPageLoaded != 0); break;
    case 156: event.Check(m_bFullScreen); break;
    case 192: event.Enable((g_nHob & 8) != 0); event.Check((g_nHob & 1) != 0); break;
    case 193: event.Enable((g_nHob & 8) != 0); event.Check((g_nHob & 2) != 0); break;
    case 196: event.Enable((g_nHob & 8) != 0); event.Check((g_nHob & 4) != 0); break;
    case 195: event.Check(g_bMsgMode != 0); break;
    case 199: event.Check(g_bUseGbk == 0); break;
    case 200: event.Check(g_bClassic != 0); break;
    case 32786: case 32787: case 32788: case 32789:
      event.Check(event.GetId() == m_nThemeCmd);
      break;
    case 59392: event.Check(m_mgr.GetPane(toolbar(U("标准栏"))).IsShown()); break;
    case 208:
      event.Enable(true);
      UpdateSplitButton();
      break;
    default: event.Skip();
  }
}

// The split button shows the pane it opens: its icon and caption.
void CMainFrame::UpdateSplitButton() {
  wxAuiToolBar* bar = toolbar(U("标准栏"));
  wxAuiToolBarItem* item = bar ? bar->FindTool(208) : nullptr;
  if (!item || item->GetUserData() == m_nBottomPane) return;
  item->SetUserData(m_nBottomPane);
  item->SetLabel(CaptionOf(m_nBottomPane));
  item->SetBitmap(CommandIcon(m_nBottomPane));
  item->SetShortHelp(TipOf(m_nBottomPane));
  bar->Realize();
  bar->Refresh();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  if (m_closing) {
    event.Skip();
    return;
  }
  m_closing = true;
  // Settings edited and not yet applied are not lost.
  if (m_bSettingsActive) {
    m_bSettingsActive = false;
    if (CCfgPane* cfg = cfgPane()) cfg->ApplySettings();
  }
  SaveLayout();
  wxRect r = NormalRect();
  if (r.IsEmpty()) r = GetRect();
  WriteWindowPlacementValue("LEFT", r.GetLeft());
  WriteWindowPlacementValue("TOP", r.GetTop());
  WriteWindowPlacementValue("BOTTOM", r.GetTop() + r.GetHeight());
  WriteWindowPlacementValue("RIGHT", r.GetLeft() + r.GetWidth());
  event.Skip();
}

void SendReconfigureToFrame(wxWindow* window) {
  for (wxWindow* w = window; w; w = w->GetParent()) {
    if (auto* frame = dynamic_cast<CMainFrame*>(w)) {
      wxCommandEvent reconfigure(wxEVT_MENU, 194);
      reconfigure.SetEventObject(frame);
      frame->ProcessWindowEvent(reconfigure);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// The layout file and the themes.

CCfgPane* CMainFrame::cfgPane() const { return dynamic_cast<CCfgPane*>(PaneContent(205)); }

LayoutNode CMainFrame::CaptureLayout() {
  LayoutNode layout;
  layout.present = true;
  layout.hasCommandBars = true;
  for (const wxString& part : PerspectiveParts(m_mgr.SavePerspective())) {
    wxString name = part.StartsWith("name=") ? part.Mid(5).BeforeFirst(';') : wxString();
    (toolbar(name) ? layout.commandBars : layout.dockingPane) += part + "|";
  }
  for (PaneGroup& group : m_groups) {
    LayoutGroupState state;
    state.name = group.name;
    state.autoHidden = group.autoHidden;
    state.flyout = group.flyout;
    wxWindow* page = group.notebook->GetCurrentPage();
    state.selected = page ? page->GetId() : 0;
    layout.groups.push_back(state);
  }
  return layout;
}

bool CMainFrame::ApplyLayout(const LayoutNode& layout) {
  wxString before = m_mgr.SavePerspective();
  if (!m_mgr.LoadPerspective(JoinPerspective(layout.commandBars, layout.dockingPane), false)) {
    m_mgr.LoadPerspective(before, false);
    return false;
  }
  // The page area always stays.
  m_mgr.GetPane(GetClientWindow()).Show();
  for (PaneGroup& group : m_groups) {
    group.flyout = false;
    for (const LayoutGroupState& state : layout.groups) {
      if (state.name != group.name) continue;
      auto it = m_panes.find(state.selected);
      if (it != m_panes.end() && it->second.group == &group - &m_groups[0]) {
        int page = group.notebook->GetPageIndex(it->second.holder);
        if (page != wxNOT_FOUND) group.notebook->ChangeSelection(page);
      }
      group.autoHidden = state.autoHidden;
      group.flyout = state.autoHidden && state.flyout;
    }
    wxAuiPaneInfo& info = m_mgr.GetPane(group.notebook);
    if (group.autoHidden && !group.flyout) info.Hide();
    m_mgr.GetPane(group.edge).Show(group.autoHidden);
    if (wxWindow* page = group.notebook->GetCurrentPage()) {
      auto it = m_panes.find(page->GetId());
      if (it != m_panes.end()) {
        info.Caption(it->second.title);
        if (info.IsShown()) EnsurePaneWindow(page->GetId());
      }
    }
  }
  m_mgr.Update();
  return true;
}

void CMainFrame::LoadLayout() {
  std::string text;
  LayoutFile file;
  if (!ReadLayoutFile(m_strLayoutFile, &text) || !ParseLayoutFile(text, &file)) return;
  if (!ApplyLayout(file.normal)) return;
  if (file.fullScreen.present && file.fullScreen.hasCommandBars) m_fullScreenLayout = file.fullScreen;
}

void CMainFrame::SaveLayout() {
  // Back to windowed mode first, so that the normal layout is the windowed one.
  if (m_bFullScreen) OnViewFullScreen();
  LayoutFile file;
  file.normal = CaptureLayout();
  file.fullScreen = m_fullScreenLayout;
  WriteFileAtomically(m_strLayoutFile, SerializeLayoutFile(file));
}

int CMainFrame::theme(int command) const {
  switch (command) {
    case 32786: return m_nBarTheme;
    case 32787: return m_nPaneTheme;
    case 32788: return m_nTaskPanelTheme;
    case 32789: return m_nGridTheme;
    default: return -1;
  }
}

int NextBarTheme(int theme) {
  theme = (theme + 1) % 8;
  return theme == 5 || theme == 6 ? 7 : theme;
}

int NextPaneTheme(int theme) {
  theme = (theme + 1) % 18;
  return theme >= 10 && theme <= 12 ? 13 : theme;
}

void CMainFrame::OnSwitchTheme(int command) {
  m_nThemeCmd = command;
  switch (command) {
    case 32786: {
      // Command bars: a plain or a shaded background.
      m_nBarTheme = NextBarTheme(m_nBarTheme);
      for (wxAuiToolBar* bar : m_toolbars) {
        long style = bar->GetWindowStyleFlag() & ~wxAUI_TB_PLAIN_BACKGROUND;
        if (m_nBarTheme % 2) style |= wxAUI_TB_PLAIN_BACKGROUND;
        bar->SetWindowStyleFlag(style);
        bar->Refresh();
      }
      break;
    }
    case 32787: {
      // Docking panes: the caption shading and the tab look.
      m_nPaneTheme = NextPaneTheme(m_nPaneTheme);
      static const int kGradients[] = {wxAUI_GRADIENT_NONE, wxAUI_GRADIENT_VERTICAL,
                                       wxAUI_GRADIENT_HORIZONTAL};
      m_mgr.GetArtProvider()->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, kGradients[m_nPaneTheme % 3]);
      for (PaneGroup& group : m_groups) {
        if (m_nPaneTheme % 2)
          group.notebook->SetArtProvider(new wxAuiSimpleTabArt);
        else
          group.notebook->SetArtProvider(new wxAuiGenericTabArt);
        group.notebook->Refresh();
      }
      m_mgr.Update();
      break;
    }
    case 32788: m_nTaskPanelTheme = (m_nTaskPanelTheme + 1) % 14; break;
    case 32789:
      m_nGridTheme = (m_nGridTheme + 1) % 8;
      if (CCfgPane* cfg = cfgPane()) cfg->SetGridTheme(m_nGridTheme);
      break;
  }
  Refresh();
}

// Save as: the page document holds no data of its own, so the chosen file is
// written empty and the page window takes its name, as a document would.
void CMainFrame::OnSaveAs() {
  CChildFrame* child = ActivePage();
  if (!child) return;
  wxString path;
  bool ok = false;
  if (!TestChooseFile(&path, &ok)) {
    wxFileDialog dialog(this, wxString(), wxString(), child->documentTitle(), "*.*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    ok = dialog.ShowModal() == wxID_OK;
    path = dialog.GetPath();
  }
  if (!ok || path.empty()) return;
  std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
  if (!out) return;
  out.close();
  fileHistory().AddFileToHistory(path);
  child->SetDocumentTitle(wxFileName(path).GetFullName());
}
