#include "page_view.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/nativewin.h>
#include <wx/sizer.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "command_ids.h"
#include "main_frame.h"
#include "page_resources.h"
#include "page_tables.h"
#include "shell_state.h"

#ifdef SHELL_HAVE_WEBHOST
#include <webkit2/webkit2.h>

#include "platform/text/gbk.h"
#include "platform/text/paths.h"
#include "platform/web/webhost.h"
#endif

namespace {

std::string g_programPath;
bool g_webReady = false;
const uint64_t kMainWindowId = uint64_t{1} << 62;

#ifdef SHELL_HAVE_WEBHOST
// A file under cfg that a page references (pictures), under the one rule
// for names below the installation.
bool ReadCfgFile(const std::string& relative, std::string& bytes) {
  return ReadInstalledFile(g_pszCfgDir, relative, bytes);
}

// A built-in page that this installation does not carry (the demo has only
// some of the hymn pages) shows a short note instead.
std::string MissingPageHtml(const std::string& name) {
  std::string shown;
  for (char c : name) {
    switch (c) {
      case '<': shown += "&lt;"; break;
      case '>': shown += "&gt;"; break;
      case '&': shown += "&amp;"; break;
      case '"': shown += "&quot;"; break;
      default: shown += c;
    }
  }
  return "<html>\n<head>\n<title>页面未安装</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\n"
         "</head>\n<body>\n<p>本安装中没有页面“" + shown + "”。</p>\n</body>\n</html>\n";
}

bool ResolvePage(const std::string& path, webhost::Resource& out) {
  // The path is the program's path, "/" and the page name.
  std::string rest = path;
  if (rest.compare(0, g_programPath.size(), g_programPath) == 0)
    rest = rest.substr(g_programPath.size());
  while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  std::string name = rest.substr(rest.rfind('/') == std::string::npos ? 0 : rest.rfind('/') + 1);
  if (rest.find('/') == std::string::npos) {
    if (const PageResource* r = FindPageResource(name)) {
      out.bytes.assign(reinterpret_cast<const char*>(r->data), r->size);
      out.mimeType = PageMimeType(name);
      return true;
    }
  }
  if (ReadCfgFile(rest, out.bytes)) {
    out.mimeType = PageMimeType(name);
    return true;
  }
  if (std::string(PageMimeType(name)) == "text/html") {
    out.bytes = Utf8ToGbk(MissingPageHtml(name));
    out.mimeType = "text/html";
    return true;
  }
  return false;
}

void OnWindowMessage(webhost::PageMessage& m) {
  if (m.name == webproto::kSetWindowText && m.window == kMainWindowId) {
    if (CMainFrame* frame = CMainFrame::Get())
      frame->SetCaptionFromPage(wxString::FromUTF8(m.text.c_str()));
  }
}
#endif

}  // namespace

std::string ProgramPath() { return g_programPath; }
uint64_t MainWindowId() { return kMainWindowId; }
bool PageViewsAvailable() { return g_webReady; }

void InitPageViews(const std::string& programPath, const std::string& caption) {
  g_programPath = programPath;
#ifdef SHELL_HAVE_WEBHOST
  webhost::Config config;
  const char* ext = getenv("PENDRIK_WEBEXT_DIR");
  config.extensionDir = ext && *ext ? ext : g_pszCfgDir + "webext";
  config.resolver = ResolvePage;
  config.activeWindow = kMainWindowId;
  config.activeCaption = caption;
  webhost::Init(config);
  webhost::SetWindowHandler(OnWindowMessage);
  g_webReady = true;
#else
  (void)caption;
#endif
}

void NotifyMainCaption(const std::string& captionUtf8) {
#ifdef SHELL_HAVE_WEBHOST
  if (g_webReady) webhost::SetWindowState(kMainWindowId, captionUtf8, true);
#else
  (void)captionUtf8;
#endif
}

// ---------------------------------------------------------------------------
// Script texts and small rules of the page views.

std::string BuildOpenScript(const std::string& page, bool bookDefault,
                            const std::string& bookPage, bool* writeEmptyBookPage) {
  char script[512];
  *writeEmptyBookPage = false;
  if (page.size() == 2) {
    int chapter = 1;
    int book = atoi(page.c_str());
    if (bookDefault) {
      size_t need = book == 19 ? 68 : static_cast<size_t>(book) + 1;
      if (bookPage.empty() || bookPage.size() < need || book < 0) {
        *writeEmptyBookPage = true;
      } else {
        chapter = static_cast<unsigned char>(bookPage[book]) - 32;
        if (book == 19) chapter += 93 * (static_cast<unsigned char>(bookPage[67]) - 33);
      }
    }
    snprintf(script, sizeof script,
             "if(typeof(fso)!=\"undefined\")fso.openchahtm(\"%2s%03d\",-2,\"Veltari圣经\");",
             page.c_str(), chapter);
  } else {
    std::string escaped;
    for (char c : page) {
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    snprintf(script, sizeof script,
             "if(typeof(fso)!=\"undefined\")fso.openchahtm(\"%s\",-2,\"Veltari圣经\");",
             escaped.c_str());
  }
  return script;
}

int ToggledValue(int v) { return (v + 1) % 2; }

unsigned short SwitchedHob(unsigned short hob, int bit) {
  unsigned short n = hob ^ static_cast<unsigned short>(bit);
  return n > 8 ? n : hob;
}

std::string BuildSearchScript(const std::string& words) {
  std::string literal;
  for (char c : words) {
    switch (c) {
      case '\\': literal += "\\\\"; break;
      case '"': literal += "\\\""; break;
      case '\n': literal += "\\n"; break;
      case '\r': literal += "\\r"; break;
      default: literal += c;
    }
  }
  return "var fs=new ActiveXObject(\"zendorix.zvq\");fs.SearchWord(\"0\",\"" + literal +
         "\",\"\",1,window);fs=null;";
}

// ---------------------------------------------------------------------------
// CBrowserView

CBrowserView::CBrowserView(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_findBar = new wxPanel(this);
  auto* findSizer = new wxBoxSizer(wxHORIZONTAL);
  m_findText = new wxTextCtrl(m_findBar, wxID_ANY, wxString(), wxDefaultPosition, wxSize(200, -1),
                              wxTE_PROCESS_ENTER);
  auto* next = new wxButton(m_findBar, wxID_ANY, wxString::FromUTF8("下一个"));
  auto* prev = new wxButton(m_findBar, wxID_ANY, wxString::FromUTF8("上一个"));
  auto* close = new wxButton(m_findBar, wxID_ANY, wxString::FromUTF8("关闭"));
  findSizer->Add(m_findText, 1, wxALL | wxALIGN_CENTER_VERTICAL, 2);
  findSizer->Add(next, 0, wxALL, 2);
  findSizer->Add(prev, 0, wxALL, 2);
  findSizer->Add(close, 0, wxALL, 2);
  m_findBar->SetSizer(findSizer);
  m_findBar->Hide();
  m_findText->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Find(false); });
  m_findText->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Find(false); });
  next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Find(false); });
  prev->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Find(true); });
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
#ifdef SHELL_HAVE_WEBHOST
    if (m_web) webkit_find_controller_search_finish(webkit_web_view_get_find_controller(m_web));
#endif
    m_findBar->Hide();
    Layout();
  });
  sizer->Add(m_findBar, 0, wxEXPAND);
#ifdef SHELL_HAVE_WEBHOST
  if (g_webReady) {
    m_web = webhost::CreateView();
    g_object_ref_sink(m_web);
    m_native = new wxNativeWindow(this, wxID_ANY, GTK_WIDGET(m_web));
    sizer->Add(m_native, 1, wxEXPAND);
    g_signal_connect(m_web, "load-changed", G_CALLBACK(&CBrowserView::LoadChanged), this);
    g_signal_connect(m_web, "notify::title", G_CALLBACK(&CBrowserView::TitleChanged), this);
  }
#endif
  if (!m_native) sizer->AddStretchSpacer(1);
  SetSizer(sizer);
}

CBrowserView::~CBrowserView() {
#ifdef SHELL_HAVE_WEBHOST
  if (m_web) {
    g_signal_handlers_disconnect_by_data(m_web, this);
    webhost::SetMessageHandler(m_web, nullptr);
    g_object_unref(m_web);
  }
#endif
}

void CBrowserView::LoadChanged(WebKitWebView* web, int event, void* self) {
#ifdef SHELL_HAVE_WEBHOST
  auto* view = static_cast<CBrowserView*>(self);
  if (event == WEBKIT_LOAD_COMMITTED) view->OnDocumentCommitted();
  if (event != WEBKIT_LOAD_FINISHED) return;
  ++view->m_nCompleted;
  const char* uri = webkit_web_view_get_uri(web);
  view->OnDocumentComplete(uri ? uri : "");
#else
  (void)web, (void)event, (void)self;
#endif
}

void CBrowserView::TitleChanged(WebKitWebView* web, void* spec, void* self) {
  (void)spec;
#ifdef SHELL_HAVE_WEBHOST
  const char* title = webkit_web_view_get_title(web);
  static_cast<CBrowserView*>(self)->OnTitleChange(wxString::FromUTF8(title ? title : ""));
#else
  (void)web, (void)self;
#endif
}

void CBrowserView::LoadFromResource(const std::string& name) {
#ifdef SHELL_HAVE_WEBHOST
  if (m_web) webkit_web_view_load_uri(m_web, webhost::ResUri(g_programPath, name).c_str());
#else
  (void)name;
#endif
}

bool CBrowserView::HasDocument() const {
#ifdef SHELL_HAVE_WEBHOST
  return m_web && webkit_web_view_get_uri(m_web);
#else
  return false;
#endif
}

std::string CBrowserView::Address() const {
#ifdef SHELL_HAVE_WEBHOST
  const char* uri = m_web ? webkit_web_view_get_uri(m_web) : nullptr;
  return uri ? uri : "";
#else
  return std::string();
#endif
}

bool CBrowserView::ExecScript(const std::string& script) {
  if (!HasDocument()) return false;
  m_scripts.push_back(script);
#ifdef SHELL_HAVE_WEBHOST
  webkit_web_view_evaluate_javascript(m_web, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  return true;
#else
  (void)script;
  return false;
#endif
}

long long CBrowserView::WebProcessId() {
#ifdef SHELL_HAVE_WEBHOST
  webhost::WebProcessInfo info;
  if (m_web && webhost::QueryWebProcess(m_web, &info)) return info.pid;
#endif
  return 0;
}

void CBrowserView::FocusBrowser() {
#ifdef SHELL_HAVE_WEBHOST
  if (m_web) gtk_widget_grab_focus(GTK_WIDGET(m_web));
#endif
}

bool CBrowserView::findBarShown() const { return m_findBar->IsShown(); }

void CBrowserView::ShowFindBar() {
  if (!HasDocument()) return;
  m_findBar->Show();
  Layout();
  m_findText->SetFocus();
  m_findText->SelectAll();
}

void CBrowserView::Find(bool backwards) {
#ifdef SHELL_HAVE_WEBHOST
  if (!m_web) return;
  WebKitFindController* find = webkit_web_view_get_find_controller(m_web);
  wxString text = m_findText->GetValue();
  if (text.empty()) {
    webkit_find_controller_search_finish(find);
    return;
  }
  const char* current = webkit_find_controller_get_search_text(find);
  std::string wanted = text.utf8_string();
  if (!current || wanted != current) {
    guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (backwards) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    webkit_find_controller_search(find, wanted.c_str(), options, 1000);
  } else if (backwards) {
    webkit_find_controller_search_previous(find);
  } else {
    webkit_find_controller_search_next(find);
  }
#else
  (void)backwards;
#endif
}

void CBrowserView::StopLoading() {
#ifdef SHELL_HAVE_WEBHOST
  if (m_web) webkit_web_view_stop_loading(m_web);
#endif
  if (m_findBar->IsShown()) {
    m_findBar->Hide();
    Layout();
  }
}

void CBrowserView::GoHistory(int step) {
#ifdef SHELL_HAVE_WEBHOST
  if (!m_web) return;
  if (step < 0 && webkit_web_view_can_go_back(m_web)) webkit_web_view_go_back(m_web);
  if (step > 0 && webkit_web_view_can_go_forward(m_web)) webkit_web_view_go_forward(m_web);
#else
  (void)step;
#endif
}

namespace {
GtkPageSetup* g_pageSetup = nullptr;
}  // namespace

void RunPrintSetup(wxWindow* parent) {
  GtkWidget* top = parent ? gtk_widget_get_toplevel(parent->GetHandle()) : nullptr;
  GtkPageSetup* chosen = gtk_print_run_page_setup_dialog(
      top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, g_pageSetup, nullptr);
  if (g_pageSetup) g_object_unref(g_pageSetup);
  g_pageSetup = chosen;
}

void CBrowserView::Print() {
#ifdef SHELL_HAVE_WEBHOST
  if (!m_web) return;
  WebKitPrintOperation* op = webkit_print_operation_new(m_web);
  if (g_pageSetup) webkit_print_operation_set_page_setup(op, g_pageSetup);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(m_web));
  webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  g_object_unref(op);
#endif
}

// ---------------------------------------------------------------------------
// CPendrikView

CPendrikView::CPendrikView(wxWindow* parent, CChildFrame* frame)
    : CBrowserView(parent), m_frame(frame) {
#ifdef SHELL_HAVE_WEBHOST
  if (web()) {
    webhost::SetMessageHandler(web(), [this](webhost::PageMessage& m) {
      if (m.name == webproto::kSendMessage && m.message == 8001 && !m_frameset)
        OnPageTitle(wxString::FromUTF8(m.text.c_str()));
    });
  }
  m_cancel = g_cancellable_new();
#endif
}

CPendrikView::~CPendrikView() {
#ifdef SHELL_HAVE_WEBHOST
  g_cancellable_cancel(G_CANCELLABLE(m_cancel));
  g_object_unref(m_cancel);
#endif
}

void CPendrikView::OnInitialUpdate() { NavigateCurrentRecord(); }

namespace {

// The page of the current table's selected record; with `orNext`, an empty
// page is replaced by the next record's. False when there is no such record.
bool CurrentRecordPage(bool orNext, std::string* page) {
  PageRecord* table = g_pCurTable;
  const PageTableInfo* info = table ? TableInfoOf(table) : nullptr;
  if (!info) return false;
  int sel = TableSelected(table);
  if (sel < 0 || sel >= info->count) return false;
  *page = table[sel].page;
  if (orNext && page->empty() && sel + 1 < info->count) *page = table[sel + 1].page;
  return true;
}

}  // namespace

void CPendrikView::NavigateCurrentRecord() {
  std::string page;
  if (!CurrentRecordPage(true, &page)) return;
  if (page.size() == 2) page = "pendrik.htm";
  ++m_nNavigations;
  LoadFromResource(page);
}

namespace {

struct FramesetQuery {
  CPendrikView* view;
  unsigned document;
};

}  // namespace

void CPendrikView::AskFrameset() {
#ifdef SHELL_HAVE_WEBHOST
  if (!web()) return;
  auto* query = new FramesetQuery{this, m_document};
  webkit_web_view_evaluate_javascript(
      web(), "!!(document.body&&document.body.tagName=='FRAMESET')", -1, nullptr, nullptr,
      G_CANCELLABLE(m_cancel),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<FramesetQuery> query(static_cast<FramesetQuery*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                     result, &error);
        if (error) {
          g_error_free(error);  // also when the view has gone
          return;
        }
        bool frameset = value && jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        if (frameset) query->view->OnFrameset(query->document);
      },
      query);
#endif
}

void CPendrikView::OnFrameset(unsigned document) {
  if (document != m_document) return;
  // A frameset is named by its own title, whatever its frames sent.
  m_frameset = true;
  m_componentTitle = false;
#ifdef SHELL_HAVE_WEBHOST
  const char* title = web() ? webkit_web_view_get_title(web()) : nullptr;
  if (title && *title) OnTitleChange(wxString::FromUTF8(title));
#endif
}

void CPendrikView::OnDocumentComplete(const std::string& uri) {
  AskFrameset();
  if (!m_componentTitle && !m_ownTitle) {
    // A page without a title of its own is named by its file name.
    std::string name = uri.substr(0, uri.find_first_of("?#"));
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    if (!name.empty()) ShowTitle(wxString::FromUTF8(name.c_str()));
  }
  std::string page;
  if (!CurrentRecordPage(false, &page)) return;
  bool resetBookPage = false;
  std::string bookPage;
  if (page.size() == 2 && g_bBookDefault) bookPage = ReadIniString("config", "BOOKPAGE");
  std::string script = BuildOpenScript(page, g_bBookDefault != 0, bookPage, &resetBookPage);
  if (resetBookPage) WriteIniString("config", "BOOKPAGE", std::string(68, '!'));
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
  char script[32];
  snprintf(script, sizeof script, "SwitchFrm(%d)", bit);
  ExecScript(script);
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
    if (g_nHob & 8)
      ExecScript(
          "if ((fso==null)||(typeof(fso)==\"undefined\")){var fso =new "
          "ActiveXObject(\"zendorix.zvq\");}fso.recfg();");
    else
      ExecScript("if(typeof(fso)!=\"undefined\")fso.Recfg();");
    g_bSettingsChanged = 0;
  }
}

void CPendrikView::History(int step) {
  if (!HasDocument()) return;
  if (Address().find("pendrik.htm") != std::string::npos) {
    char script[80];
    snprintf(script, sizeof script, "if(typeof(fso)!=\"undefined\")fso.GoFunc(%d);", step);
    ExecScript(script);
  } else {
    GoHistory(step);
  }
}

void CPendrikView::OpenPageInNewWindow(const std::string& name) {
  if (CMainFrame* frame = CMainFrame::Get()) frame->OpenPageWindow();
  LoadFromResource(name);
}

bool CPendrikView::OnCommand(int id) {
  switch (id) {
    case ID_FILE_NEW: NavigateCurrentRecord(); return true;
    case ID_FILE_SAVE: return true;  // saving a page does nothing
    case ID_OPEN_STUDY_NOTES: return true;
    case ID_EDIT_COPY: ExecScript("s=fso.FixResult(\"COPY()\");"); return true;
    case ID_REFRESH: OnRefresh(); return true;
    case ID_RECONFIGURE: OnReconfigure(); return true;
    case ID_BACK: History(-1); return true;
    case ID_FORWARD: History(1); return true;
    case ID_SLIDE_MODE: g_bSlideMode = ToggleIniFlag("PPTMODE", "MODE"); return true;
    case ID_STOP: StopLoading(); return true;
    case ID_MSG_MODE: g_bMsgMode = ToggleIniFlag("config", "MSGMODE"); return true;
    case ID_NEXT_DAY: ExecScript("wzd.NextDay();"); return true;
    case ID_PREV_DAY: ExecScript("wzd.PrevDay();"); return true;
    case ID_FRAME_MANNA: SwitchFrame(1); return true;
    case ID_FRAME_NOTES: SwitchFrame(2); return true;
    case ID_FRAME_OUTLINE: SwitchFrame(4); return true;
    case ID_SIMPLIFIED: g_bUseGbk = ToggleIniFlag("config", "USEGBK"); return true;
    case ID_NEW_LAYOUT: g_bClassic = ToggleIniFlag("config", "CLASSIC"); return true;
    case ID_OPEN_MANNA: OpenPageInNewWindow("HIDDENMANNA.HTM"); return true;
    case ID_OPEN_DAILY_BREAD: OpenPageInNewWindow("cj.HTM"); return true;
    case ID_OPEN_OUTLINE: OpenPageInNewWindow("OUTLINE.HTM"); return true;
    case ID_FILE_PRINT: Print(); return true;
    case ID_FIND: case ID_FIND_ALT: ShowFindBar(); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// CChildFrame

CChildFrame::CChildFrame(wxAuiMDIParentFrame* parent, const wxString& title)
    : wxAuiMDIChildFrame(parent, wxID_ANY, title), m_docTitle(title) {
  m_view = new CPendrikView(this, this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_view, 1, wxEXPAND);
  SetSizer(sizer);
  Bind(wxEVT_MENU, &CChildFrame::OnCommand, this);
  // The native view gets its size only from a layout after creation.
  CallAfter([this] { Layout(); });
}

void CChildFrame::OnCommand(wxCommandEvent& event) {
  if (!m_view->OnCommand(event.GetId())) event.Skip();
}

void CChildFrame::SetDocumentTitle(const wxString& title) {
  m_docTitle = title;
  SetTitle(title);
  if (CMainFrame* frame = CMainFrame::Get()) frame->OnDocumentTitle(this);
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
