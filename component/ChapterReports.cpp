// Reports of the chapter renderer.
#include "component/Forzvq.h"
#include "platform/base/window.h"

// A cross-reference label too long for its book name: the key is shown in a
// message box without an owner; the rendering goes on with the key as label.
void Forzvq::ReportVerseLabelError(const TextString& key) {
  MessageBoxA(nullptr, key.GetBuffer(), "经节出错了", MB_OK);
}
