// The window of one page: a tab of the main frame holding its page view.
#pragma once
#include <wx/aui/aui.h>

class CChildFrame;
class CPendrikView;

// What a page window asks of the frame that holds it.
class PageWindowHost {
 public:
  virtual ~PageWindowHost() = default;
  // A new page window showing the current record.
  virtual CChildFrame* OpenPageWindow() = 0;
  // The page window's document title changed.
  virtual void OnDocumentTitle(CChildFrame* child) = 0;
};

// Its title is the title of its document ("页" and a number until a page is
// shown): the title the component sends, else the page's own title, else
// the page's file name.
class CChildFrame : public wxAuiMDIChildFrame {
 public:
  CChildFrame(wxAuiMDIParentFrame* parent, PageWindowHost* host, const wxString& title);
  CPendrikView* view() const { return m_view; }
  PageWindowHost* host() const { return m_host; }
  void SetDocumentTitle(const wxString& title);
  const wxString& documentTitle() const { return m_docTitle; }

 private:
  void OnCommand(wxCommandEvent& event);
  PageWindowHost* m_host;
  CPendrikView* m_view;
  wxString m_docTitle;
};
