#include "page_window.h"

#include <wx/sizer.h>

#include "page_view.h"

CChildFrame::CChildFrame(wxAuiMDIParentFrame* parent, PageWindowHost* host, const wxString& title)
    : wxAuiMDIChildFrame(parent, wxID_ANY, title), m_host(host), m_docTitle(title) {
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
  if (m_host) m_host->OnDocumentTitle(this);
}
