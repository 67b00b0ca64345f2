// The pop-up's side of the hover delays: making a page object's pop-up,
// the preview the open delay ends in and the closing the close delay ends
// in. Until the pop-up window and the preview builder are in, a pop-up is
// its state alone and nothing is shown or closed.
#include "component/Forzvq.h"

view* Forzvq::MakeHoverPopup() { return new view(); }

void Forzvq::ShowHoverPreview() {}

void Forzvq::CloseHoverPopup(view* popup) { (void)popup; }
