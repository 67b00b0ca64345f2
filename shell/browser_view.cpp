/*
 * Hosts web pages in wx panels that share one web context. InitPageViews has to run first, because
 * a view built before it gets a blank spacer instead of a page. StartFirstPageView can then load a
 * page before any panel exists, with its events kept in a record at file level. The view that
 * takes this page over goes on recording until TakeFirstViewEvents connects the callbacks to it
 * and, on request, replays the record. Other views create and connect a page of their own in the
 * constructor.
 */
#include "browser_view.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/nativewin.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <utility>

#include "page_resources.h"
#include "platform/web/webhost.h"
#include "platform/web/webview.h"
#include "shell_state.h"

namespace {

// The resolver lambda captures nothing and reads this path at each request, so it has to be set
// before the first load.
std::string g_programPath;
bool g_webReady = false;

// The first page view while it waits for its window, with what it reported
// meanwhile: documents committed, the last finished address, the last title.
struct FirstView {
  // Set from StartFirstPageView until a view moves it out; the other fields stay in use after
  // that, until TakeFirstViewEvents resets them.
  std::unique_ptr<webhost::PageView> page;
  std::string name;
  int committed = 0;
  bool finished = false;
  std::string finishedUri;
  bool titled = false;
  std::string title;
};
FirstView g_firstView;
const uint64_t kMainWindowId = uint64_t{1} << 62;

}  // namespace

bool PageViewsAvailable() { return g_webReady; }

void InitPageViews(const std::string& programPath, const std::string& caption,
                   std::function<void(const wxString&)> onMainCaption) {
  g_programPath = programPath;
  webhost::Config config;
  const char* ext = getenv("PENDRIK_WEBEXT_DIR");
  // An unset or empty variable falls back to the configuration directory, which must end in a
  // separator because the name is simply appended.
  config.extensionDir = ext && *ext ? ext : g_pszCfgDir + "webext";
  config.resolver = [](const std::string& path, webhost::Resource& out) {
    return ResolvePage(g_programPath, path, &out.bytes, &out.mimeType);
  };
  config.activeWindow = kMainWindowId;
  // The pages' component.
  config.preload = {"zendorix.zvq"};
  config.activeCaption = caption;
  webhost::Init(config);
  webhost::SetWindowHandler([onMainCaption](webhost::PageMessage& m) {
    if (m.name == webproto::kSetWindowText && m.window == kMainWindowId && onMainCaption)
      onMainCaption(wxString::FromUTF8(m.text.c_str()));
  });
  // The colour dialog of the settings a page changes: the whole dialog,
  // with the custom colours kept for the session.
  webhost::SetColourDialogHandler([](uint32_t initial, uint32_t* chosen) {
    // Static, so the custom colours of the last accepted dialog come back at the next call. A
    // cancelled dialog leaves both this and `*chosen` untouched.
    static wxColourData data;
    data.SetChooseFull(true);
    // Red is the lowest byte: 0xFF8040 means red 0x40, green 0x80 and blue 0xFF.
    data.SetColour(wxColour(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF));
    wxColourDialog dialog(nullptr, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    data = dialog.GetColourData();
    const wxColour colour = data.GetColour();
    *chosen = colour.Red() | (colour.Green() << 8) | (colour.Blue() << 16);
    return true;
  });
  g_webReady = true;
}

void StartFirstPageView(const std::string& name) {
  // While a started page still waits for its view, a second call is ignored.
  if (!g_webReady || g_firstView.page) return;
  g_firstView.page = std::make_unique<webhost::PageView>();
  webhost::PageView& page = *g_firstView.page;
  page.onCommitted = [] {
    ++g_firstView.committed;
    // A new document makes the earlier finish stale, so a replay does not report the old address
    // as complete.
    g_firstView.finished = false;
  };
  page.onFinished = [](const std::string& uri) {
    g_firstView.finished = true;
    g_firstView.finishedUri = uri;
  };
  page.onTitle = [](const std::string& title) {
    g_firstView.titled = true;
    g_firstView.title = title;
  };
  g_firstView.name = name;
  // Loading starts only after the callbacks are set, so that no event goes unrecorded.
  page.Load(webhost::ResUri(g_programPath, name));
}

void NotifyMainCaption(const std::string& captionUtf8) {
  if (g_webReady) webhost::SetWindowState(kMainWindowId, captionUtf8, true);
}

void RunPrintSetup(wxWindow* parent) { webhost::RunPageSetup(parent ? parent->GetHandle() : nullptr); }

CBrowserView::CBrowserView(wxWindow* parent, bool takeFirstView)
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
  // Each edit searches forward again, so the match follows the typing.
  m_findText->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Find(false); });
  next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Find(false); });
  prev->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Find(true); });
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (m_page) m_page->FinishFind();
    m_findBar->Hide();
    Layout();
  });
  sizer->Add(m_findBar, 0, wxEXPAND);
  if (g_webReady) {
    if (takeFirstView && g_firstView.page) {
      // Its events keep being recorded until the derived view is complete.
      m_page = std::move(g_firstView.page);
      // The name marks this view as the holder of events not yet taken. The callbacks are not
      // connected here because virtual calls made during this constructor would not reach the
      // derived class.
      m_firstViewPage = g_firstView.name;
    } else {
      m_page = std::make_unique<webhost::PageView>();
      ConnectPageEvents();
    }
    m_native = new wxNativeWindow(this, wxID_ANY, m_page->widget());
    sizer->Add(m_native, 1, wxEXPAND);
  } else {
    sizer->AddStretchSpacer(1);
  }
  SetSizer(sizer);
}

// Defined here because the header only declares PageView, and unique_ptr needs the complete type
// to delete it.
CBrowserView::~CBrowserView() = default;

void CBrowserView::ConnectPageEvents() {
  m_page->onCommitted = [this] { OnDocumentCommitted(); };
  m_page->onFinished = [this](const std::string& uri) {
    // Counted before the virtual call, so the handler already sees the new total.
    ++m_nCompleted;
    OnDocumentComplete(uri);
  };
  m_page->onTitle = [this](const std::string& title) {
    OnTitleChange(wxString::FromUTF8(title.c_str()));
  };
}

void CBrowserView::TakeFirstViewEvents(bool replay) {
  if (m_firstViewPage.empty() || !m_page) return;
  // Clearing the name makes a second call return at once.
  m_firstViewPage.clear();
  FirstView early = std::move(g_firstView);
  g_firstView = FirstView();
  ConnectPageEvents();
  if (!replay) return;
  // Several commits are replayed as one: two commits and a finish give one OnDocumentCommitted,
  // then the title if any, then one OnDocumentComplete.
  if (early.committed > 0) OnDocumentCommitted();
  if (early.titled) OnTitleChange(wxString::FromUTF8(early.title.c_str()));
  if (early.finished) {
    ++m_nCompleted;
    OnDocumentComplete(early.finishedUri);
  }
}

WebKitWebView* CBrowserView::web() const { return m_page ? m_page->web() : nullptr; }

void CBrowserView::LoadFromResource(const std::string& name) {
  LoadAddress(webhost::ResUri(g_programPath, name));
}

void CBrowserView::LoadAddress(const std::string& uri) {
  if (m_page) m_page->Load(uri);
}

// Goes by the address alone, so it does not tell whether loading has finished.
bool CBrowserView::HasDocument() const { return m_page && !m_page->Uri().empty(); }

std::string CBrowserView::Address() const { return m_page ? m_page->Uri() : std::string(); }

bool CBrowserView::ExecScript(const std::string& script) {
  if (!HasDocument()) return false;
  m_page->RunScript(script);
  // True means the script was handed to the page, not that it succeeded.
  return true;
}

void CBrowserView::FocusBrowser() {
  if (m_page) m_page->GrabFocus();
}

bool CBrowserView::findBarShown() const { return m_findBar->IsShown(); }

void CBrowserView::ShowFindBar() {
  if (!HasDocument()) return;
  m_findBar->Show();
  Layout();
  m_findText->SetFocus();
  // With the old text selected, typing replaces it.
  m_findText->SelectAll();
}

void CBrowserView::Find(bool backwards) {
  if (m_page) m_page->Find(m_findText->GetValue().utf8_string(), backwards);
}

void CBrowserView::StopLoading() {
  if (m_page) m_page->Stop();
  if (m_findBar->IsShown()) {
    m_findBar->Hide();
    Layout();
  }
}

void CBrowserView::GoHistory(int step) {
  if (m_page) m_page->GoHistory(step);
}

void CBrowserView::Print() {
  if (m_page) m_page->Print();
}
