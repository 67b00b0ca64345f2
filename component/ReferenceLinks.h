// Small helpers of the reference linker (ReferenceLinks.cpp) that the
// reference text uses too.
#pragma once
#include "common/TextString.h"

// The decimal number at pos as atoi reads it (blanks, a sign, digits),
// without reading past the text's end; very large numbers stop growing.
int ReferenceNumber(const TextString& text, int pos);

// book x 1000 + chapter when the book has that chapter, else 0.
int ReferenceChapterCode(int book, int chapter);
