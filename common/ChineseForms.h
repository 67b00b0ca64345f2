// Settings the Chinese-character conversions of TextString read: the
// traditional-display flag and the two substitution lists (item i of
// WORD_GB2 is shown as item i of WORD_GBK). The engine fills them when it
// reads the settings; they are empty and off until then.
#pragma once
#include "common/StringList.h"

extern int USEGBK;
extern StringList WORD_GB2;
extern StringList WORD_GBK;
