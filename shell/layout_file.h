// The layout file of the main window: the arrangement of the command bars and
// the docking panes kept between runs, as an XML file of our own:
//   <Settings>
//     <TaskPanel/>
//     <NormalLayout>            the windowed layout
//       <CommandBars><Perspective>toolbar panes</Perspective>
//                    <Bar name=".." buttons="130,0,57603,..."/>...</CommandBars>
//                                         the bars' buttons (0: a separator)
//       <Shortcuts><Key command="57600" keys="Ctrl+N"/>...</Shortcuts>
//       <Options tooltips="1" labels="0"/>
//       <DockingPane><Perspective>other panes and dock sizes</Perspective>
//                    <Group name=".." autohide="0|1" selected="pane id"/>...</DockingPane>
//     </NormalLayout>
//     <FullScreenLayout>...</FullScreenLayout>   the same four children, when known
//   </Settings>
// A perspective holds the docking manager's pane strings ("name=...;...|").
#pragma once
#include <wx/string.h>

#include <string>
#include <vector>

struct LayoutGroupState {
  wxString name;
  bool autoHidden = false;
  int selected = 0;
  // Slid out from its edge (kept while the program runs, not in the file).
  bool flyout = false;
};

// The buttons of one toolbar, as the customize dialog left them.
struct LayoutBarButtons {
  wxString name;
  std::vector<int> buttons;  // command ids, 0 for a separator
};

// Command-bar options of the customize dialog.
struct LayoutOptions {
  bool tooltips = true;  // the toolbars show tool tips
  bool labels = false;   // the toolbar buttons show their captions
};

struct LayoutNode {
  bool present = false;
  bool hasCommandBars = false;
  wxString commandBars;  // pane strings of the toolbars
  std::vector<LayoutBarButtons> bars;  // absent in a layout without the controls
  // Keyboard shortcuts: command id and key ("Ctrl+N"); empty when never set.
  std::vector<std::pair<int, wxString>> shortcuts;
  bool hasShortcuts = false;
  LayoutOptions options;
  wxString dockingPane;  // pane strings of the other panes and the dock sizes
  std::vector<LayoutGroupState> groups;
};

struct LayoutFile {
  LayoutNode normal;
  LayoutNode fullScreen;
};

// Splits a docking manager perspective ("layout2|part|part|...") into its
// parts; empty when it is not one.
std::vector<wxString> PerspectiveParts(const wxString& perspective);
// Joins parts back into a perspective.
wxString JoinPerspective(const wxString& commandBars, const wxString& dockingPane);
// True when every part of a saved pane list has the form the manager writes.
bool PaneListLooksValid(const wxString& parts);

std::string SerializeLayoutFile(const LayoutFile& file);
// False (and `file` untouched) when the text is no layout file of ours.
bool ParseLayoutFile(const std::string& text, LayoutFile* file);

// The layout file's path: the program's path with its file name's extension
// replaced by ".xml" (or ".xml" appended when it has none).
std::string LayoutFilePath(const std::string& programPath);
// Reads the file; false when it is missing, a folder or unreadable.
bool ReadLayoutFile(const std::string& path, std::string* text);
// Writes the file atomically (a temporary file renamed over it) under its
// lock; false when it could not be written or the lock was held too long.
bool WriteFileAtomically(const std::string& path, const std::string& text);
