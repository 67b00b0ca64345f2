// Simplified <-> traditional Chinese characters, one GBK character for
// another: only two-byte characters whose other form is also a two-byte GBK
// character change, so the byte length never changes. One-byte characters
// and a lone lead byte at the end stay as they are.
#pragma once
#include <cstddef>

void MapChineseForms(char* gbk, size_t length, bool toTraditional);
