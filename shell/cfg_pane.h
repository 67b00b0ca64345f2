// The settings pane (pane 205): a small toolbar over a property grid of the
// settings of "bible.ini". Edits stay in the grid until the pane loses the
// activation; then the changed items are written back and, half a second
// later, the active page view is asked to reload its configuration.
#pragma once
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cfg_values.h"

class wxPropertyGrid;
class wxPGProperty;
class wxPropertyGridEvent;
class wxVariant;

class CCfgPane : public wxPanel {
 public:
  CCfgPane(wxWindow* parent, CfgValues& values);

  wxPropertyGrid* grid() const { return m_grid; }
  wxToolBar* toolbar() const { return m_toolbar; }
  // The items of the user texts that can be shown beside the chapter.
  const std::vector<wxPGProperty*>& plugins() const { return m_plugins; }
  // Writes the changed settings; the reconfigure command follows 500 ms later.
  // A setting that cannot be written is reported in the status bar and stays
  // changed, so that the next apply writes it again.
  void ApplySettings();
  bool hasFailedWrites() const { return !m_failedKeys.empty(); }
  const std::vector<std::string>& failedWrites() const { return m_failedKeys; }
  // The menu toggles may have changed these switches.
  void RefreshSwitches();
  void SetGridTheme(int theme);
  // The pane takes the focus: the switches are refreshed, the grid gets it.
  void SetFocus() override;
  // Whether the focus (FindFocus, null when another program has it) is in
  // the pane, counting the lists and dialogs its editors open.
  bool HoldsFocus(const wxWindow* focus) const;
  // Finds an item by its caption (the plug-in items by their tag).
  wxPGProperty* Item(const wxString& caption) const;

 private:
  void BuildGrid();
  void AddPlugins(wxPGProperty* parent);
  void OnGridChanged(wxPropertyGridEvent& event);
  void OnReconfigureTimer(wxTimerEvent& event);
  bool Differs(wxPGProperty* item) const;
  // A value the apply writes, with the others in one update of the file.
  struct StagedWrite {
    const char* section;
    const char* key;
    std::string value;  // GBK
    // When set, the value is made from the file's value (under its lock).
    std::function<std::string(const std::string& onDisk)> merge;
    // Items that are saved once the value is written.
    std::vector<wxPGProperty*> saved;
    // What follows a successful write, given the value written.
    std::function<void(const std::string& written)> done;
  };
  // Stage the item's value when it differs from its default (or always,
  // when forced); 1 when staged.
  int WriteIntItem(const wxString& caption, const char* section, const char* key, int value);
  int WriteStringItem(const wxString& caption, const char* section, const char* key,
                      const std::string& textUtf8, bool force);
  void WriteInfoWindowPercent(int percent);
  void StageUserName();
  void StageColourList(bool background);
  void StageWidths();
  void StageParallelTexts();
  void Stage(StagedWrite write);
  // Writes what was staged in one update; a key not written is noted in
  // m_failedKeys and its items stay changed. False when nothing was written.
  bool WriteStaged();
  // The item's value becomes its default: it is saved.
  void MarkSaved(wxPGProperty* item);
  // The item shows the value as saved.
  void ShowSaved(wxPGProperty* item, const wxVariant& value);
  void ReportFailedWrites();
  int IntOf(const wxString& caption) const;
  uint32_t ItemColour(const wxString& name) const;

  CfgValues& m_values;
  wxToolBar* m_toolbar = nullptr;
  wxPropertyGrid* m_grid = nullptr;
  std::vector<wxPGProperty*> m_plugins;
  bool m_bPluginsOn = false;
  wxTimer m_reconfigure;
  // The keys the last apply could not write, and the status text it showed.
  std::vector<std::string> m_failedKeys;
  std::vector<StagedWrite> m_staged;
  wxString m_lastReport;
};
