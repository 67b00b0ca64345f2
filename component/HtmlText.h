// Text between the pages and the component: data that a page shows as text,
// not as markup (user texts and their captions), and text that a page hands
// over or is handed back, with every character kept.
#pragma once
#include <cstddef>
#include <string>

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

// Text from a page (a note to be saved, the page's body, a selection, a
// setting) in GBK with every character kept: a character GBK lacks, and
// the euro sign (whose one byte 0x80 the text functions would take for the
// first of two), become character references, which a page shows as the
// characters again.
void TextFromPage(const char16_t* text, size_t length, TextString& out);
inline void TextFromPage(const std::u16string& text, TextString& out) { TextFromPage(text.data(), text.size(), out); }
void NoteTextFromPage(BSTR text, TextString& out);

// The way back where no page reads the text as markup (a value handed to a
// script, the clipboard): as TextString::ToBstr, and those references
// become the characters again.
void TextToPage(TextString& text, BSTR& out);

// A note's markup with its formatting only: nothing in it runs when a page
// shows it (platform/text/formatting_markup.h).
void KeepFormattingOnly(TextString& text);
