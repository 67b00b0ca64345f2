// The engine's chapter-code test and the dates of the daily readings.
#include "common/ChapterCodes.h"
#include "component/Forzvq.h"
#include "component/day_cycle.h"

int Forzvq::IsChapterCode(const TextString& key, int mode) { return ::IsChapterCode(key, mode); }

int Forzvq::HiddenMannaDay(int dayNumber) {
  return HiddenMannaReading(dayNumber, cycleBase.dayNumber, cycleBase.weekday, coworkerMode);
}

TextString& Forzvq::MakeDayLink(const char* dateText, const char* label) {
  // Message 23 follows the date in the title of a day without a reading.
  BuildDayLink(dayLinkHtml, dateText, label, cycleBase, coworkerMode, messages.ItemText(23));
  return dayLinkHtml;
}
