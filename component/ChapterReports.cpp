// The page kinds whose builders come with their own parts of the component
// (hidden-manna and study pages, keyed texts, the reading calendar, the
// preview pop-up and the reference linker). Page opening calls them here;
// until each builder is in, its page stays empty and nothing is linked.
#include "component/Forzvq.h"

// Message boxes reach the reader once the window seam carries them; the
// rendering goes on with the key as the label either way.
void Forzvq::ReportVerseLabelError(const TextString& key) { (void)key; }
