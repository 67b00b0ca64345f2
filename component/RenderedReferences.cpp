// The bracket pass of a rendered record, with the page key as the target of
// references to the page's own chapter ("[本章5:3]").
#include "component/Forzvq.h"

void Forzvq::LinkRenderedReferences(TextString& text, const TextString& target) {
  LinkBracketReferences(text, target.GetBuffer());
}
