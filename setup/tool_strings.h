// The setup tool's own string rules, where they differ from TextString's.
//
// TextString never finds an empty text. The tool finds one at position 0 of
// any string that is not empty (whatever the start inside it), and its
// errata rely on that: a correction "12,,X" has an empty old text, so X goes
// in front of line 12. The settings keys follow the same rule.
//
// When memory runs out the tool says so and ends with status 255, as it
// always has, instead of aborting.
#pragma once
#include "common/TextString.h"

// As TextString::Find, except that an empty or missing text is found at 0
// when start lies inside the string.
int FindOrEmptyAtStart(const TextString& s, const char* text, int start = 0);

// Replaces `from` by `to` left to right from `start`, at most `count` times
// (all when negative), each search starting after the last replacement. An
// empty `from` is found as FindOrEmptyAtStart finds it: `to` goes in front,
// once when count is negative, else count times.
TextString& ReplaceOrPrepend(TextString& s, const char* from, const char* to, int start = 0,
                             int count = -1);

// Makes running out of memory print the tool's message on standard error
// and exit with status 255.
void ExitWhenOutOfMemory();
