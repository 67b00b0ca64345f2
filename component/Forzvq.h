// Forzvq: the component's engine. One object per process holds every piece
// of the component's state; each page's scripting object works on it.
//
// Strings are GBK TextStrings (capacity 256, growth step 256 unless said),
// lists are StringLists. The values of bible.ini that ReadConfig sets on
// every configuration read are kept apart, in `settings` and `slide`
// (Settings.h).
//
// How to read this class: the state that many files share comes first; then
// one section per source file, named after it, with the members that file
// defines and the state only it uses. The sections, in order:
//   Forzvq.cpp         construction and start-up
//   Settings.cpp       the settings of bible.ini
//   IndexFile.cpp      keyed texts and their .inx indexes
//   ReadingDays.cpp    chapter codes and the days of the daily readings
//   Czvq.cpp           a page object going away
//   PageOpen.cpp       opening and writing pages, the page-state list
//   ChapterPage.cpp    chapter pages
//   ReferenceLinks.cpp Bible references turned into links
//   ReferenceText.cpp  the verses a reference link names
//   TrackLnk.cpp       the navigation history of the page windows
//   MouseEvents.cpp    hover delays and clicks
//   Preview.cpp        what the pop-up shows for an element
//   PopupView.cpp      where the pop-up goes and how it shows
//   PopupHymn.cpp      the pop-up's hymn music
//   Search.cpp         full-text search
//   Notes.cpp          the user's notes
//   Keys.cpp           keys of a page, auto-scroll and copying
//   Commands.cpp       commands of page scripts and the map pictures
//   ReadingCalendar.cpp, StudyPages.cpp, KeyedTexts.cpp   the daily study
//
// The engine's parts that stand alone are classes of their own, each header
// named like its source file: Settings.h (the values of bible.ini),
// PageState.h (what each page window shows), TrackLnk.h (the histories'
// storage), Ces.h (the element snapshot), PopupView.h (the pop-up window),
// IndexEntry.h (the .inx table), TextFile.h and otime.h. The page objects
// that scripts create are Czvq (Czvq.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/StringList.h"
#include "common/TextString.h"
#include "component/Ces.h"
#include "component/PageState.h"
#include "component/PopupView.h"
#include "component/Settings.h"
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

  // ============================================================================
  // State that many files share
  // ============================================================================
  // --- Settings ----------------------------------------------------------
  EngineSettings settings;
  SlideSettings slide;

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
  // Every opened page is recorded in the page-state list while non-zero.
  int recordPageState = 1;
  // 1 while the record being loaded comes from a user text ("usr\").
  int isUserText = 0;
  // Index of the current day in the reading cycle.
  int dayIndex = 0;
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
  // 1 a reading every day, 0 six readings a week.
  int coworkerMode = 0;
  // Pop-up width in pixels: screen width times MAXWINDOWWIDTH.
  int maxPopupWidth = 0;
  // Auto-scroll timer, 0 when off.
  int scrollTimer = 0;
  // Pop-up open-delay timer: > 0 pending, -1 fired, 0 none.
  int openTimer = 0;
  // The characters of iniPath, for the private-profile calls.
  const char* iniPathChars = nullptr;

  // --- Texts ---------------------------------------------------------------
  // "<html><body><STYLE>" + bible.css + "</STYLE>".
  TextString styleText;
  // The whole of zvqpage.js.
  BSTR pageScript = nullptr;
  // Key of the note opened last.
  TextString noteKey;
  // Scratch texts: each operation sets the one it uses first.
  TextString work[8];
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
  // Key of the last chapter or hidden-manna page opened.
  TextString lastKey;
  // Text MouseOver compares to see whether the element is new.
  TextString lastHoverText;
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
  StringList longBookNames;    // CCNAME, read at start-up only
  StringList messages;         // CMPSTR, read at start-up only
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

  // ============================================================================
  // Forzvq.cpp: construction and start-up
  // ============================================================================
  // Start-up: paths, version text, remembered window, start-only lists,
  // style sheet, page script, then ReadConfig.
  void InitConfig();

  // ============================================================================
  // Settings.cpp: the settings of bible.ini
  // ============================================================================
  // Loads the file whole into text, removing one blank before and one after
  // every "=". A file that cannot be read gives an empty text.
  static void LoadIniText(TextString& text, const TextString& path);
  // The value of key (the search text including "=", such as "SEARCH=")
  // in iniText; empty when the key is absent. Does not reload.
  void GetIniValue(const char* key, TextString& out);
  // Where key stands in text: the first occurrence that starts a line (after
  // blanks), else the first occurrence anywhere (keys are found in any
  // section, and also inside longer keys); -1 when there is none.
  static int FindIniKey(const TextString& text, const char* key);
  // Reloads bible.ini and sets every setting field.
  void ReadConfig();
  // Reads (empty value) or rewrites one value of bible.ini; key is the key
  // name followed by "=". Returns true for a read and for a colour item,
  // whose text is then left in value; false for every other write and when
  // nothing was done. A rewrite changes only that value's bytes in the file.
  bool SetConfigValue(TextString& value, TextString key);
  // Set by SetConfigValue: a value was to be written and the file does not
  // hold it (its lock was kept by another writer past the wait, it could not
  // be read or written, or a page was being built). getcfg answers false then.
  bool configWriteFailed = false;
  // Saves the search's words and exclusions (already in corpus form) as
  // SetConfigValue saves each, in one write of the file at most, and none
  // when the file holds both already; then the configuration is read again.
  void SaveSearchWords(const TextString& words, const TextString& exclusions);
  // One value to rewrite: the key name followed by "=" (upper case) and the
  // text that goes into the file; `found` tells whether a line holds the key.
  struct IniRewrite {
    const TextString* key;
    const TextString* text;
    bool found = false;
  };
  // Rewrites values of bible.ini in one read and at most one write, under
  // the file's lock, keeping every other byte; keys no line holds are left
  // out. False when the file could not be locked, read or written.
  bool RewriteIniValues(IniRewrite* items, int count);
  // A value in the form the file holds it (SetConfigValue's step 7).
  static void FileForm(TextString& text);
  // The work of the script member getcfg: argument is a key name, "=" and a
  // value (GBK). Returns true when result holds a text to hand back.
  bool GetCfg(const TextString& argument, TextString& result);
  // The same over BSTRs; *result is set only when there is a text to return.
  bool GetCfg(BSTR argument, BSTR* result);
  // Item index of the message list (CMPSTR), or "" when the list is shorter.
  const char* Message(int index) const;
  // Item index of the background colours (CSSBGCOLOR), or "" when absent.
  const char* BgColor(int index) const;
  // Item index of the text colours (CSSCOLOR), or "" when absent.
  const char* TextColor(int index) const;
  // Lets the user pick a colour in the reader's colour dialog, starting from
  // color ("#RRGGBB"); true and color replaced by the choice ("#" and six
  // upper-case hexadecimal digits) when one was chosen.
  bool PickColor(TextString& color);

  // ============================================================================
  // IndexFile.cpp: keyed texts and their .inx indexes
  // ============================================================================
  // The file (a component path) lies inside the cfg folder or the Documents
  // folder once links are resolved: texts, indexes and notes are read and
  // written there only.
  bool InsideOurFolders(const TextString& path) const;
  // Reads the record of key in the text path (no extension; ".nte" when
  // notes is set, else ".txt") through path + ".inx". Returns the record's
  // offset, 0 when absent (entry.offset is then -1). A record the index
  // does not place right (the text was changed after the index was built,
  // or the index is damaged) is looked for in the text itself.
  int ReadIndexedRecord(TextString& out, IndexEntry& entry, bool notes, TextString path, TextString key);
  // The record of key in the text named name, prepared for rendering.
  // mode 0 plain, 2 the notes file, any other: references linked too. False
  // when the text holds no record of the key (an empty record is found).
  bool LoadTextByKey(TextString name, TextString key, int mode, TextString& out);
  // Reads the record of key from the file that the [INX] entry name names.
  void ResolveInxEntry(TextString name, IndexEntry& entry, TextString key, TextString& out);
  // Writes stem + ".inx" for stem + ".nte" (or the ".txt" text when the
  // ".nte" does not exist), entries at the lines holding key.
  void BuildIndex(bool lineStart, TextString stem, TextString key);
  // Where the references of a freshly loaded system text are linked (in
  // parentheses, then in brackets with key as the default target).
  void LinkLoadedReferences(TextString& text, TextString& key);

  // ============================================================================
  // ReadingDays.cpp: chapter codes and the days of the daily readings
  // ============================================================================
  // Mode 0: the value of the chapter code the key starts with, else 0.
  // Mode 1: 1 for a chapter code or a book page key, else 0.
  int IsChapterCode(const TextString& key, int mode);
  // Reading number 1-478 of a day number in the current cycle mode
  // (coworkerMode), 0 for a Sunday when there are six readings a week.
  int HiddenMannaDay(int dayNumber);
  // The calendar's link for a date text ("yyyy-mm-dd") with the label
  // shown; kept in dayLinkHtml until the next call.
  TextString& MakeDayLink(const char* dateText, const char* label);
  TextString dayLinkHtml;

  // ============================================================================
  // Czvq.cpp: the page objects' side of the engine
  // ============================================================================
  // A page object goes away: every pointer the engine keeps into its page
  // (the current page window, its view as the current or the notes view)
  // is cleared, and the page window's page-state entry is removed, so that
  // no later member, timer or reload reaches the page that has gone.
  void ReleasePage(dom::Window* window, dom::Browser* view);

  // ============================================================================
  // PageOpen.cpp: opening and writing pages, the page-state list
  // ============================================================================
  // Opens key in the current page window: builds it by its kind, writes it
  // into the body (linkValue -2 or "ISNOPAD") or shows it in the pop-up,
  // scrolls to the verse named by text and sends the page title.
  void OpenPage(TextString& key, int32_t linkValue, TextString& text);
  // Writes html into the current page's body, after head when one is given
  // (a long page's first lines, so that they need not be put in front of
  // it); returns the write's result (0 when nothing was written). Both are
  // changed as the page is made from them. With `lines`, html is a list of
  // lines that each end with "<br>\r\n" and close what they open, and head
  // closes what it opens: a long list is then written in parts.
  HRESULT WriteBody(TextString& html, TextString* head = nullptr, bool lines = false);
  // The same for a page already made: its UTF-16 as the body takes it.
  HRESULT WriteBody(const std::u16string& page, bool lines);
  // The current body's HTML; see the definition for the empty cases.
  HRESULT ReadBody(TextString& out);
  void ApplyStyleSwitches(dom::Document* document);
  void ScrollToAnchor(const TextString& name);
  int GetScrollTop();
  int GetBodyHeight();
  void SetPageBgColor(const char* colour);
  void CancelEvent();
  // Appends the [MENUS] "MENU1" block unless html has one.
  void AppendMenu(TextString& html);
  // Sets the title of the page that was opened last: message 8001 to the
  // view that holds the page and the caption of the remembered window.
  void SendPageTitle(const TextString& key);
  // The node of window in the page-state list (PageState.h), or null.
  PageStateEntry* FindPageState(dom::Window* window);
  // Reopens the recorded page of every page window (configuration reload).
  void RebuildMenus();
  // The view that shows each page (PageState.h).
  PageViewTable pageViews;

  // The page for a key that names nothing: what was asked for and what is
  // missing (a chapter, a text file, a record of a text), into pageHtml.
  void BuildNotFoundPage(const TextString& key, const TextString& name, bool chapterLike);

  // ============================================================================
  // ChapterPage.cpp: chapter pages (the markup shorthand, verse blocks,
  // navigation, parallel texts)
  // ============================================================================
  // Replaces out by the page HTML of key: the record of the Bible text (or
  // of an outline text when the last event's element was a "meta" or "pch"
  // link) with the markup expanded. excerpt 0 gives the full layout with
  // anchors, navigation and menu; any other value the compact layout.
  bool BuildChapterPage(TextString& out, int16_t excerpt, TextString key);
  // Says on the page (appended to out) that no text holds key's record.
  void AppendMissingRecord(TextString& out, const TextString& key);
  // The inline tag pairs ("%" "^", "@" "#", "\" "|", "{" "}"), "_" and
  // "<A HREF=", in place. Runs on every system text as it is loaded.
  void ExpandTagCodes(TextString& text);
  // Every marker followed by a number becomes opening tag + number +
  // closing, the opening tag being closing without its second character.
  void TagNumberedMarks(TextString& text, char marker, const char* closing);
  // Gives every "<sup>k</sup>" the text after "<q>k</q>" as its id.
  void AttachCrossReferences(TextString& text, const TextString& key);
  // Turns the "$" verse marks into verse blocks with number, optional
  // anchor and note icon.
  void MarkVerseNumbers(TextString& text, bool anchors);
  // Appends "<a href=" + code in five digits + ">" + message item + "</a>"
  // when code is above 0.
  void AppendNavLink(TextString& html, int code, int item);
  // Navigation header and chapter list of the chapter code (book, chapter).
  void AppendNavigationHeader(TextString& html, int book, int chapter, const TextString& key);
  void AppendChapterList(TextString& html, int book, int chapter);
  // Inserts the verses of the user texts of "EQUATEFILE" after the verse
  // blocks of a chapter page.
  void AddParallelTexts(TextString& page, const TextString& key, bool excerpt);
  // Tells the user that a cross-reference label could not be made for key.
  void ReportVerseLabelError(const TextString& key);
  // The user's note record of the chapter shown last (decides which note
  // icons show).
  TextString chapterNote;

  // ============================================================================
  // ReferenceLinks.cpp: Bible references in texts and pages turned into
  // chapter links
  // ============================================================================
  // Links the references inside every pair of parentheses of text, such as
  // "(创1:1-3; 5:2 出3:14)", in place. With expand, every link of the text
  // is then replaced by the verses it names. Sets the Changed word to 1.
  void LinkParenReferences(TextString& text, bool expand);
  // Links every bracketed reference ("[创1:1]" becomes
  // " <a href=01001>创1:1</a>") in place; defaultTarget is the target of
  // references that open with message 1 or 2 ("本章", "本篇"). Sets the
  // Changed word to 1.
  void LinkBracketReferences(TextString& text, const char* defaultTarget);
  // Looks at segment from spanStart (just after a book name or a ";") and
  // links the reference that starts at linkStart when there is one;
  // linkStart becomes the position where the scan goes on. False when no
  // digit stands at spanStart.
  bool ScanReferenceSpan(TextString& segment, int spanStart, int& linkStart);
  // Replaces text[start, end) by its link; start becomes the position after
  // the link's "</a>" (end + 18) and is returned. A reference that names no
  // chapter of the Bible is left as it is, and start becomes end.
  int LinkReferenceAt(TextString& text, int& start, int end);
  // Turns the reference text ref ("创1:1", "撒上3", "5:2") into its chapter
  // code in five digits, in place, and makes its book the current book.
  // Returns the code's value, 0 when the reference names no chapter of the
  // Bible (unknown book, no current book, chapter 0 or beyond the book).
  // flag has no effect.
  int ReferenceToCode(TextString& ref, int flag);
  // Links the run of verse numbers ("3-5,8") at pos of text as prefix +
  // run ("创1:" + "3-5,8"); adds the change of length to adjust. Returns 1
  // when nothing was linked (no run, or a prefix that names no chapter),
  // else 0.
  int LinkDigitRun(TextString& text, int pos, const TextString& prefix, int& adjust);
  // Links the reference at position start of an outline line, which runs to
  // the closing marker (message 48) or the end of the line. refText and code
  // receive the reference and its chapter code (code is empty and nothing is
  // linked when the reference names no chapter).
  void LinkHeadingReference(TextString& refText, TextString& line, TextString& code, int start, int flag);
  // "<a href=" + code + ">" + the name and chapter of reference + ":" +
  // verses + "</a>", in headingLink until the next call. Without a valid
  // chapter code the same text is given without the link.
  TextString& MakeHeadingLink(const TextString& reference, const TextString& code, const TextString& verses);
  // Appends "<a href=" + code of (book, chapter) + message 67 + message
  // labelItem + chapter + message 4 + "</a> " to html; nothing when book and
  // chapter name no chapter of the Bible.
  void AppendChapterLink(TextString& html, int book, int chapter, int labelItem);
  // The work of AddBibleLink: links the references of the current page's
  // body and writes it back.
  void LinkBodyReferences();
  // Links bracketed references of a rendered record with target as the
  // default; the reference linker completes it.
  void LinkRenderedReferences(TextString& text, const TextString& target);

  // Code of the last reference linked in parentheses (a ";" continuation
  // keeps it) and of the last bracketed reference (a bracket without a book
  // name takes its book).
  TextString parenCode{16};
  TextString bracketCode{16};
  // The link MakeHeadingLink made last.
  TextString headingLink;

  // ============================================================================
  // ReferenceText.cpp: the verses a reference link names
  // ============================================================================
  // The verses that a reference link names, headed by the link text in
  // brackets: target is the link's href (a chapter code, or another page
  // key whose whole record is shown), linkText its text ("创1:3-5,8",
  // "创1:26-2:3", "诗23篇"). out receives the result and is returned.
  TextString& BuildReferenceText(TextString& out, TextString target, TextString linkText);

  // ============================================================================
  // TrackLnk.cpp: the navigation history of the page windows (back,
  // forward, scroll positions to come back to)
  // ============================================================================
  // Records a visit of key with its link text in the history of window
  // (the chain begins at firstList). The key loses its ASCII capitals and
  // everything up to a "/" that is not its last character. Returns 0 and
  // leaves the key alone for a key that begins with "LAYOUT", else 1.
  int TrackLink(TextString& key, dom::Window* window, WndTrackLnk* firstList, const TextString& text);
  // Makes the history of window current (creating it when needed) and
  // saves the scroll position of the entry the window is leaving. False
  // when no history could be made (the current one is then unchanged).
  bool SelectWindow(dom::Window* window, WndTrackLnk* firstList);
  // Stores in the current entry the scroll position to restore: the page's
  // own, 0 (the top) or -1 (the page scrolls to its verse itself), as the
  // entry's link text asks; leaving is 1 for the entry being left.
  void SaveScroll(int leaving);
  // The work of the script member GoFunc on the current page window: -1
  // back, 1 forward, anything else the first entry; reopens the entry, or
  // scrolls the page to its top when there is none that way.
  HRESULT GoFunc(int32_t iFno);
  // The page of window has gone: its history waits for the next page of its
  // view and address or, for a page without a view, is emptied for any new
  // page window. No history keeps the window.
  void ForgetHistory(dom::Window* window);
  // Runs the page function "fix()" in the current page window.
  void RunPageFix();
  // Scrolls the current page window to (0, top), twice.
  void ScrollTwice(int top);

  // ============================================================================
  // MouseEvents.cpp: the page's mouse events: the hover preview's open
  // and close delays and the decision of every click
  // ============================================================================
  // --- Hover -------------------------------------------------------------------
  // The work of MouseOver after its wait: popup is the calling page
  // object's pop-up, made here when it has none. Takes the snapshot and
  // (re)starts the open delay for an element that previews.
  void HoverOver(view*& popup);
  // MouseOut before its wait: the snapshot; a pending open delay is
  // cancelled.
  void LeaveElement();
  // MouseOut after its wait: notes a "BoSk" title and starts the pop-up's
  // close delay unless one is pending or the slide mode is on.
  void StartCloseDelay(view* popup);
  // Timer procedures of the open and the close delay.
  static void OnOpenDelayTimer(HWND window, UINT message, uintptr_t id, DWORD tick);
  static void OnCloseDelayTimer(HWND window, UINT message, uintptr_t id, DWORD tick);

  // --- Clicks -------------------------------------------------------------------
  // The first half of MouseClick after its wait: takes the snapshot and
  // cancels the event. False when the click ends here (result says how);
  // true when the page object is to run its MouseOut and then
  // FollowClickedLink.
  bool DecideClick(HRESULT& result);
  // The second half: history moves, day links and opening the link's key.
  HRESULT FollowClickedLink();
  // Set by DecideClick when the Changed word asked to decline this click.
  int clickDeclined = 0;

  // --- The pop-up's side of the hover ----------------------------------------------
  // A new pop-up for a page object (text mode).
  view* MakeHoverPopup();
  // What the open delay ends in: the preview of the snapshot.
  void ShowHoverPreview();
  // What the close delay ends in: the pop-up is closed when its window
  // still exists.
  void CloseHoverPopup(view* popup);

  // ============================================================================
  // Preview.cpp: the preview of the element under the mouse
  // ============================================================================
  // Builds the preview of the snapshot's element into pageHtml and shows it;
  // does nothing while busy or when the element previews nothing.
  void ShowPreview();
  // Last clean-up of pageHtml, then ShowPopup in text mode; returns 1.
  int FinishPopupText();
  // The browser's text-size step: 2 when the key is missing, 0 without the value.
  int GetIEFontSize();
  // Tidies html (a keyed text) for the pop-up, lays it out and shows it;
  // nothing for an empty text or one whose last six bytes begin message 23
  // (the title of a day without a reading).
  void ShowInPopup(TextString& html);

  // ============================================================================
  // PopupView.cpp: where the pop-up goes and how it shows
  // ============================================================================
  // Sets popupRect for text content (and builds a dated table into pageHtml
  // when the snapshot's layout flag is 0).
  void LayoutPopup(TextString& text);
  // Finishes pageHtml and shows it in the current pop-up (mode 0 text,
  // 1 picture), or in the notes view while the message mode is 0.
  void ShowPopup(int mode);
  // Screen size of the last snapshot, or of the reader's screen when the
  // snapshot has none.
  int PopupScreenWidth() const;
  int PopupScreenHeight() const;
  // A page goes: a pop-up made for it goes with it (the engine's own) or
  // forgets it (a page object's pop-up goes with its object).
  void ForgetPopupsOf(dom::Window* window);
  // The pop-up made by ShowPopup while no page had made one.
  std::unique_ptr<view> enginePopup;

  // ============================================================================
  // PopupHymn.cpp: the music of a dated hymn table in the pop-up:
  // "0102.mid" of the cfg folder, played by the process's one player
  // (CMIDI::Player())
  // ============================================================================
  // Plays "0102.mid" from its beginning (loading it on first use; a file
  // that cannot be read or played is tried again next time).
  void PlayPopupHymn();
  // Stops the music and makes the player ready to start again.
  void StopPopupHymn();

  // ============================================================================
  // Search.cpp: full-text search over the search corpus
  // ============================================================================
  // Searches the corpus for verses holding every word of words ("+" or
  // blanks between them) and none of the exclusions ("," between them) in
  // the books that range names, and writes the result page into target
  // (the window it also makes the current page window). The page script is
  // then run in caller's page. A search that starts within 1000 ms of the
  // end of the previous one does nothing.
  void SearchWord(BSTR range, BSTR words, BSTR exclusions, int extendText, dom::Window* target,
                  dom::Window* caller);
  // The books a range number stands for, as two-character book numbers.
  static void SearchRange(int range, const char*& firstBook, const char*& lastBook);
  // Highest number of hits a search lists in any case.
  static constexpr int kSearchHitLimit = 8192;
  // A search has run (lastSearchTick holds its end).
  bool searchedOnce = false;

  // ============================================================================
  // Notes.cpp: the user's notes file in the Documents folder and
  // the saving of edited notes and text records
  // ============================================================================
  // out := the string value valueName of the key subkey of the current
  // user's registry; empty when the key or the value is missing.
  static void ReadUserRegistryValue(TextString& out, const char* subkey, const char* valueName);
  // The notes file's path without extension: Documents folder + "\pendrik\"
  // + WRITER. False (stem empty) when no user is set or the user name is no
  // plain file name.
  bool NotesStem(TextString& stem);
  // The separator key the notes index is built with ([INX] "WRITOR" after
  // its first ","; ":=" when the entry gives none).
  void NotesSeparator(TextString& separator);
  // Creates the notes file with one empty record per chapter when it is
  // missing (only inside an existing folder), and builds its index when it
  // is missing or does not fit the file. False when there is no notes file.
  bool PrepareNotesFile(const TextString& stem);
  // With isKey set, text is a note key ("01001:3") and becomes the note's
  // display text; otherwise text is HTML to show. Either way the text is
  // shown in the notes view. Result 0.
  int OpenNotes(TextString& text, int isKey);
  // Normalises the HTML of the note editor in place; a "Save:=" + name + ";"
  // + title tail is cut off and the note saved with SaveNote.
  void SaveEditedNote(TextString& text);
  // Replaces the record (or verse sub-record) title of the file that the
  // [INX] entry name names by text. -2 when the text equals the record's
  // current text, -1 when nothing could be saved (the old file and index
  // stay), else 0.
  int SaveNote(TextString& text, TextString name, TextString title);
  // The reader's notes view: its page window, kept with notesBrowser.
  void SetNotesView(dom::Window* window, dom::Browser* view);
  dom::Window* notesWindow = nullptr;

  // ============================================================================
  // Keys.cpp: keys of a page (zoom of map pictures, layout switch,
  // preview level, scrolling and auto-scroll) and copying
  // ============================================================================
  // What a page object keeps of the body it had before its compact layout:
  // the body then, and the body as the compact layout left it.
  struct LayoutKeep {
    TextString before;
    TextString written;
  };
  // The work of a page's key press for the page object whose layout toggle
  // is `layout`, on the current page window; `keep` (optional) lets the
  // page's running layout come back byte for byte. S_FALSE when a scroll
  // key finds no screen object, else S_OK.
  HRESULT KeyPress(int32_t& layout, LayoutKeep* keep = nullptr);
  // Multiplies every "height=" and "width=" value in html (quoted or not) by
  // factor, truncating; values stay between kMinPictureSide and
  // kMaxPictureSide. Returns how many values were changed.
  static int ZoomPictures(TextString& html, double factor);
  static constexpr int kMinPictureSide = 1;
  static constexpr int kMaxPictureSide = 16384;
  // Switches the page in html between its two layouts as the markers in it
  // tell, finding them in lower, its lower-cased copy (both are changed
  // alike); true when html is to be written back (and the key cancelled),
  // false when nothing is to be done. *cancelOnly is set when the key is
  // only to be cancelled.
  bool SwitchLayout(TextString& html, TextString& lower, int32_t& layout, bool* cancelOnly);
  // Auto-scroll on (in the current page window) or off.
  void ToggleAutoScroll();
  void StopAutoScroll();
  // Timer procedure of auto-scroll.
  static void OnAutoScrollTimer(HWND window, UINT message, uintptr_t id, DWORD tick);
  void AutoScrollTick();
  // The keys "!" to "$": S_FALSE without a screen object.
  HRESULT ScrollKey(int code);
  // The page window auto-scroll belongs to and the last position seen.
  dom::Window* autoScrollWindow = nullptr;
  int32_t autoScrollLast = 0;

  // --- Copying -------------------------------------------------------------------
  // Copies the current page's selection as plain text; the text is left in
  // iniText (empty when there was no selection). Without a page document
  // nothing is touched.
  void CopySelection();
  // HTML of a selection to plain text, in place: line breaks to CR LF, verse
  // numbers and note marks (SUP elements) and every tag removed.
  static void HtmlToPlainText(TextString& text);
  // HtmlToPlainText, then the text goes to the reader's clipboard (an empty
  // text leaves the clipboard empty). Returns 0: the clipboard reports no
  // errors.
  int CopyPlainText(TextString& text);

  // ============================================================================
  // Commands.cpp: the command entry of page scripts and the picture
  // tables of the maps
  // ============================================================================
  // The text commands of FixResult: text is the command (GBK) and becomes
  // the result. caller is the view of the calling page (null for none).
  void RunCommand(TextString& text, dom::Browser* caller);
  // The reference form of "EditCopy()" when there was nothing selected:
  // args are what follows the command. The copied text goes to the
  // clipboard; out becomes the reference.
  void CopyReference(const TextString& args, TextString& out);
  // The reading colour ("#RRGGBB"), empty when the colour list lacks it.
  const char* ReadingColor() const;

  // --- Map pictures ----------------------------------------------------------------
  // name := the value of "TU" + name + "=" in bible.ini (empty when absent).
  void GetPictureList(TextString& name);
  // The picture table of the map key (its first two characters) as the page
  // body of the current page window.
  void BuildPictureTable(const TextString& key);
  // The table's HTML for a picture list; the pictures are addressed
  // relative to the page, under "pic/".
  void PictureTableHtml(const TextString& list, bool smallMap, TextString& html);

  // ============================================================================
  // The daily study course: the reading calendar with its co-worker table,
  // the study pages of a day (hidden manna, study notes, outline), keyed
  // texts opened by name, the biblefix notes and the dated hymn table.
  // ============================================================================
  // The study page being built (the calendar and the study frames).
  TextString studyText;

  // --- ReadingCalendar.cpp ---------------------------------------------------
  // The calendar page of the date a key asks for ("yyyy-mm-dd", "=n" days
  // away, else today), written into the current page.
  void BuildReadingCalendar(TextString& key);
  // Appends the outline (inside the co-worker table only), study-notes and
  // hidden-manna links of one reading number.
  void AppendDayLinks(TextString& html, int day);
  // Appends the co-worker table of the date shown (Proverbs, Joshua, the
  // plan of message 58, Deuteronomy, Isaiah and Genesis).
  void AppendCoworkerTable(TextString& html);
  // The signed number of days a "=n" key (calendar) or "n=k" key (study
  // page) moves the shown date by, kept within ten thousand days.
  static int ClampedDayMove(const char* digits);

  // --- StudyPages.cpp --------------------------------------------------------
  // The hidden-manna reading of a reading number (key, three digits; the
  // date shown when shorter), into pageHtml.
  void BuildHiddenMannaPage(TextString& key);
  // The study notes ("1") or the outline of the date shown (moved by an
  // "n=k" key), written into the current page.
  void BuildStudyPage(TextString& key);
  // The record of a keyed text into html: key names the text, followed by
  // "#" and the record, or text is the record. Nothing for an empty key;
  // html is emptied for a name that is not a plain text name.
  void OpenAnchoredText(TextString& key, TextString& text, TextString& html);
  // The reading number of a date in the current cycle mode; in six-a-week
  // mode a Sunday has the Monday's reading.
  int ReadingOfDate(const otime& date);
  // Links the verse numbers that follow the bracketed labels of a day's
  // outline to the chapters the labels name.
  void LinkOutlineVerseLists(TextString& text);
  // Rewrites an outline record ("<br>"-separated lines) in place: heading
  // references and verse lists become links, the title line is marked.
  void FormatOutlineText(TextString& text);

  // The length of the GBK character at p: 2 for a lead byte, else 1.
  static int CharLengthAt(const TextString& text, int p);

  // --- KeyedTexts.cpp --------------------------------------------------------
  // text holds a biblefix key on entry and its note fragment on return.
  void BuildBiblefixText(TextString& text);
  // The dated hymn table of the date's reading, into pageHtml.
  void BuildLiveWheelTable(otime date);

 private:
  // Forzvq.cpp
  void Construct(const char* workingDirectory);
  // The working directory the engine was built over (GBK).
  std::string startDirectory;
  // Preview.cpp: the preview of a link and of any other element.
  void PreviewLink();
  void PreviewElement();
};
