// Forzvq: the component's engine. One object per process holds every piece
// of the component's state; each page's scripting object works on it.
//
// Strings are GBK TextStrings (capacity 256, growth step 256 unless said),
// lists are StringLists. Fields marked "setting" are filled by ReadConfig on
// every configuration read and are 0, empty or an empty list until then.
#pragma once
#include <cstdint>
#include <string>

#include "common/StringList.h"
#include "common/TextString.h"
#include "component/Ces.h"
#include "component/PageState.h"
#include "component/PopupView.h"
#include "component/TrackLnk.h"
#include "component/otime.h"
#include "platform/base/wintypes.h"

class IndexEntry;

class Forzvq {
 public:
  // Takes the cfg folder under the process's working directory.
  Forzvq();
  // Takes the cfg folder under the given folder (a native path).
  explicit Forzvq(const char* workingDirectory);
  virtual ~Forzvq();
  Forzvq(const Forzvq&) = delete;
  Forzvq& operator=(const Forzvq&) = delete;

  // The one engine of the process, built on first use from the working
  // directory and destroyed when the process (or the library) goes.
  static Forzvq& Instance();
  // Replaces the process's engine by a fresh one built over the given
  // folder (the working directory when null). For tests and hosts that
  // must choose the installation folder; references to the old engine
  // become invalid.
  static Forzvq& ResetInstance(const char* workingDirectory = nullptr);

  // --- State words -------------------------------------------------------
  // Set by MouseOut when the element's title holds "BoSk"; cleared by MouseOver.
  int bosk = 0;
  // The Changed word: 1 after linking or a search, bit 1 after a body
  // write, 4 declines the next click.
  int changedFlags = 0;
  // Re-entry guard of page opening.
  int opening = 0;
  // Set while a page is being opened or a click handled.
  int busy = 0;
  int substitute = 0;      // setting SUBSTITUTE
  int classic = 0;         // setting CLASSIC
  int outlineLinks = 0;    // setting LNKOR
  // Every opened page is recorded in the page-state list while non-zero.
  int recordPageState = 1;
  int messageMode = 0;     // setting MSGMODE
  int noSpirit = 0;        // setting NOSPIRT
  // 1 while the record being loaded comes from a user text ("usr\").
  int isUserText = 0;
  // Slide settings of [PPTMODE], in this order.
  int pptBgc = 0;          // PPTBGC, a colour 0x00BBGGRR
  int pptFwc = 0;          // PPTFWC, a colour 0x00BBGGRR
  int pptAdd = 0;          // PPTADD
  int pptSub = 0;          // PPTSUB
  int pptMin = 0;          // PPTMIN
  int pptMax = 0;          // PPTMAX
  int pptLnHgt = 0;        // PPTLNHGT
  int pptFtSize = 0;       // PPTFTSIZE
  int pptLeft = 0;         // PPTLEFT
  int pptTop = 0;          // PPTTOP
  int pptWidth = 0;        // PPTWIDTH
  int pptHeight = 0;       // PPTHEIGHT
  int slideMode = 0;       // MODE
  // Index of the current day in the reading cycle.
  int dayIndex = 0;
  int openDelay = 0;       // setting OPENDELAYTIME, ms
  int closeDelay = 0;      // setting CLOSEDELAYTIME, ms
  // Kind of content the pop-up shows: 0 verses, 1 dated table, 2 places
  // and notes, 3 persons, 4 keyed texts and day readings.
  int previewKind = 0;
  // Text line height in pixels used to place the pop-up.
  int lineHeight = 0;
  // TUPER: scale of map pictures.
  double pictureScale = 0.0;
  // Cursor position at the last pop-up layout.
  int cursorX = 0;
  int cursorY = 0;
  // Book of the last reference resolved.
  int currentBook = 0;
  int readModel = 0;       // setting READMODEL
  // 1 a reading every day, 0 six readings a week.
  int coworkerMode = 0;
  int extendNote = 0;      // setting EXTENDNOTE
  int maxSearch = 0;       // setting MAXSEARCH
  // Pop-up width in pixels: screen width times MAXWINDOWWIDTH.
  int maxPopupWidth = 0;
  int fixHeight = 0;       // setting FIXHIGHT
  int songWidth = 0;       // setting SONGWIDTH
  int scrollSpeed = 0;     // setting SCROLLSPEED
  int noPad = 0;           // setting ISNOPAD
  // Auto-scroll timer, 0 when off.
  int scrollTimer = 0;
  // Pop-up open-delay timer: > 0 pending, -1 fired, 0 none.
  int openTimer = 0;
  // The characters of iniPath, for the private-profile calls.
  const char* iniPathChars = nullptr;

  // --- Texts ---------------------------------------------------------------
  TextString slideFont;        // setting PPTFAMILY
  TextString searchWords;      // setting SEARCH; also written by the search
  TextString exclusionWords;   // setting EXCLUSIVE; likewise
  // "<html><body><STYLE>" + bible.css + "</STYLE>".
  TextString styleText;
  // The whole of zvqpage.js.
  BSTR pageScript = nullptr;
  // Key of the note opened last.
  TextString noteKey;
  // Scratch texts: each operation sets the one it uses first.
  TextString work[8];
  TextString writer;           // setting WRITER
  TextString bookNames;        // setting CNAME, five bytes per book
  TextString sysTextPath;      // setting TXTSYSPTH, lower-cased
  // The whole of bible.ini as last loaded (growth step 32768). Every reader
  // loads it again before a lookup, so it also serves as scratch.
  TextString iniText;
  // HTML of the page being built.
  TextString pageHtml;
  // Caption of the window remembered at start-up, at most 62 bytes.
  TextString startCaption;
  // The cfg folder: working directory + "\cfg\".
  TextString baseFolder;
  // baseFolder + "bible.ini".
  TextString iniPath;
  // "@" + heading + "#" of the preview being built.
  TextString previewTitle;
  // startCaption + " - ".
  TextString titlePrefix;
  // The version text returned by Ver.
  TextString versionText;
  TextString sysKeys;          // setting SYSKEY
  TextString equateFiles;      // setting EQUATEFILE
  // Key of the last chapter or hidden-manna page opened.
  TextString lastKey;
  // Text MouseOver compares to see whether the element is new.
  TextString lastHoverText;
  BSTR language = nullptr;     // setting LANGUAGE
  // Scratch BSTR for texts passed to the browser, and the pop-up's title.
  BSTR popupTitle = nullptr;
  // Page title sent with message 8001.
  BSTR pageTitle = nullptr;

  // --- Dates -----------------------------------------------------------------
  otime today;                 // the date being shown
  otime cycleBase;             // 2000-02-16
  otime tableBase;             // 2004-02-02

  // --- Windows and lists -------------------------------------------------------
  // The pop-up of the page that called MouseOver last (borrowed).
  view* popupView = nullptr;
  // The window active when the engine started.
  HWND startWindow = nullptr;
  StringList bgColors;         // setting CSSBGCOLOR, items "#RRGGBB"
  StringList textColors;       // setting CSSCOLOR
  StringList longBookNames;    // CCNAME, read at start-up only
  StringList messages;         // CMPSTR, read at start-up only
  StringList columnWidths;     // setting TABLETDWIDTH
  // Tick of the last search.
  int lastSearchTick = 0;
  // The last page event and its element.
  Ces element;
  // Browser of the page that handed it over last (borrowed).
  dom::Browser* browser = nullptr;
  // Browser of the reader's notes view (borrowed).
  dom::Browser* notesBrowser = nullptr;
  // Pop-up x, y, width and quadrant (1 to 4) relative to the cursor.
  int popupRect[4] = {0, 0, 0, 0};
  // The page window every page operation works on (borrowed).
  dom::Window* pageWindow = nullptr;
  // The first history (embedded) and the current one.
  WndTrackLnk history;
  WndTrackLnk* currentHistory = &history;
  // The first block of the history's string pool and the current block.
  TrackLnkBuf stringPool;
  TrackLnkBuf* currentPool = &stringPool;
  // Head of the page-state list; allocated by the constructor.
  PageStateEntry* pageStates = nullptr;

#include "Forzvq_dates.inc"
#include "Forzvq_config.inc"
#include "Forzvq_entry.inc"
#include "Forzvq_page.inc"
#include "Forzvq_history.inc"
#include "Forzvq_events.inc"
#include "Forzvq_links.inc"
#include "Forzvq_preview.inc"
#include "Forzvq_search.inc"
#include "Forzvq_notes.inc"
#include "Forzvq_keys.inc"
#include "Forzvq_study.inc"
#include "Forzvq_midi.inc"

 private:
  void Construct(const char* workingDirectory);
  // The working directory the engine was built over (GBK).
  std::string startDirectory;
};
