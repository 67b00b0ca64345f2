// The layout file of the main window: the arrangement of the command bars and
// the docking panes kept between runs, as an XML file of our own:
//   <Settings>
//     <TaskPanel/>
//     <NormalLayout>            the windowed layout
//       <CommandBars><Perspective>toolbar panes</Perspective></CommandBars>
//       <Shortcuts/> <Options/>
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

struct LayoutNode {
  bool present = false;
  bool hasCommandBars = false;
  wxString commandBars;  // pane strings of the toolbars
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
// Writes the file atomically (a temporary file renamed over it).
bool WriteFileAtomically(const std::string& path, const std::string& text);
