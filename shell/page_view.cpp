#include "page_view.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "command_ids.h"
#include "page_tables.h"
#include "platform/web/webhost.h"
#include "platform/web/webview.h"
#include "shell_state.h"

// ---------------------------------------------------------------------------
// CPendrikView

CPendrikView::CPendrikView(wxWindow* parent, CChildFrame* frame)
    : CBrowserView(parent, true), m_frame(frame) {
  if (web()) {
    webhost::SetMessageHandler(web(), [this](webhost::PageMessage& m) {
      if (m.name == webproto::kSendMessage && m.message == 8001 && !m_frameset)
        OnPageTitle(wxString::FromUTF8(m.text.c_str()));
    });
  }
  if (page() && m_frame) {
    page()->onFocus = [this] { m_frame->OnViewFocused(this); };
    page()->AcceptFileDrops(
        [this](const std::vector<std::string>& paths) { m_frame->OnFilesDropped(paths); });
  }
}

CPendrikView::~CPendrikView() = default;

void CPendrikView::OnInitialUpdate(const PageRequest& request) {
  const std::string& started = FirstViewPage();
  if (!started.empty()) {
    // The view started before the frame was built already loads the
    // request's page: it is not loaded again.
    std::string page;
    bool same = request.LoadedPage(&page) && page == started;
    TakeFirstViewEvents(same);
    if (same) {
      m_request = request;
      ++m_nNavigations;
      return;
    }
  }
  Open(request);
}

void CPendrikView::NavigateCurrentRecord() { Open(TableSelection::Current()); }

namespace {

// The time since the process started (the kernel's start time, in clock ticks).
double MillisecondsSinceStart() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Field 22 of the line; the fields after the name start at 3.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (now.tv_sec + now.tv_nsec / 1e9 - std::stod(field) / ticks) * 1000.0;
}

}  // namespace

void CPendrikView::Open(const PageRequest& request) {
  m_request = request;
  std::string page;
  if (!request.LoadedPage(&page)) return;
  ++m_nNavigations;
  m_newLoad = true;
  LoadFromResource(page);
}

void CPendrikView::AskFrameset() {
  if (!page()) return;
  unsigned document = m_document;
  page()->AskBoolean(kIsFramesetExpression, [this, document](bool frameset) {
    if (frameset) OnFrameset(document);
  });
}

void CPendrikView::OnFrameset(unsigned document) {
  if (document != m_document) return;
  // A frameset is named by its own title, whatever its frames sent.
  m_frameset = true;
  m_componentTitle = false;
  std::string title = page() ? page()->Title() : std::string();
  if (!title.empty()) OnTitleChange(wxString::FromUTF8(title.c_str()));
}

void CPendrikView::OnDocumentComplete(const std::string& uri) {
  AskFrameset();
  if (!m_componentTitle && !m_ownTitle) {
    // A page without a title of its own is named by its file name.
    std::string name = uri.substr(0, uri.find_first_of("?#"));
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    if (!name.empty()) ShowTitle(wxString::FromUTF8(name.c_str()));
  }
  // Back or forward to an entry of the browser's history: the page opens
  // what it opened when it was first shown, not the record asked for last.
  const unsigned item = page() ? page()->HistoryItem() : 0;
  auto visited = m_visited.find(item);
  const bool revisit = !m_newLoad && visited != m_visited.end();
  m_newLoad = false;
  std::string script;
  if (revisit) {
    m_request = visited->second.request;
    script = visited->second.script;
  } else {
    std::string page;
    if (!m_request.Page(false, &page)) return;
    bool resetBookPage = false;
    std::string bookPage;
    if (page.size() == 2 && g_bBookDefault) bookPage = ReadIniString("config", "BOOKPAGE");
    script = BuildOpenScript(page, g_bBookDefault != 0, bookPage, &resetBookPage);
    if (resetBookPage) WriteIniString("config", "BOOKPAGE", std::string(68, '!'));
    if (item) m_visited[item] = Visited{m_request, script};
  }
  ExecScript(script);
  g_nHob = static_cast<unsigned short>(ReadIniInt("config", "HOB"));
  if (g_nHob == 0) g_nHob = 15;
  g_bPageLoaded = 1;
  if ((g_nHob & 8) && !(g_nHob & 1)) {
    SwitchFrame(1);
    g_nHob &= static_cast<unsigned short>(~1u);
  }
}

void CPendrikView::OnPageTitle(const wxString& title) {
  m_componentTitle = true;
  ShowTitle(title);
  NoteFirstPaint(title);
}

// With PENDRIK_TIMING set, the first page the component names writes two
// lines on standard error: when the component named it (the page is there)
// and once it is on the screen; each says how long after the process
// started, and the page's title.
void CPendrikView::NoteFirstPaint(const wxString& title) {
  static bool noted = false;
  if (noted || !page()) return;
  noted = true;
  const char* timing = getenv("PENDRIK_TIMING");
  if (!timing || !*timing) return;
  std::string text = title.utf8_string();
  fprintf(stderr, "pendrik: first page named %.0f ms after start: %s\n", MillisecondsSinceStart(), text.c_str());
  fflush(stderr);
  page()->WhenPainted([text] {
    fprintf(stderr, "pendrik: first page painted %.0f ms after start: %s\n", MillisecondsSinceStart(),
            text.c_str());
    fflush(stderr);
  });
}

void CPendrikView::OnDocumentCommitted() {
  ++m_document;
  m_frameset = false;
  m_componentTitle = false;
  m_ownTitle = false;
}

void CPendrikView::OnTitleChange(const wxString& title) {
  if (m_componentTitle || title.empty()) return;
  m_ownTitle = true;
  ShowTitle(title);
}

void CPendrikView::ShowTitle(const wxString& title) {
  m_title = title;
  if (m_frame) m_frame->SetDocumentTitle(title);
}

int CPendrikView::ToggleIniFlag(const char* section, const char* key) {
  int v = ReadIniInt(section, key);
  int value = ToggledValue(v);
  WriteIniInt(section, key, value);
  g_bSettingsChanged = 1;
  g_nHob = 0;
  OnReconfigure();
  return value;
}

int CPendrikView::SwitchFrame(int bit) {
  if (!(g_nHob & 8)) return 1;
  g_nHob = SwitchedHob(g_nHob, bit);
  WriteIniInt("config", "HOB", g_nHob);
  ExecScript(BuildSwitchFrameScript(bit));
  return 0;
}

void CPendrikView::OnRefresh() {
  if (g_pCurTable && std::string(TableRootPage(g_pCurTable)) != "chaord.htm") g_bRenavigate = 1;
  OnReconfigure();
}

void CPendrikView::OnReconfigure() {
  if (g_bRenavigate) {
    NavigateCurrentRecord();
    g_bRenavigate = 0;
  } else if (g_bSettingsChanged) {
    ExecScript(BuildReconfigureScript((g_nHob & 8) != 0));
    g_bSettingsChanged = 0;
  }
}

void CPendrikView::History(int step) {
  if (!HasDocument()) return;
  if (Address().find("pendrik.htm") == std::string::npos || !page()) {
    GoHistory(step);
    return;
  }
  // The reader page's own history first; where it has nothing that way (the
  // step leaves the page as it was), the browser's, so that Back and
  // Forward also reach the pages shown before and after the reader page.
  page()->AskBoolean(kKeepBodyExpression, [](bool) {});
  ExecScript(BuildHistoryScript(step));
  const unsigned document = m_document;
  page()->AskBoolean(kBodyKeptExpression, [this, document, step](bool kept) {
    if (kept && document == m_document) GoHistory(step);
  });
}

void CPendrikView::OpenPageInNewWindow(const std::string& name) {
  if (m_frame && m_frame->host()) m_frame->host()->OpenPageWindow();
  m_newLoad = true;
  LoadFromResource(name);
}

// The page commands: one row a command. Each page window binds these ids to
// its active view; a command no row names goes on to the main frame.
const std::vector<CPendrikView::Command>& CPendrikView::Commands() {
  static const std::vector<Command> commands = {
      {ID_FILE_NEW, [](CPendrikView& view) { view.NavigateCurrentRecord(); }},
      {ID_FILE_SAVE, [](CPendrikView&) {}},  // saving a page does nothing
      {ID_OPEN_STUDY_NOTES, [](CPendrikView&) {}},
      {ID_EDIT_COPY, [](CPendrikView& view) { view.ExecScript(kCopyScript); }},
      {ID_REFRESH, [](CPendrikView& view) { view.OnRefresh(); }},
      {ID_RECONFIGURE, [](CPendrikView& view) { view.OnReconfigure(); }},
      {ID_BACK, [](CPendrikView& view) { view.History(-1); }},
      {ID_FORWARD, [](CPendrikView& view) { view.History(1); }},
      {ID_SLIDE_MODE, [](CPendrikView& view) { g_bSlideMode = view.ToggleIniFlag("PPTMODE", "MODE"); }},
      {ID_STOP, [](CPendrikView& view) { view.StopLoading(); }},
      {ID_MSG_MODE, [](CPendrikView& view) { g_bMsgMode = view.ToggleIniFlag("config", "MSGMODE"); }},
      {ID_NEXT_DAY, [](CPendrikView& view) { view.ExecScript(kNextDayScript); }},
      {ID_PREV_DAY, [](CPendrikView& view) { view.ExecScript(kPrevDayScript); }},
      {ID_FRAME_MANNA, [](CPendrikView& view) { view.SwitchFrame(1); }},
      {ID_FRAME_NOTES, [](CPendrikView& view) { view.SwitchFrame(2); }},
      {ID_FRAME_OUTLINE, [](CPendrikView& view) { view.SwitchFrame(4); }},
      {ID_SIMPLIFIED, [](CPendrikView& view) { g_bUseGbk = view.ToggleIniFlag("config", "USEGBK"); }},
      {ID_NEW_LAYOUT, [](CPendrikView& view) { g_bClassic = view.ToggleIniFlag("config", "CLASSIC"); }},
      {ID_OPEN_MANNA, [](CPendrikView& view) { view.OpenPageInNewWindow("HIDDENMANNA.HTM"); }},
      {ID_OPEN_DAILY_BREAD, [](CPendrikView& view) { view.OpenPageInNewWindow("cj.HTM"); }},
      {ID_OPEN_OUTLINE, [](CPendrikView& view) { view.OpenPageInNewWindow("OUTLINE.HTM"); }},
      {ID_FILE_PRINT, [](CPendrikView& view) { view.Print(); }},
      {ID_FIND, [](CPendrikView& view) { view.ShowFindBar(); }},
      {ID_FIND_ALT, [](CPendrikView& view) { view.ShowFindBar(); }},
  };
  return commands;
}

// ---------------------------------------------------------------------------
// The two pane views.

CNoteView::CNoteView(wxWindow* parent) : CBrowserView(parent) { LoadFromResource("Note.htm"); }

COutputPane::COutputPane(wxWindow* parent) : CBrowserView(parent) {
  LoadFromResource("searchrst.htm");
  g_pOutputPane = this;
}

void COutputPane::RunSearch(const std::string& words) {
  if (!HasDocument()) return;
  if (!m_loaded) {
    m_pending = words;
    return;
  }
  ExecScript(BuildSearchScript(words));
}

void COutputPane::OnDocumentComplete(const std::string&) {
  m_loaded = true;
  if (!m_pending.empty()) {
    std::string words;
    words.swap(m_pending);
    ExecScript(BuildSearchScript(words));
  }
}
