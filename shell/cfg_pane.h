// The settings pane (pane 205): a small toolbar over a property grid of the
// settings of "bible.ini". Edits stay in the grid until the pane loses the
// activation; then the changed items are written back and, half a second
// later, the active page view is asked to reload its configuration.
#pragma once
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <cstdint>
#include <string>
#include <vector>

class wxPropertyGrid;
class wxPGProperty;
class wxPropertyGridEvent;

// The values the pane reads from "bible.ini" when the main frame is built.
struct CfgValues {
  int pptLeft = 0, pptTop = 0, pptWidth = 0, pptHeight = 0;
  uint32_t pptBgc = 0, pptFwc = 0;  // COLORREF 0x00BBGGRR
  int pptAdd = 0, pptSub = 0, pptMin = 0, pptMax = 0, pptLnHgt = 0, pptFtSize = 0;
  int substitute = 0, lnkor = 0, extendNote = 0, readModel = 0;
  uint32_t bgColors[8] = {}, textColors[8] = {};
  int openDelay = 0, closeDelay = 0, scrollSpeed = 0, percent = 0, fixHight = 0, songWidth = 0;
  int widths[6] = {};
  std::string pptFamily, delveSong, writer, equateFile;  // UTF-8
};
// Reads every key of the pane (and sets g_bMsgMode from "MSGMODE").
CfgValues ReadCfgValues();

// The colour list form "0#RRGGBB,1#RRGGBB,...": eight colours as COLORREF.
void ParseColourList(const std::string& text, uint32_t colours[8]);
std::string FormatColourList(const uint32_t colours[8]);
// The column widths, stored last first ("='w5',='w4',...").
void ParseWidthList(const std::string& text, int widths[6]);
std::string FormatWidthList(const std::vector<std::string>& valuesFirstToLast);
// "MAXWINDOWWIDTH" from a percent: 60 gives "0.60".
std::string FormatPercent(int percent);
// The tag of a user text: "\" and the file name without its extension
// ("kjv.txt" gives "\kjv"); its title from the file's first bytes ("" when
// they hold no "=").
std::string PluginTag(const std::string& fileName);
std::string PluginTitle(const std::string& firstBytes);
// The caption of a user text in the pane (GBK): the first line of its title,
// or its file name without ".txt" when that line is blank.
std::string PluginCaption(const std::string& firstBytes, const std::string& fileName);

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
  int WriteIntItem(const wxString& caption, const char* section, const char* key, int value);
  int WriteStringItem(const wxString& caption, const char* section, const char* key,
                      const std::string& textUtf8, bool force);
  void WriteInfoWindowPercent(int percent);
  // The item's value becomes its default: it is saved.
  void MarkSaved(wxPGProperty* item);
  // Notes a key whose write failed; returns ok.
  bool Written(bool ok, const char* key);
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
  wxString m_lastReport;
};
