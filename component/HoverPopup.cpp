// The pop-up's side of the hover delays: making a page object's pop-up,
// the preview the open delay ends in and the closing the close delay ends
// in.
#include "component/Forzvq.h"
#include "component/PopupView.h"

view* Forzvq::MakeHoverPopup() { return new view(0); }

void Forzvq::ShowHoverPreview() { ShowPreview(); }

void Forzvq::CloseHoverPopup(view* popup) {
  if (popup && IsWindow(popup->window)) popup->OnClose();
}
