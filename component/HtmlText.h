// Text from data that a page shows as text, not as markup: user texts and
// their captions.
#pragma once
#include "common/TextString.h"

// "&", "<" and ">" become "&amp;", "&lt;" and "&gt;". The bytes are found
// one by one, not by character: none of them is ever the second byte of a
// GBK character, and a broken character before one must not hide it (the
// browser would still read it as markup).
void EscapeHtmlText(TextString& text);

// The same for a value written into a tag without quotes: further every
// byte that would end the value or start another attribute (blanks,
// control bytes, quotes, "=", the backquote) becomes a character reference.
void EscapeHtmlAttribute(TextString& text);
