// The scripts the reader runs in its pages (it never calls the component
// itself), and the small rules that decide them.
#pragma once
#include <string>

// The search script: a component object of its own calls SearchWord with the
// words as a script string literal.
std::string BuildSearchScript(const std::string& words);
// The script run after a page has loaded; `page` is the record's page and
// `bookPage` the [config] "BOOKPAGE" value (used when bookDefault is set).
// May set *writeEmptyBookPage when "BOOKPAGE" must be reset to 68 "!".
std::string BuildOpenScript(const std::string& page, bool bookDefault,
                            const std::string& bookPage, bool* writeEmptyBookPage);
// The component's history step on the reader page.
std::string BuildHistoryScript(int step);
// Shows or hides one frame of the daily-study page.
std::string BuildSwitchFrameScript(int bit);
// Makes the component reload its settings; `frames`: the page may be the
// daily-study frameset, which has no component object of its own.
std::string BuildReconfigureScript(bool frames);

extern const char kCopyScript[];
extern const char kNextDayScript[];
extern const char kPrevDayScript[];
// True when the document is a frameset.
extern const char kIsFramesetExpression[];
// Around the reader page's history step: the first keeps the page body (and
// is true), the second is true when the page's component left the body as it
// was (its history had nothing that way).
extern const char kKeepBodyExpression[];
extern const char kBodyKeptExpression[];

// The new value of a 0/1 setting toggled from v.
int ToggledValue(int v);
// The frames word after switching `bit`; unchanged when no frame would stay.
unsigned short SwitchedHob(unsigned short hob, int bit);
