// Text from data that a page shows as text, not as markup: user texts and
// their captions.
#pragma once
#include "common/TextString.h"
#include "platform/base/bstr.h"

// "&", "<" and ">" become "&amp;", "&lt;" and "&gt;". The bytes are found
// one by one, not by character: none of them is ever the second byte of a
// GBK character, and a broken character before one must not hide it (the
// browser would still read it as markup).
void EscapeHtmlText(TextString& text);

// The other way, for text taken from a page to be shown as plain text (a
// caption): "&lt;", "&gt;", "&quot;", "&#39;" and "&amp;" become the
// characters they stand for, in one pass.
void UnescapeHtmlText(TextString& text);

// The same for a value written into a tag without quotes: further every
// byte that would end the value or start another attribute (blanks,
// control bytes, quotes, "=", the backquote) becomes a character reference.
void EscapeHtmlAttribute(TextString& text);

// A note as the page sends it to be saved, in GBK with every character
// kept: a character GBK lacks, and the euro sign (whose one byte 0x80 the
// text functions would take for the first of two), become character
// references, which the notes view shows as the characters again.
void NoteTextFromPage(BSTR text, TextString& out);

// A note's markup with its formatting only: nothing in it runs when a page
// shows it (platform/text/formatting_markup.h).
void KeepFormattingOnly(TextString& text);
