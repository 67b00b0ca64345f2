/*
 * Turns a LayoutFile into XML text and back, and splits, joins and checks the "|"-separated pane
 * lists stored in it. Writing goes from SerializeLayoutFile through WriteNode for each layout;
 * reading goes from ParseLayoutFile through ReadNode, which checks each pane list before accepting
 * it. Both readers fill a local object and copy it out only at the end, so a failed parse leaves
 * the caller's data as it was. The file functions handle only text and paths, and the caller joins
 * the two halves.
 */
#include "layout_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/text/files.h"

namespace {

// The part separator "|" of a perspective, not escaped by a backslash.
std::vector<wxString> SplitParts(const wxString& text) {
  // Escaped pairs keep their backslash, so the parts can be joined again unchanged: "a\|b|c" gives
  // "a\|b" and "c". Empty parts are dropped, so a closing "|" adds none. A lone backslash at the
  // very end is kept as a plain character.
  std::vector<wxString> parts;
  wxString part;
  for (size_t i = 0; i < text.length(); ++i) {
    wxUniChar c = text[i];
    if (c == '\\' && i + 1 < text.length()) {
      part += c;
      part += text[++i];
    } else if (c == '|') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

wxXmlNode* AddChild(wxXmlNode* parent, const wxString& name) {
  auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
  // The parent owns the node from here on; the returned pointer is only for adding to it.
  parent->AddChild(node);
  return node;
}

void AddPerspective(wxXmlNode* parent, const wxString& parts) {
  wxXmlNode* node = AddChild(parent, "Perspective");
  node->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), parts));
}

wxXmlNode* FindChild(const wxXmlNode* parent, const wxString& name) {
  // Returns the first element of that name, skipping text and comments. A null parent gives null.
  for (wxXmlNode* c = parent ? parent->GetChildren() : nullptr; c; c = c->GetNext())
    if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == name) return c;
  return nullptr;
}

// Separators stay in the list as 0: {5, 0, 7} becomes "5,0,7". An empty list becomes empty text,
// which SplitIds reads back as an empty list.
wxString JoinIds(const std::vector<int>& ids) {
  wxString text;
  for (size_t i = 0; i < ids.size(); ++i) text << (i ? "," : "") << ids[i];
  return text;
}

// A list of command ids; false when it holds anything else.
bool SplitIds(const wxString& text, std::vector<int>* ids) {
  ids->clear();
  if (text.empty()) return true;
  // The '\0' turns off wxSplit's escape character. An empty item, as in "5,,7", is no number and
  // fails the whole list.
  for (const wxString& item : wxSplit(text, ',', '\0')) {
    long id;
    if (!item.ToLong(&id) || id < 0 || id > 65535) return false;
    ids->push_back(static_cast<int>(id));
  }
  return true;
}

void WriteNode(wxXmlNode* parent, const wxString& name, const LayoutNode& layout) {
  wxXmlNode* node = AddChild(parent, name);
  wxXmlNode* bars = AddChild(node, "CommandBars");
  AddPerspective(bars, layout.commandBars);
  for (const LayoutBarButtons& bar : layout.bars) {
    wxXmlNode* item = AddChild(bars, "Bar");
    item->AddAttribute("name", bar.name);
    item->AddAttribute("buttons", JoinIds(bar.buttons));
  }
  wxXmlNode* keys = AddChild(node, "Shortcuts");
  // The mark keeps a shortcut list that was emptied on purpose apart from one that was never set;
  // both have no Key elements.
  if (layout.hasShortcuts) keys->AddAttribute("set", "1");
  for (const auto& key : layout.shortcuts) {
    wxXmlNode* item = AddChild(keys, "Key");
    item->AddAttribute("command", wxString::Format("%d", key.first));
    item->AddAttribute("keys", key.second);
  }
  wxXmlNode* options = AddChild(node, "Options");
  options->AddAttribute("tooltips", layout.options.tooltips ? "1" : "0");
  options->AddAttribute("labels", layout.options.labels ? "1" : "0");
  wxXmlNode* panes = AddChild(node, "DockingPane");
  AddPerspective(panes, layout.dockingPane);
  for (const LayoutGroupState& g : layout.groups) {
    wxXmlNode* group = AddChild(panes, "Group");
    group->AddAttribute("name", g.name);
    group->AddAttribute("autohide", g.autoHidden ? "1" : "0");
    group->AddAttribute("selected", wxString::Format("%d", g.selected));
  }
}

bool ReadNode(const wxXmlNode* node, LayoutNode* layout) {
  // Sections that are missing keep the defaults of LayoutNode, while a section with a bad value
  // fails the whole node.
  LayoutNode out;
  out.present = true;
  const wxXmlNode* bars = FindChild(node, "CommandBars");
  const wxXmlNode* panes = FindChild(node, "DockingPane");
  if (bars) {
    out.hasCommandBars = true;
    // CommandBars without a Perspective counts as present with an empty pane list, which passes
    // the check below.
    out.commandBars = FindChild(bars, "Perspective")
                          ? FindChild(bars, "Perspective")->GetNodeContent()
                          : wxString();
    if (!PaneListLooksValid(out.commandBars)) return false;
    for (const wxXmlNode* c = bars->GetChildren(); c; c = c->GetNext()) {
      if (c->GetType() != wxXML_ELEMENT_NODE || c->GetName() != "Bar") continue;
      LayoutBarButtons bar;
      bar.name = c->GetAttribute("name");
      if (!SplitIds(c->GetAttribute("buttons"), &bar.buttons)) return false;
      out.bars.push_back(bar);
    }
  }
  if (const wxXmlNode* keys = FindChild(node, "Shortcuts")) {
    for (const wxXmlNode* c = keys->GetChildren(); c; c = c->GetNext()) {
      if (c->GetType() != wxXML_ELEMENT_NODE || c->GetName() != "Key") continue;
      long command;
      if (!c->GetAttribute("command").ToLong(&command)) return false;
      out.shortcuts.emplace_back(static_cast<int>(command), c->GetAttribute("keys"));
      out.hasShortcuts = true;
    }
    // An empty list the user left stays empty.
    if (keys->GetAttribute("set") == "1") out.hasShortcuts = true;
  }
  if (const wxXmlNode* options = FindChild(node, "Options")) {
    // The defaults differ: tool tips are on unless the value is "0", labels are off unless it is
    // "1".
    out.options.tooltips = options->GetAttribute("tooltips", "1") != "0";
    out.options.labels = options->GetAttribute("labels", "0") == "1";
  }
  if (panes) {
    if (const wxXmlNode* p = FindChild(panes, "Perspective")) out.dockingPane = p->GetNodeContent();
    if (!PaneListLooksValid(out.dockingPane)) return false;
    for (const wxXmlNode* c = panes->GetChildren(); c; c = c->GetNext()) {
      if (c->GetType() != wxXML_ELEMENT_NODE || c->GetName() != "Group") continue;
      LayoutGroupState g;
      g.name = c->GetAttribute("name");
      g.autoHidden = c->GetAttribute("autohide") == "1";
      long selected = 0;
      // A selected value that is missing or not a number is no error; the group keeps its default.
      if (c->GetAttribute("selected").ToLong(&selected)) g.selected = static_cast<int>(selected);
      out.groups.push_back(g);
    }
  }
  *layout = out;
  return true;
}

}  // namespace

// Takes a full perspective apart: "layout2|name=a|name=b|" gives "name=a" and "name=b". Text with
// another first part, or none, gives an empty list.
std::vector<wxString> PerspectiveParts(const wxString& perspective) {
  std::vector<wxString> parts = SplitParts(perspective);
  if (parts.empty() || parts[0] != "layout2") return {};
  parts.erase(parts.begin());
  return parts;
}

// Puts the header back and joins both lists, command bars first: "name=a|" and "name=b" give
// "layout2|name=a|name=b|". Splitting first makes it irrelevant whether a list ends in "|".
wxString JoinPerspective(const wxString& commandBars, const wxString& dockingPane) {
  wxString text = "layout2|";
  for (const wxString* list : {&commandBars, &dockingPane})
    for (const wxString& part : SplitParts(*list)) text += part + "|";
  return text;
}

// An empty list is valid. Each part must be a dock size or begin with "name=", so the "layout2"
// header has to be gone already.
bool PaneListLooksValid(const wxString& parts) {
  for (const wxString& part : SplitParts(parts)) {
    if (part.StartsWith("dock_size(")) {
      // dock_size(direction,layer,row)=size
      wxString size = part.AfterFirst('=');
      long n;
      // "dock_size(4,0,0)=200" passes with 200; a negative size or one above 100000 fails.
      if (!size.ToLong(&n) || n < 0 || n > 100000) return false;
      continue;
    }
    if (!part.StartsWith("name=")) return false;
    // Every field but the name and caption is a number.
    wxString rest = part;
    while (!rest.empty()) {
      wxString field = rest.BeforeFirst(';');
      rest = rest.AfterFirst(';');
      wxString key = field.BeforeFirst('=');
      wxString value = field.AfterFirst('=');
      // The empty key is what a doubled ";" leaves. A field without "=" has an empty value and so
      // fails the number test below.
      if (key == "name" || key == "caption" || key.empty()) continue;
      long n;
      if (!value.ToLong(&n)) return false;
    }
  }
  return true;
}

std::string SerializeLayoutFile(const LayoutFile& file) {
  wxXmlDocument doc;
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Settings");
  doc.SetRoot(root);
  AddChild(root, "TaskPanel");
  WriteNode(root, "NormalLayout", file.normal);
  // The full-screen element is left out when there is no such layout, and the parser then leaves
  // it not present.
  if (file.fullScreen.present) WriteNode(root, "FullScreenLayout", file.fullScreen);
  wxStringOutputStream out;
  doc.Save(out, 2);
  return out.GetString().utf8_string();
}

bool ParseLayoutFile(const std::string& text, LayoutFile* file) {
  // Silences wx's log messages while this function runs, so a malformed file is reported only by
  // the result.
  wxLogNull quiet;
  wxMemoryInputStream in(text.data(), text.size());
  wxXmlDocument doc;
  if (text.empty() || !doc.Load(in, "UTF-8")) return false;
  wxXmlNode* root = doc.GetRoot();
  if (!root || root->GetName() != "Settings") return false;
  const wxXmlNode* normal = FindChild(root, "NormalLayout");
  if (!normal) return false;
  LayoutFile out;
  // The normal layout must have command bars or the file is refused; the full-screen layout is
  // accepted without them.
  if (!ReadNode(normal, &out.normal) || !out.normal.hasCommandBars) return false;
  if (const wxXmlNode* full = FindChild(root, "FullScreenLayout")) {
    // A stored full-screen layout that cannot be read counts as absent.
    if (!ReadNode(full, &out.fullScreen)) out.fullScreen = LayoutNode();
  }
  *file = out;
  return true;
}

// Only a dot inside the file name, and not at its start, begins an extension: "/a/reader.bin"
// gives "/a/reader.xml", "/a.d/reader" gives "/a.d/reader.xml" and "/a/.reader" gives
// "/a/.reader.xml".
std::string LayoutFilePath(const std::string& programPath) {
  size_t slash = programPath.rfind('/');
  size_t dot = programPath.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
    return programPath.substr(0, dot) + ".xml";
  return programPath + ".xml";
}

bool ReadLayoutFile(const std::string& path, std::string* text) {
  struct stat st;
  // Only regular files are read: a directory might open but give no text, and opening a pipe could
  // block.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
  // Another reader closing at the same time writes before or after us.
  files::Lock lock(path);
  // Without the lock nothing is written and the result is false. The lock is held until the
  // return, so it covers the whole replacement.
  return lock.Held() && files::ReplaceWhole(path, text);
}
