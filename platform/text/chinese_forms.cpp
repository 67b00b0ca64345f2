#include "platform/text/chinese_forms.h"

void MapChineseForms(char*, size_t, bool) {}
