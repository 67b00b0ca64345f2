// The engine's settings of bible.ini, as Forzvq::ReadConfig (Settings.cpp)
// reads them on every configuration read: 0, empty or an empty list until
// the first read. The comments name each value's key; the key is in
// [config] unless said otherwise.
//
// Strings are GBK TextStrings (capacity 256, growth step 256), lists are
// StringLists.
#pragma once
#include "common/StringList.h"
#include "common/TextString.h"
#include "platform/base/wintypes.h"

struct EngineSettings {
  int substitute = 0;      // SUBSTITUTE
  int classic = 0;         // CLASSIC
  int outlineLinks = 0;    // LNKOR
  int messageMode = 0;     // MSGMODE
  int noSpirit = 0;        // NOSPIRT
  int openDelay = 0;       // OPENDELAYTIME, ms
  int closeDelay = 0;      // CLOSEDELAYTIME, ms
  int readModel = 0;       // READMODEL
  int extendNote = 0;      // EXTENDNOTE; the preview level keys change it too
  int maxSearch = 0;       // MAXSEARCH
  int fixHeight = 0;       // FIXHIGHT
  int songWidth = 0;       // SONGWIDTH
  int scrollSpeed = 0;     // SCROLLSPEED
  int noPad = 0;           // ISNOPAD

  TextString searchWords;     // SEARCH; also written by the search
  TextString exclusionWords;  // EXCLUSIVE; likewise
  TextString writer;          // WRITER
  TextString bookNames;       // CNAME, five bytes per book
  TextString sysTextPath;     // TXTSYSPTH, lower-cased
  TextString sysKeys;         // SYSKEY
  TextString equateFiles;     // EQUATEFILE
  BSTR language = nullptr;    // LANGUAGE; the engine frees it
  StringList bgColors;        // CSSBGCOLOR, items "#RRGGBB"
  StringList textColors;      // CSSCOLOR
  StringList columnWidths;    // TABLETDWIDTH
};

// The slide style of the pop-up, section [PPTMODE].
struct SlideSettings {
  int backColor = 0;       // PPTBGC, a colour 0x00BBGGRR
  int textColor = 0;       // PPTFWC, a colour 0x00BBGGRR
  int addStep = 0;         // PPTADD
  int wheelStep = 0;       // PPTSUB, font size change per wheel step
  int minFontSize = 0;     // PPTMIN
  int maxFontSize = 0;     // PPTMAX
  int lineHeight = 0;      // PPTLNHGT, percent
  int fontSize = 0;        // PPTFTSIZE, the size a slide starts with
  int left = 0;            // PPTLEFT
  int top = 0;             // PPTTOP
  int width = 0;           // PPTWIDTH
  int height = 0;          // PPTHEIGHT
  int mode = 0;            // MODE: the pop-up's slide style is on while non-zero
  TextString font;         // PPTFAMILY
};
