#include "test_hook.h"

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>


#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/menu.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <wx/msgdlg.h>
#include <wx/combo.h>
#include <wx/propgrid/propgrid.h>

#include "browser_view.h"
#include "cfg_pane.h"
#include "command_ids.h"
#include "customize_dialog.h"
#include "main_frame.h"
#include "page_tables.h"
#include "page_view.h"
#include "platform/text/files.h"
#include "platform/web/webhost.h"
#include "input_echo.h"
#include "script_steps.h"
#include "shell_state.h"
#include "tree_panes.h"

namespace testhook {
namespace {

std::string Utf8(const wxString& s) { return s.utf8_string(); }

// The message boxes shown so far ("CAPTION:TEXT"), read from their windows.
std::vector<std::string> g_messages;
// The scripts each web view has run so far (kept while the driver runs).
bool g_recordScripts = false;
std::map<WebKitWebView*, std::vector<std::string>> g_scripts;

void ForgetScripts(gpointer, GObject* gone) { g_scripts.erase(reinterpret_cast<WebKitWebView*>(gone)); }

void RecordScript(WebKitWebView* web, std::string script) {
  if (!g_recordScripts) return;
  auto found = g_scripts.find(web);
  if (found == g_scripts.end()) {
    found = g_scripts.emplace(web, std::vector<std::string>()).first;
    g_object_weak_ref(G_OBJECT(web), ForgetScripts, nullptr);
  }
  found->second.push_back(std::move(script));
}

const std::vector<std::string>& ScriptsOf(CBrowserView* view) {
  static const std::vector<std::string> none;
  auto found = g_scripts.find(view->web());
  return found == g_scripts.end() ? none : found->second;
}

std::string OneLine(const wxString& text) {
  std::string s = Utf8(text);
  for (char& c : s)
    if (c == '\n' || c == '|') c = ' ';
  return s;
}

wxTreeItemId FindRecord(wxTreeCtrl* tree, const wxTreeItemId& parent, int record) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
       item = tree->GetNextChild(parent, cookie)) {
    if (RecordOfItem(tree, item) == record) return item;
    wxTreeItemId found = FindRecord(tree, item, record);
    if (found.IsOk()) return found;
  }
  return wxTreeItemId();
}

// Each item's depth, images, expansion and text, keyed by its record; and
// where the items in view show on the screen (under `rectPrefix`).
void DumpTree(std::ostream& out, const std::string& prefix, const std::string& rectPrefix,
              wxTreeCtrl* tree, const wxTreeItemId& parent, int depth) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
       item = tree->GetNextChild(parent, cookie)) {
    wxRect box;
    if (!rectPrefix.empty() && tree->IsShownOnScreen() && tree->GetBoundingRect(item, box, true) &&
        box.y >= 0 && box.GetBottom() < tree->GetClientSize().y) {
      box.SetPosition(tree->ClientToScreen(box.GetPosition()));
      out << rectPrefix << RecordOfItem(tree, item) << "=" << box.x << "," << box.y << ","
          << box.width << "," << box.height << "\n";
    }
    std::string key = prefix + std::to_string(RecordOfItem(tree, item)) + ".";
    out << key << "depth=" << depth << "\n";
    out << key << "image=" << tree->GetItemImage(item, wxTreeItemIcon_Normal) << "\n";
    out << key << "selectedimage=" << tree->GetItemImage(item, wxTreeItemIcon_Selected) << "\n";
    out << key << "expanded=" << (tree->IsExpanded(item) ? 1 : 0) << "\n";
    out << key << "text=" << Utf8(tree->GetItemText(item)) << "\n";
    DumpTree(out, prefix, rectPrefix, tree, item, depth + 1);
  }
}

// The menus on the screen, as the toolkit tells each one opening and
// closing, with the window a pop-up menu was shown over.
class MenuWatch : public wxEventFilter {
 public:
  struct Open {
    wxWeakRef<wxMenu> menu;
    wxWeakRef<wxWindow> over;
  };

  int FilterEvent(wxEvent& event) override {
    wxEventType type = event.GetEventType();
    if (type != wxEVT_MENU_OPEN && type != wxEVT_MENU_CLOSE) return Event_Skip;
    wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
    if (!menu) return Event_Skip;
    Forget(menu);
    if (type == wxEVT_MENU_OPEN) m_open.push_back(Open{menu, menu->GetInvokingWindow()});
    return Event_Skip;
  }

  // The open menus (those gone since are left out).
  std::vector<Open> Menus() {
    Forget(nullptr);
    return m_open;
  }

 private:
  void Forget(const wxMenu* menu) {
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [menu](const Open& o) { return !o.menu || o.menu.get() == menu; }),
                 m_open.end());
  }
  std::vector<Open> m_open;
};

MenuWatch* g_menus = nullptr;

// The pane whose menu is open (its toolkit menu is named "pane-menu-ID"),
// and that menu; 0 and null when none is.
int OpenPaneMenu(const wxMenu** found) {
  *found = nullptr;
  if (!g_menus) return 0;
  const std::string prefix = "pane-menu-";
  for (const MenuWatch::Open& open : g_menus->Menus()) {
    const char* name = open.menu->m_menu ? gtk_widget_get_name(open.menu->m_menu) : nullptr;
    if (!name || std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    *found = open.menu.get();
    return atoi(name + prefix.size());
  }
  return 0;
}

// The own menu of a page window, while it is open over the page windows'
// tabs or one of the windows; else null.
const wxMenu* OpenPageWindowMenu(CMainFrame* frame) {
  if (!g_menus) return nullptr;
  for (const MenuWatch::Open& open : g_menus->Menus())
    if (open.over && (open.over.get() == frame->GetClientWindow() ||
                      dynamic_cast<CChildFrame*>(open.over.get())))
      return open.menu.get();
  return nullptr;
}

// The windows of type T below `parent`, in the order they were made.
template <class T>
void CollectChildren(wxWindow* parent, std::vector<T*>& out) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child)) out.push_back(found);
    CollectChildren(child, out);
  }
}

template <class T>
std::vector<T*> ChildrenOf(wxWindow* parent) {
  std::vector<T*> found;
  if (parent) CollectChildren(parent, found);
  return found;
}

// The id of the web process that runs a view's page (0 when it does not
// answer). Asking waits on a nested main loop.
long long WebProcessOf(CBrowserView* view) {
  webhost::WebProcessInfo info;
  if (view->web() && webhost::QueryWebProcess(view->web(), &info)) return info.pid;
  return 0;
}

std::string RectText(const wxRect& r) {
  std::ostringstream out;
  out << r.x << "," << r.y << "," << r.width << "," << r.height;
  return out.str();
}

std::string XidOf(wxWindow* window) {
  GdkWindow* gdk = window ? gtk_widget_get_window(window->GetHandle()) : nullptr;
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return "0";
  char text[32];
  snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(GDK_WINDOW_XID(gdk)));
  return text;
}

// Where a widget shows on the screen ("" when it is not shown).
std::string WidgetRect(GtkWidget* widget) {
  if (!widget || !gtk_widget_get_mapped(widget)) return "";
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  gint x = 0, y = 0, ox = 0, oy = 0;
  if (!top || !gtk_widget_get_window(top) || !gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y))
    return "";
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  return RectText(wxRect(ox + x, oy + y, gtk_widget_get_allocated_width(widget),
                         gtk_widget_get_allocated_height(widget)));
}

// The menu bar's titles and the items of its menus that are open, where
// they show: "menutitle.TITLE" and "menuitem.ID" (of submenus too), and
// what an item says ("menuitem.ID.label", without its mnemonic).
void DumpMenuItems(std::ostream& out, wxMenu* menu) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    std::string rect = WidgetRect(item->GetMenuItem());
    if (!rect.empty())
      out << "menuitem." << CommandOfWxId(item->GetId()) << "=" << rect << "\n"
          << "menuitem." << CommandOfWxId(item->GetId()) << ".label=" << Utf8(item->GetItemLabelText()) << "\n";
    if (item->GetSubMenu()) DumpMenuItems(out, item->GetSubMenu());
  }
}

void DumpMenuBar(std::ostream& out, wxMenuBar* bar) {

  for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
    wxMenu* menu = bar->GetMenu(i);
    std::string rect = WidgetRect(menu->m_owner);
    if (!rect.empty()) out << "menutitle." << Utf8(bar->GetMenuLabel(i)) << "=" << rect << "\n";
    DumpMenuItems(out, menu);
  }
}

// Whether the menu item of the command shows in an open menu of the bar.
bool MenuItemShown(wxMenuBar* bar, int id) {
  wxMenuItem* item = bar ? bar->FindItem(WxId(id)) : nullptr;
  return item && item->GetMenuItem() && gtk_widget_get_mapped(item->GetMenuItem());
}

// Where the toolkit draws a widget within its parent, on the screen ("" when
// it does not: hidden, or placed outside the parent).
std::string DrawnRect(GtkWidget* widget) {
  GtkWidget* parent = widget ? gtk_widget_get_parent(widget) : nullptr;
  if (!parent || !gtk_widget_is_drawable(widget)) return std::string();
  gint x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(widget, parent, 0, 0, &x, &y)) return std::string();
  wxRect drawn = wxRect(x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget))
                     .Intersect(wxRect(0, 0, gtk_widget_get_allocated_width(parent),
                                       gtk_widget_get_allocated_height(parent)));
  if (drawn.IsEmpty()) return std::string();
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  gint tx = 0, ty = 0, ox = 0, oy = 0;
  if (!gtk_widget_translate_coordinates(parent, top, drawn.x, drawn.y, &tx, &ty)) return std::string();
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  return RectText(wxRect(ox + tx, oy + ty, drawn.width, drawn.height));
}

// Where things lie on the screen and their state, one named key a value:
// the pane groups (captions, pins, tabs, edge buttons, floating frames),
// the toolbars (their chevron and the buttons cut off), the open pane menu.
void DumpGeometry(std::ostream& out, CMainFrame* frame) {
  out << "frame.xid=" << XidOf(frame) << "\n";
  out << "frame.rect=" << RectText(frame->GetScreenRect()) << "\n";
  out << "frame.client=" << RectText(wxRect(frame->ClientToScreen(wxPoint(0, 0)),
                                            frame->GetClientSize()))
      << "\n";
  PaneGroups& groups = frame->paneGroups();
  for (const PaneGroup& group : groups.groups()) {
    wxAuiPaneInfo& info = groups.Info(group);
    std::string key = "group." + Utf8(group.name) + ".";
    out << key << "shown=" << info.IsShown() << "\n";
    out << key << "floating=" << info.IsFloating() << "\n";
    out << key << "dockable=" << info.IsDockable() << "\n";
    out << key << "autohidden=" << group.autoHidden << "\n";
    out << key << "flyout=" << group.flyout << "\n";
    out << key << "direction=" << info.dock_direction << "\n";
    out << key << "edge=" << frame->manager().GetPane(group.edge).IsShown() << "\n";
    wxRect caption = groups.CaptionRect(group);
    if (info.IsShown() && !caption.IsEmpty()) {
      out << key << "caption=" << RectText(caption) << "\n";
      out << key << "pin=" << RectText(groups.PinRect(group)) << "\n";
    }
    if (info.IsFloating() && info.frame) {
      out << key << "frame=" << XidOf(info.frame) << "\n";
      out << key << "framerect=" << RectText(info.frame->GetScreenRect()) << "\n";
    }
    for (wxWindow* child : group.notebook->GetChildren()) {
      auto* tabs = dynamic_cast<wxAuiTabCtrl*>(child);
      if (!tabs || !tabs->IsShownOnScreen()) continue;
      for (size_t i = 0; i < tabs->GetPageCount(); ++i) {
        const wxAuiNotebookPage& page = tabs->GetPage(i);
        if (!page.window || page.rect.IsEmpty()) continue;
        wxRect r = page.rect;
        r.SetPosition(tabs->ClientToScreen(r.GetPosition()));
        out << "pane" << page.window->GetId() << ".tab=" << RectText(r) << "\n";
      }
    }
    if (group.edge->IsShownOnScreen())
      for (int id : group.panes) {
        wxRect r = group.edge->GetToolRect(WxId(kEdgeToolBase + id));
        r.SetPosition(group.edge->ClientToScreen(r.GetPosition()));
        out << "pane" << id << ".edgetool=" << RectText(r) << "\n";
      }
  }
  for (wxAuiToolBar* tb : frame->toolbars()) {
    std::string key = "bar." + Utf8(tb->GetName()) + ".";
    wxAuiPaneInfo& info = frame->manager().GetPane(tb);
    out << key << "shown=" << info.IsShown() << "\n";
    out << key << "row=" << info.dock_row << "\n";
    if (!tb->IsShownOnScreen()) continue;
    out << key << "rect=" << RectText(tb->GetScreenRect()) << "\n";
    if (tb->GetOverflowVisible()) {
      int size = tb->GetArtProvider()->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE);
      wxRect r(tb->GetClientSize().x - size, 0, size, tb->GetClientSize().y);
      r.SetPosition(tb->ClientToScreen(r.GetPosition()));
      out << key << "overflow=" << RectText(r) << "\n";
    }
    out << key << "cut=";
    for (size_t i = 0; i < tb->GetToolCount(); ++i) {
      wxAuiToolBarItem* item = tb->FindToolByIndex(i);
      if (item->GetKind() != wxITEM_SEPARATOR && !tb->GetToolFitsByIndex(static_cast<int>(i)))
        out << CommandOfWxId(item->GetId()) << ",";
    }
    out << "\n";
    for (size_t i = 0; i < tb->GetToolCount(); ++i) {
      wxAuiToolBarItem* item = tb->FindToolByIndex(i);
      if (item->GetKind() == wxITEM_SEPARATOR) continue;
      if (wxWindow* control = item->GetWindow()) {
        // A box on the bar: where the toolkit draws it (nothing when hidden),
        // which is not always where the bar placed it.
        out << "control" << CommandOfWxId(control->GetId()) << ".rect=" << DrawnRect(control->GetHandle()) << "\n";
        continue;
      }
      wxRect r = tb->GetToolRect(item->GetId());
      r.SetPosition(tb->ClientToScreen(r.GetPosition()));
      out << "tool" << CommandOfWxId(item->GetId()) << ".rect=" << RectText(r) << "\n";
    }
  }
  // A dialog asking for a line of text, when it is open: where its text is.
  for (wxWindow* top : wxTopLevelWindows) {
    if (!dynamic_cast<wxTextEntryDialog*>(top) || !top->IsShown()) continue;
    std::vector<wxTextCtrl*> texts = ChildrenOf<wxTextCtrl>(top);
    if (!texts.empty()) out << "textdialog.text=" << RectText(texts[0]->GetScreenRect()) << "\n";
  }
  // The customize dialog, when it is open: its controls found as a person
  // finds them, by their page and label.
  for (wxWindow* top : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<CCustomizeDialog*>(top);
    if (!dialog || !dialog->IsShown()) continue;
    std::vector<wxNotebook*> books = ChildrenOf<wxNotebook>(dialog);
    if (books.empty() || books[0]->GetPageCount() < 4) continue;
    wxNotebook* sheet = books[0];
    out << "customize.open=1\n";
    // The first page: a check box for each toolbar, in the toolbars' order.
    std::vector<wxCheckBox*> bars = ChildrenOf<wxCheckBox>(sheet->GetPage(0));
    for (size_t i = 0; i < bars.size(); ++i) {
      wxCheckBox* box = bars[i];
      out << "customize.bar" << i << "=" << Utf8(box->GetLabel()) << "," << box->GetValue() << "\n";
      out << "customize.bar" << i << ".rect=" << RectText(box->GetScreenRect()) << "\n";
    }
    if (wxWindow* labels = wxWindow::FindWindowByLabel(wxString::FromUTF8("按钮显示文字标签"), dialog))
      out << "customize.labels=" << RectText(labels->GetScreenRect()) << "\n";
    if (wxWindow* ok = dialog->FindWindow(wxID_OK))
      out << "customize.ok=" << RectText(ok->GetScreenRect()) << "\n";
    out << "customize.page=" << sheet->GetSelection() << "\n";
    // The tabs of the sheet, where the notebook draws them.
    GtkWidget* book = sheet->GetHandle();
    if (GTK_IS_NOTEBOOK(book)) {
      for (gint i = 0; i < gtk_notebook_get_n_pages(GTK_NOTEBOOK(book)); ++i) {
        GtkWidget* page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(book), i);
        GtkWidget* label = gtk_notebook_get_tab_label(GTK_NOTEBOOK(book), page);
        GtkWidget* top = label ? gtk_widget_get_toplevel(label) : nullptr;
        gint x = 0, y = 0, ox = 0, oy = 0;
        if (!top || !gtk_widget_translate_coordinates(label, top, 0, 0, &x, &y)) continue;
        gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
        out << "customize.tab" << i << "="
            << RectText(wxRect(ox + x, oy + y, gtk_widget_get_allocated_width(label),
                               gtk_widget_get_allocated_height(label)))
            << "\n";
      }
    }
    // The keyboard page: the list of commands, the field of the new key
    // (the one that may be typed in) and 指定.
    std::vector<wxListBox*> keyLists = ChildrenOf<wxListBox>(sheet->GetPage(2));
    if (!keyLists.empty() && keyLists[0]->IsShownOnScreen()) {
      out << "customize.keycommands=" << RectText(keyLists[0]->GetScreenRect()) << "\n";
      for (wxTextCtrl* field : ChildrenOf<wxTextCtrl>(sheet->GetPage(2)))
        if (field->IsEditable()) out << "customize.newkey=" << RectText(field->GetScreenRect()) << "\n";
      if (wxWindow* assign = wxWindow::FindWindowByLabel(wxString::FromUTF8("指定"), sheet->GetPage(2)))
        out << "customize.assign=" << RectText(assign->GetScreenRect()) << "\n";
    }
    // The commands page: the list of commands (the last list, beside the
    // toolbar's buttons) and "<< 添加".
    std::vector<wxListBox*> commandLists = ChildrenOf<wxListBox>(sheet->GetPage(1));
    if (!commandLists.empty() && commandLists.back()->IsShownOnScreen()) {
      out << "customize.commands=" << RectText(commandLists.back()->GetScreenRect()) << "\n";
      if (wxWindow* add = wxWindow::FindWindowByLabel(wxString::FromUTF8("<< 添加"), sheet->GetPage(1)))
        out << "customize.add=" << RectText(add->GetScreenRect()) << "\n";
    }
  }
  const wxMenu* menu = nullptr;
  if (int pane = OpenPaneMenu(&menu)) {
    out << "panemenu.pane=" << pane << "\n";
    for (const wxMenuItem* item : menu->GetMenuItems())
      out << "panemenu." << CommandOfWxId(item->GetId()) << "=" << (item->IsCheckable() && item->IsChecked())
          << "," << item->IsEnabled() << "\n";
  } else {
    out << "panemenu.pane=0\n";
  }
}

std::string ScreenRect(wxWindow* window, const wxRect& r) {
  if (r.IsEmpty()) return "";
  wxPoint at = window->ClientToScreen(r.GetPosition());
  std::ostringstream out;
  out << at.x << "," << at.y << "," << r.width << "," << r.height;
  return out.str();
}

// A page window's views and split parts (screen rectangles "x,y,w,h"), its
// tab and its document's file.
void DumpPageWindow(std::ostream& out, const std::string& key, CChildFrame* page) {
  CPageSplitter* split = page->splitter();
  out << key << "rows=" << split->rows() << "\n" << key << "cols=" << split->cols() << "\n";
  out << key << "rowbox=" << ScreenRect(split, split->rowBox()) << "\n";
  out << key << "colbox=" << ScreenRect(split, split->colBox()) << "\n";
  out << key << "rowbar=" << ScreenRect(split, split->rowBar()) << "\n";
  out << key << "colbar=" << ScreenRect(split, split->colBar()) << "\n";
  out << key << "splitter=" << ScreenRect(split, wxRect(split->GetClientSize())) << "\n";
  for (int r = 0; r < split->rows(); ++r)
    for (int c = 0; c < split->cols(); ++c) {
      CPendrikView* view = split->view(r, c);
      std::string v = key + "view" + std::to_string(r) + std::to_string(c) + ".";
      out << v << "rect=" << ScreenRect(view, wxRect(view->GetClientSize())) << "\n";
      out << v << "address=" << view->Address() << "\n";
      out << v << "active=" << (view == page->view() ? 1 : 0) << "\n";
    }
  out << key << "document=" << page->documentPath() << "\n";
  if (auto* tabs = dynamic_cast<wxAuiNotebook*>(page->GetParent())) {
    // The page's tab in the tab strip of the page windows.
    for (wxWindow* child : tabs->GetChildren()) {
      auto* strip = dynamic_cast<wxAuiTabCtrl*>(child);
      if (!strip || !strip->IsShownOnScreen()) continue;
      for (size_t t = 0; t < strip->GetPageCount(); ++t)
        if (strip->GetPage(t).window == page)
          out << key << "tabrect=" << ScreenRect(strip, strip->GetPage(t).rect) << "\n";
    }
  }
}

// The last shown top-level window of the GTK type, or null.
GtkWidget* ShownToplevel(GType type) {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l; l = l->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, type) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_WIDGET(l->data);
  g_list_free(windows);
  return found;
}

// The file dialog on screen (a GTK file chooser window), or null.
GtkFileChooser* ShownFileDialog() {
  GtkWidget* found = ShownToplevel(GTK_TYPE_FILE_CHOOSER);
  return found ? GTK_FILE_CHOOSER(found) : nullptr;
}

// The message box on screen (a GTK message dialog), or null.
GtkWidget* ShownMessageBox() { return ShownToplevel(GTK_TYPE_MESSAGE_DIALOG); }

// The text the clipboard holds (UTF-8; empty when none).
std::string ClipboardText() {
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::string value = text ? text : "";
  g_free(text);
  return value;
}

// A message box's caption and text as the window shows them
// ("CAPTION:TEXT", on one line).
std::string MessageBoxText(GtkWidget* box) {
  const char* title = gtk_window_get_title(GTK_WINDOW(box));
  g_autofree char* text = nullptr;
  g_autofree char* secondary = nullptr;
  g_object_get(box, "text", &text, "secondary-text", &secondary, nullptr);
  std::string shown = text ? text : "";
  if (secondary && *secondary) shown += (shown.empty() ? "" : "\n") + std::string(secondary);
  return OneLine(wxString::FromUTF8(title ? title : "")) + ":" + OneLine(wxString::FromUTF8(shown));
}

// Every message box that shows on the screen, recorded from its window as
// it is mapped.
gboolean RecordShownMessageBox(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  auto* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (GTK_IS_MESSAGE_DIALOG(widget)) g_messages.push_back(MessageBoxText(GTK_WIDGET(widget)));
  return TRUE;
}

// The message box on screen: its caption and text, and where its buttons
// are.
void DumpMessageBox(std::ostream& out) {
  GtkWidget* box = ShownMessageBox();
  out << "messagebox.shown=" << (box ? 1 : 0) << "\n";
  if (!box) return;
  out << "messagebox.text=" << MessageBoxText(box) << "\n";
  const std::pair<const char*, int> buttons[] = {{"ok", GTK_RESPONSE_OK},
                                                 {"cancel", GTK_RESPONSE_CANCEL},
                                                 {"yes", GTK_RESPONSE_YES},
                                                 {"no", GTK_RESPONSE_NO}};
  for (const auto& [name, response] : buttons) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
    std::string rect = WidgetRect(button);
    if (!rect.empty()) out << "messagebox." << name << "=" << rect << "\n";
  }
}

// What the file dialog shows: its kind, title, folder and the name in its
// name field.
void DumpFileDialog(std::ostream& out) {
  GtkFileChooser* chooser = ShownFileDialog();
  out << "filedialog.shown=" << (chooser ? 1 : 0) << "\n";
  if (!chooser) return;
  GtkFileChooserAction action = gtk_file_chooser_get_action(chooser);
  out << "filedialog.action=" << (action == GTK_FILE_CHOOSER_ACTION_SAVE ? "save" : "open") << "\n";
  const char* title = gtk_window_get_title(GTK_WINDOW(chooser));
  out << "filedialog.title=" << (title ? title : "") << "\n";
  g_autofree char* folder = gtk_file_chooser_get_current_folder(chooser);
  out << "filedialog.folder=" << (folder ? folder : "") << "\n";
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    g_autofree char* name = gtk_file_chooser_get_current_name(chooser);
    out << "filedialog.name=" << (name ? name : "") << "\n";
  }
  // The field that takes typed text, when it has the focus, and its text.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(chooser));
  out << "filedialog.entry=" << (focus && GTK_IS_ENTRY(focus) ? 1 : 0) << "\n";
  if (focus && GTK_IS_ENTRY(focus)) out << "filedialog.typed=" << gtk_entry_get_text(GTK_ENTRY(focus)) << "\n";
}

std::string DumpText(CMainFrame* frame) {
  std::ostringstream out;
  DumpGeometry(out, frame);
  out << "title=" << Utf8(frame->GetTitle()) << "\n";
  wxMenuBar* bar = frame->GetMenuBar();
  for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
    out << "menu=" << Utf8(bar->GetMenuLabel(i)) << ":";
    for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
      out << (item->IsSeparator() ? 0 : CommandOfWxId(item->GetId())) << ",";
    out << "\n";
  }
  for (wxAuiToolBar* tb : frame->toolbars()) {
    out << "toolbar=" << Utf8(tb->GetName()) << ":";
    for (size_t i = 0; i < tb->GetToolCount(); ++i) {
      wxAuiToolBarItem* item = tb->FindToolByIndex(i);
      int kind = item->GetKind();
      if (kind == wxITEM_SEPARATOR) out << "|,";
      else if (item->GetWindow()) out << "c" << CommandOfWxId(item->GetWindow()->GetId()) << ",";
      else out << CommandOfWxId(item->GetId()) << ",";
    }
    out << "\n";
  }
  DumpMenuBar(out, bar);
  out << "split=" << frame->bottomPane() << ":"
      << Utf8(frame->toolbar(wxString::FromUTF8("标准栏"))->FindTool(ID_OTHER_PANES)->GetLabel()) << "\n";
  if (frame->searchWords()->IsShownOnScreen())
    out << "searchwords.rect=" << RectText(frame->searchWords()->GetScreenRect()) << "\n";
  out << "searchwords=";
  for (unsigned i = 0; i < frame->searchWords()->GetCount(); ++i)
    out << Utf8(frame->searchWords()->GetString(i)) << "|";
  out << "\n";
  for (int id : {ID_PANE_BIBLE, ID_PANE_STUDY, ID_PANE_POEMS, ID_PANE_REFER, ID_PANE_SETTINGS,
                 ID_PANE_RESULTS, ID_PANE_NOTES}) {
    const PaneGroup* group = frame->GroupOfPane(id);
    const wxAuiPaneInfo& groupInfo = frame->manager().GetPane(group->notebook);
    std::string key = "pane" + std::to_string(id) + ".";
    out << key << "edge=" << (frame->IsEdgeBarShown(id) ? 1 : 0) << "\n";
    out << key << "shown=" << frame->IsPaneShown(id) << "\n";
    out << key << "created=" << frame->IsPaneCreated(id) << "\n";
    out << key << "autohidden=" << frame->IsAutoHidden(id) << "\n";
    // Its group: named, and whether it shows, floats and may dock.
    out << key << "group=" << Utf8(group->name) << "\n";
    out << key << "groupshown=" << groupInfo.IsShown() << "\n";
    out << key << "floating=" << groupInfo.IsFloating() << "\n";
    out << key << "dockable=" << groupInfo.IsDockable() << "\n";
    if (frame->manager().GetPane(group->notebook).IsShown()) {
      // The pane named by the caption just above the group's notebook.
      wxPoint above = group->notebook->GetPosition() + wxPoint(20, -6);
      out << "pane" << id << ".caption=" << frame->PaneAtCaption(above) << "\n";
    }
    if (wxWindow* content = frame->PaneContent(id))
      out << "pane" << id << ".size=" << content->GetSize().x << "x" << content->GetSize().y
          << "\n";
    if (auto* view = dynamic_cast<CBrowserView*>(frame->PaneContent(id))) {
      out << "pane" << id << ".address=" << view->Address() << "\n";
      out << "pane" << id << ".scripts=";
      for (const std::string& script : ScriptsOf(view)) out << script << " ;; ";
      out << "\n";
    }
    if (auto* pane = dynamic_cast<CTreePane*>(frame->PaneContent(id))) {
      COfficeTreeCtrl* tree = pane->tree();
      wxTreeItemId sel = tree->GetSelection();
      if (sel.IsOk() && (sel == tree->GetRootItem() || !tree->IsSelected(sel)))
        sel = wxTreeItemId();
      out << "tree" << id << ".selected=" << (sel.IsOk() ? RecordOfItem(tree, sel) : -1) << ","
          << (sel.IsOk() ? Utf8(tree->GetItemText(sel)) : std::string()) << "\n";
      out << "tree" << id << ".saveditem="
          << (tree->m_hSelItem.IsOk() ? Utf8(tree->GetItemText(tree->m_hSelItem)) : "") << "\n";
      DumpTree(out, "tree" + std::to_string(id) + ".item.", "tree" + std::to_string(id) + ".rect.",
               tree, tree->GetRootItem(), 0);
    }
  }
  std::vector<CChildFrame*> pages = frame->PageWindows();
  out << "pages=" << pages.size() << "\n";
  CChildFrame* active = frame->ActivePage();
  for (size_t i = 0; i < pages.size(); ++i) {
    CPendrikView* view = pages[i]->view();
    out << "page" << i << ".title=" << Utf8(pages[i]->documentTitle()) << "\n";
    out << "page" << i << ".tab=" << Utf8(pages[i]->GetTitle()) << "\n";
    out << "page" << i << ".address=" << view->Address() << "\n";
    out << "page" << i << ".loads=" << view->completedLoads() << "\n";
    out << "page" << i << ".navigations=" << view->navigations() << "\n";
    out << "page" << i << ".findbar=" << (view->findBarShown() ? 1 : 0) << "\n";
    out << "page" << i << ".scripts=";
    for (const std::string& script : ScriptsOf(view)) out << script << " ;; ";
    out << "\n";
    wxSize size = view->GetSize();
    out << "page" << i << ".size=" << size.x << "x" << size.y << "\n";
    if (pages[i] == active) out << "active=" << i << "\n";
    DumpPageWindow(out, "page" + std::to_string(i) + ".", pages[i]);
  }
  out << "pagemenu=";
  if (const wxMenu* menu = OpenPageWindowMenu(frame))
    for (const wxMenuItem* item : menu->GetMenuItems())
      out << (item->IsSeparator() ? std::string("|") : Utf8(item->GetItemLabelText())) << ",";
  out << "\n";
  out << "curtable=" << (g_pCurTable ? TableId(g_pCurTable) : 0) << "\n";
  // The table active when "DEFAULTPAGE" was written, each table's record.
  out << "tablesel.active=" << g_nTableSel[0] << "\n";
  for (int table = 1; table <= 4; ++table)
    out << "tablesel." << table << "=" << g_nTableSel[table] << "\n";
  out << "hob=" << g_nHob << "\n";
  const std::pair<const char*, int> switches[] = {
      {"usegbk", g_bUseGbk},           {"classic", g_bClassic},     {"default", g_bDefaultPage},
      {"bookdefault", g_bBookDefault}, {"slidemode", g_bSlideMode}, {"msgmode", g_bMsgMode}};
  for (const auto& [name, value] : switches) out << "switch." << name << "=" << value << "\n";
  wxRect r = frame->GetRect();
  out << "rect=" << r.GetLeft() << "," << r.GetTop() << "," << r.GetRight() + 1 << ","
      << r.GetBottom() + 1 << "\n";
  wxRect n = frame->NormalRect();
  out << "normalrect=" << n.GetLeft() << "," << n.GetTop() << "," << n.GetRight() + 1 << ","
      << n.GetBottom() + 1 << "\n";
  out << "minsize=" << frame->GetMinSize().x << "x" << frame->GetMinSize().y << "\n";
  out << "statusfields=" << (frame->GetStatusBar() ? frame->GetStatusBar()->GetFieldsCount() : 0)
      << "\n";
  DumpFileDialog(out);
  DumpMessageBox(out);
  out << "status.text="
      << (frame->GetStatusBar() ? Utf8(frame->GetStatusBar()->GetStatusText(0)) : "") << "\n";
  out << "fullscreen=" << (frame->fullScreen() ? 1 : 0) << "\n";
  out << "webviews=" << (PageViewsAvailable() ? 1 : 0) << "\n";
  out << "messages=";
  for (const std::string& m : g_messages) out << m << "|";
  out << "\n";
  out << "layoutfile=" << frame->layoutFile() << "\n";
  out << "fulllayout=" << (frame->hasFullScreenLayout() ? 1 : 0) << "\n";
  out << "theme.bars=" << frame->theme(ID_THEME_BARS) << "\n";
  out << "theme.panes=" << frame->theme(ID_THEME_PANES) << "\n";
  out << "theme.taskpanel=" << frame->theme(ID_THEME_TASKPANEL) << "\n";
  out << "theme.grid=" << frame->theme(ID_THEME_GRID) << "\n";
  if (CCfgPane* cfg = frame->cfgPane()) {
    wxPropertyGrid* grid = cfg->grid();
    std::vector<wxPGProperty*> items;
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
      if (!(*it)->GetParent() || (*it)->GetParent()->IsCategory() || (*it)->GetParent()->IsRoot())
        items.push_back(*it);  // not the parts of the font
    items.insert(items.end(), cfg->plugins().begin(), cfg->plugins().end());
    out << "settings.active=" << (frame->settingsActive() ? 1 : 0) << "\n";
    out << "cfg.popup=" << (cfg->HoldsFocus(nullptr) ? 1 : 0) << "\n";
    // The open editor, and the drop-down button of a list's editor.
    if (wxWindow* editor = grid->GetEditorControl()) {
      out << "cfg.editor.rect=" << ScreenRect(editor, wxRect(editor->GetClientSize())) << "\n";
      if (auto* combo = dynamic_cast<wxComboCtrl*>(editor)) {
        wxSize button = combo->GetButtonSize();
        wxSize size = combo->GetClientSize();
        out << "cfg.editor.button="
            << ScreenRect(combo, wxRect(size.x - button.x, 0, button.x, size.y)) << "\n";
      }
    }
    if (grid->IsShownOnScreen()) {
      out << "cfg.grid.rect=" << ScreenRect(grid, wxRect(grid->GetClientSize())) << "\n";
      // Where the value of each list and number item shows (when in view).
      for (wxPGProperty* p : items) {
        if (p->IsCategory() || !p->IsVisible()) continue;
        wxRect r = grid->GetPropertyRect(p, p);
        r.SetPosition(grid->CalcScrolledPosition(r.GetPosition()));
        int split = grid->GetSplitterPosition();
        r = wxRect(split, r.y, grid->GetClientSize().x - split, r.height);
        if (r.GetBottom() < 0 || r.y >= grid->GetClientSize().y) continue;
        out << "cfg." << Utf8(p->GetBaseName()) << ".valuerect=" << ScreenRect(grid, r) << "\n";
      }
    }
    out << "cfg.failed=";
    for (const std::string& key : cfg->failedWrites()) out << key << ",";
    out << "\n";
    // How many waits for a file's lock ran out of time in the reader.
    out << "locks.expired=" << files::Lock::ExpiredWaits() << "\n";
    // The items whose value is not saved yet (drawn in bold).
    out << "cfg.unsaved=";
    for (wxPGProperty* p : items)
      if (!p->IsCategory() && p->GetValue() != p->GetDefaultValue())
        out << Utf8(p->GetBaseName()) << ",";
    out << "\n";
    // Each item's value, label and kind ("category", "hidden" or empty).
    for (wxPGProperty* p : items) {
      std::string key = "cfg." + Utf8(p->GetBaseName()) + ".";
      out << key << "value=" << OneLine(p->GetValueAsString()) << "\n";
      out << key << "label=" << OneLine(p->GetLabel()) << "\n";
      out << key << "kind=" << (p->IsCategory() ? "category" : "")
          << (p->HasFlag(wxPG_PROP_HIDDEN) ? "hidden" : "") << "\n";
    }
  }
  return out.str();
}

void Dump(CMainFrame* frame, const std::string& file) {
  // Whole or not at all: the test may be waiting for the file.
  std::string temp = file + ".part";
  std::ofstream(temp) << DumpText(frame);
  std::rename(temp.c_str(), file.c_str());
}

// Whether the dump's value of a key meets the condition: "KEY=VALUE" (is),
// "KEY!=VALUE" (is not; no line counts as empty), "KEY~TEXT" (holds) or
// "KEY" (is not empty).
bool DumpMeets(const std::string& dump, const std::string& condition) {
  size_t op = condition.find_first_of("!=~");
  std::string key = condition.substr(0, op);
  std::string value;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, key.size() + 1, key + "=") == 0) value = line.substr(key.size() + 1);
  if (op == std::string::npos) return !value.empty();
  if (condition[op] == '~') return value.find(condition.substr(op + 1)) != std::string::npos;
  if (condition[op] == '!') return value != condition.substr(op + 2);
  return value == condition.substr(op + 1);
}

// A program the driver runs and waits for, step by step.
class ShotProcess : public wxProcess {
 public:
  void OnTerminate(int, int) override { done = true; }  // kept: the driver deletes it
  bool done = false;
};

class TestDriver : public wxTimer {
 public:
  TestDriver(CMainFrame* frame, std::vector<std::string> lines)
      : m_frame(frame), m_lines(std::move(lines)) {
    const char* t = getenv("PENDRIK_TEST_TIMEOUT");
    m_timeout = t && *t ? atoi(t) : 60;
    m_stepStart = std::chrono::steady_clock::now();
  }

  void Notify() override {
    if (m_busy) return;
    m_busy = true;
    while (m_next < m_lines.size()) {
      if (!RunStep(m_lines[m_next])) {
        auto waited = std::chrono::steady_clock::now() - m_stepStart;
        if (waited > std::chrono::seconds(m_timeout))
          Fail(3, "timed out at \"" + m_lines[m_next] + "\"");
        break;
      }
      ++m_next;
      m_stepStart = std::chrono::steady_clock::now();
    }
    m_busy = false;
  }

 private:
  // The tree of "TABLE RECORD" shown and the record's item in it; false
  // while the tree's pane is not there yet, `tree` null for an unknown table.
  bool ShowRecordTree(const std::string& arg, wxTreeCtrl*& tree, wxTreeItemId& item) {
    const PageTableInfo* info = TableInfoById(atoi(arg.c_str()));
    if (!info) return true;
    m_frame->ShowPane(info->paneId, false);
    auto* pane = dynamic_cast<CTreePane*>(m_frame->PaneContent(info->paneId));
    if (!pane) return false;
    tree = pane->tree();
    item = FindRecord(tree, tree->GetRootItem(), atoi(arg.substr(arg.find(' ') + 1).c_str()));
    return true;
  }

  // A screenshot of the X window to the file by ImageMagick's import, taken
  // while the reader goes on: the step waits until it has ended (bounded as
  // every wait), and the main loop is never held by it.
  bool Shot(const std::string& window, const std::string& file) {
    if (!m_shot) {
      m_shot = new ShotProcess;
      std::string command = "import -window " + window + " " + file;
      if (wxExecute(wxString::FromUTF8(command.c_str()), wxEXEC_ASYNC, m_shot) == 0)
        m_shot->done = true;  // not started: no picture
    }
    if (!m_shot->done) return false;
    delete m_shot;
    m_shot = nullptr;
    return true;
  }

  // Runs one step; false while it waits.
  bool RunStep(const std::string& line) {
    std::string verb = line.substr(0, line.find(' '));
    std::string arg = line.size() > verb.size() ? line.substr(verb.size() + 1) : std::string();
    CChildFrame* active = m_frame->ActivePage();
    if (verb == "tree") {
      // A scene: the record chosen in its tree (a test of what a page does
      // once open; a test of choosing clicks the item after "reveal").
      wxTreeCtrl* tree = nullptr;
      wxTreeItemId item;
      if (!ShowRecordTree(arg, tree, item)) return false;
      if (!tree) return true;
      if (item.IsOk()) {
        if (tree->GetSelection() == item) tree->Unselect();
        tree->SelectItem(item);
      }
      return true;
    }
    if (verb == "reveal") {
      // The record's tree shown, its item in view (its folders open), not
      // chosen: the test clicks it.
      wxTreeCtrl* tree = nullptr;
      wxTreeItemId item;
      if (!ShowRecordTree(arg, tree, item)) return false;
      if (!tree) return true;
      if (!item.IsOk()) return true;
      tree->EnsureVisible(item);
      // Until the tree is laid out with the item in view, where it stays
      // from one tick to the next.
      wxRect box;
      if (!tree->IsShownOnScreen() || !tree->GetBoundingRect(item, box, true) || box.y < 0 ||
          box.GetBottom() >= tree->GetClientSize().y)
        return false;
      bool still = box == m_revealed;
      m_revealed = still ? wxRect() : box;
      return still;
    }
    if (verb == "wait-menuitem") {
      // "ID open" or "ID closed": until the command's item shows in an open
      // menu of the bar, or no longer does.
      // A number after it: at most that many ticks of the driver.
      bool open = arg.find("closed") == std::string::npos;
      if (MenuItemShown(m_frame->GetMenuBar(), atoi(arg.c_str())) == open) {
        m_ticks = 0;
        return true;
      }
      size_t last = arg.rfind(' ');
      int most = last != std::string::npos ? atoi(arg.c_str() + last + 1) : 0;
      if (most <= 0 || ++m_ticks < most) return false;
      m_ticks = 0;
      return true;
    }
    if (verb == "wait-title") {
      if (!active || active->view()->pageTitle().empty()) return false;
      return Utf8(active->view()->pageTitle()).find(arg) != std::string::npos;
    }
    if (verb == "wait-loads") return active && active->view()->completedLoads() >= atoi(arg.c_str());
    if (verb == "wait-pane") return m_frame->PaneContent(atoi(arg.c_str())) != nullptr;
    if (verb == "processes") {
      // The web process of the active page view and of the two pane views
      // (asking waits on a nested main loop, so only in a calm state).
      std::ostringstream out;
      if (active) out << "page.process=" << WebProcessOf(active->view()) << "\n";
      for (int id : {ID_PANE_RESULTS, ID_PANE_NOTES})
        if (auto* view = dynamic_cast<CBrowserView*>(m_frame->PaneContent(id)))
          out << "pane" << id << ".process=" << WebProcessOf(view) << "\n";
      std::ofstream(arg) << out.str();
      return true;
    }
    if (verb == "settle") {
      // A few ticks of the driver, so that the views paint before a screenshot.
      if (++m_ticks < atoi(arg.c_str())) return false;
      m_ticks = 0;
      return true;
    }
    if (verb == "wait-still") {
      // Until what a dump shows is the same at two ticks running: the
      // windows laid out and the last input taken in.
      std::string now = DumpText(m_frame);
      bool still = now == m_lastDump;
      m_lastDump = still ? std::string() : now;
      return still;
    }
    if (verb == "wait-dump") return DumpMeets(DumpText(m_frame), arg);
    if (verb == "dump") {
      Dump(m_frame, arg);
      return true;
    }
    if (verb == "shot") {
      // The main window alone (other programs may share the display).
      if (!m_shot) m_frame->Raise();
      return Shot(XidOf(m_frame) == "0" ? "root" : XidOf(m_frame), arg);
    }
    if (verb == "js") {
      if (active) active->view()->ExecScript(arg);
      return true;
    }
    if (verb == "wait-address") {
      return active && active->view()->Address().find(arg) != std::string::npos;
    }
    if (verb == "close") {
      m_frame->Close();
      return true;
    }
    if (verb == "wait-message") {
      // "open": until a message box shows; "closed": until the box seen
      // open is gone (another may follow it at once).
      GtkWidget* shown = ShownMessageBox();
      if (arg == "open") {
        if (!shown) return false;
        if (m_messageBox) g_object_unref(m_messageBox);
        m_messageBox = GTK_WIDGET(g_object_ref(shown));
        return true;
      }
      if (!m_messageBox) return !shown;
      if (gtk_widget_get_visible(m_messageBox)) return false;
      g_object_unref(m_messageBox);
      m_messageBox = nullptr;
      return true;
    }
    if (verb == "wait-pane-script") {
      auto* view = dynamic_cast<CBrowserView*>(m_frame->PaneContent(atoi(arg.c_str())));
      std::string text = arg.substr(arg.find(' ') + 1);
      if (!view) return false;
      for (const std::string& script : ScriptsOf(view))
        if (script.find(text) != std::string::npos) return true;
      return false;
    }
    if (verb == "wait-settings") {
      bool on = arg == "on";
      if (m_frame->settingsActive() == on) return true;
      // Other programs on the display may hold the keyboard focus: take it
      // back for the window, as a click would.
      if (on && m_frame->cfgPane()) {
        m_frame->Raise();
        m_frame->cfgPane()->SetFocus();
      }
      return false;
    }
    if (verb == "wait-script") {
      if (!active) return false;
      for (const std::string& script : ScriptsOf(active->view()))
        if (script.find(arg) != std::string::npos) return true;
      return false;
    }
    if (verb == "wait-count") {
      // Until the active view has run the script TEXT at least N times.
      if (!active) return false;
      int wanted = atoi(arg.c_str());
      std::string text = arg.substr(arg.find(' ') + 1);
      int count = 0;
      for (const std::string& script : ScriptsOf(active->view()))
        if (script.find(text) != std::string::npos) ++count;
      return count >= wanted;
    }
    if (verb == "wait-customize") {
      bool open = false;
      for (wxWindow* top : wxTopLevelWindows)
        if (dynamic_cast<CCustomizeDialog*>(top) && top->IsShown()) open = true;
      return open == (arg == "open");
    }
    if (verb == "wait-textdialog") {
      // A dialog asking for a line of text, shown and holding the keys (or
      // gone).
      bool open = false;
      for (wxWindow* top : wxTopLevelWindows)
        if (dynamic_cast<wxTextEntryDialog*>(top) && top->IsShown())
          open = arg != "open" || static_cast<wxTopLevelWindow*>(top)->IsActive();
      return open == (arg == "open");
    }
    if (verb == "wait-any-menu") {
      // Any menu (a pop-up menu of a toolbar, say) opened or closed.
      return (g_menus && !g_menus->Menus().empty()) == (arg == "open");
    }
    if (verb == "wait-menu") {
      // The pane menu opened (or closed) by the test's input.
      const wxMenu* menu = nullptr;
      return (OpenPaneMenu(&menu) != 0) == (arg == "open");
    }
    if (verb == "shot-screen") {
      // The whole screen: menus and floating frames are windows of their own.
      return Shot("root", arg);
    }
    if (verb == "set-clipboard") {
      // A scene: what the clipboard holds before the test's input.
      gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), arg.c_str(), -1);
      return true;
    }
    if (verb == "wait-clipboard-not") return ClipboardText() != arg;
    if (verb == "clipboard") {
      // The clipboard's text, as it is, into the file (whole or not at all).
      std::string temp = arg + ".part";
      std::ofstream(temp, std::ios::binary) << ClipboardText();
      std::rename(temp.c_str(), arg.c_str());
      return true;
    }
    if (verb == "wait-file") {
      // The test has sent its input and waits for the next step.
      struct stat st;
      return stat(arg.c_str(), &st) == 0;
    }
    if (verb == "watch") {
      // The state dumped to the file at every tick until the test has sent
      // its input ("go-" before the file's name): the test reads it as often
      // as its input needs.
      size_t slash = arg.rfind('/');
      std::string go = arg.substr(0, slash + 1) + "go-" + arg.substr(slash + 1);
      struct stat st;
      if (stat(go.c_str(), &st) == 0) return true;
      Dump(m_frame, arg);
      return false;
    }
    if (verb == "wait-filedialog") {
      // "open", "closed", or "shown": open and on the screen.
      GtkFileChooser* dialog = ShownFileDialog();
      if (arg == "shown") {
        GdkWindow* window = dialog ? gtk_widget_get_window(GTK_WIDGET(dialog)) : nullptr;
        return window && gtk_widget_get_mapped(GTK_WIDGET(dialog)) && gdk_window_is_viewable(window);
      }
      return (dialog != nullptr) == (arg == "open");
    }
    if (verb == "focus-page") {
      if (active) active->view()->FocusBrowser();
      return true;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') return true;
    Fail(5, "unknown step \"" + line + "\"");
  }

  CMainFrame* m_frame;
  std::vector<std::string> m_lines;
  size_t m_next = 0;
  int m_timeout = 60;
  int m_ticks = 0;
  wxRect m_revealed;
  std::string m_lastDump;
  GtkWidget* m_messageBox = nullptr;  // the box "wait-message open" saw
  ShotProcess* m_shot = nullptr;       // the screenshot being taken
  bool m_busy = false;
  std::chrono::steady_clock::time_point m_stepStart;
};

const char* TestScript() {
  const char* script = getenv("PENDRIK_TEST_SCRIPT");
  return script && *script ? script : nullptr;
}

}  // namespace

void InstallHandlers() {
  if (!TestScript()) return;
  // The whole script is read first: a step the driver does not know (a
  // misspelled wait) fails the test before anything runs.
  std::ifstream in(TestScript());
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::string problem = StepProblem(line);
    if (!problem.empty()) Fail(5, problem + " (line " + std::to_string(number) + ")");
  }
  g_type_class_ref(GTK_TYPE_MESSAGE_DIALOG);  // the widget's signals exist from here
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, RecordShownMessageBox,
                             nullptr, nullptr);
  g_recordScripts = true;
  g_menus = new MenuWatch;
  wxEvtHandler::AddFilter(g_menus);
  // A failed check of the toolkit is reported, never shown in a dialog
  // that would wait for a person, and fails the run: the reader ends with
  // exit status 4 however its script ends.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                        const wxString& cond, const wxString& msg) {
    fprintf(stderr, "assert %s:%d %s: %s %s\n", file.utf8_string().c_str(), line,
            func.utf8_string().c_str(), cond.utf8_string().c_str(), msg.utf8_string().c_str());
    fflush(stderr);
    static bool failed = false;
    if (!failed) std::atexit([] { _exit(4); });
    failed = true;
  });
}

void StartDriver(CMainFrame* frame) {
  const char* script = TestScript();
  if (!script) return;
  std::ifstream in(script);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto* driver = new TestDriver(frame, std::move(lines));
  driver->Start(100);
  StartInputEcho(frame);
  frame->Bind(wxEVT_DESTROY, [driver](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == e.GetWindow() && e.GetWindow() == CMainFrame::Get()) {
      driver->Stop();
      if (g_menus) wxEvtHandler::RemoveFilter(g_menus);
      delete g_menus;
      g_menus = nullptr;
    }
    e.Skip();
  });
}

}  // namespace testhook

// The test build is linked with --wrap=webkit_web_view_evaluate_javascript
// (see the library's link options): every script a view runs passes here on
// its way to WebKit. A script run for its answer (with a callback) is a
// question the reader asks the page, not one of its scripts.
extern "C" {
void __real_webkit_web_view_evaluate_javascript(WebKitWebView* web, const char* script,
                                                gssize length, const char* world,
                                                const char* source, GCancellable* cancellable,
                                                GAsyncReadyCallback callback, gpointer data);

void __wrap_webkit_web_view_evaluate_javascript(WebKitWebView* web, const char* script,
                                                gssize length, const char* world,
                                                const char* source, GCancellable* cancellable,
                                                GAsyncReadyCallback callback, gpointer data) {
  if (!callback && script)
    testhook::RecordScript(web, length < 0 ? std::string(script)
                                           : std::string(script, static_cast<size_t>(length)));
  __real_webkit_web_view_evaluate_javascript(web, script, length, world, source, cancellable,
                                             callback, data);
}
}
