// Markup from other people (the user's notes, a notes file taken in from
// someone else) made safe to show: its formatting stays, nothing in it runs.
//
// The text is read by libxml2's HTML parser and written anew from the tree
// it gives, so the browser reads exactly what was checked. Only formatting
// elements and attributes are written: no script, style, frame, object or
// form element (a script, style, frame or object element goes with its
// content, any other unknown element leaves its content behind), no event
// handler ("on..." attributes), no id or name, a link or picture address
// only without a scheme or with http, https, ftp, mailto or res, and a
// style attribute only when it holds nothing that loads or runs.
#pragma once
#include <string>

// `gbk` is GBK text with character references for what GBK lacks, as the
// notes are stored; so is the result. Every character of the text comes
// back: character references stay as they were written, line ends and
// control bytes stay as they are, characters GBK lacks become references.
// Element names come back in lower case and attribute values in double
// quotes.
std::string FormattingOnly(const std::string& gbk);
