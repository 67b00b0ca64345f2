/*
 * Turns a day number into a reading of the repeating cycle and writes the calendar's HTML for that
 * day, a link or a red span.
 */
#include "component/day_cycle.h"

int HiddenMannaReading(int n, int base, int baseWeekday, int everyDay) {
  int r;
  if (everyDay) {
    int a = n - base + 202;
    // The base day gives 202; a = 479 wraps to 1, and a = 0 gives -1, which the return turns into
    // 478.
    r = a > 0 ? (a - 1) % 478 + 1 : a % 478 - 1;
  } else {
    if (n % 7 == 0) return 0;
    int d = n - base, q = d / 7, s = d % 7, c = baseWeekday + s;
    // f is 1 when a Sunday lies between: from weekday 3, d = 5 gives 5, not 6.
    int f = (c >= 7 || c <= 0) ? (n > base) : (n < base);
    r = d > 0 ? (6 * q - f + s) % 478 + 1 : (6 * q - f + s + 2) % 478 - 1;
  }
  return (r + 479) % 479;
}

void BuildDayLink(TextString& out, const char* dateText, const char* label, const otime& base,
                  int everyDay, const char* noReadingNote) {
  otime date(dateText);
  int r = HiddenMannaReading(date.dayNumber, base.dayNumber, base.weekday, everyDay);
  if (r != 0) {
    out.Assign("<a href=1 id=");
    out.AppendPadded(r, "000", true);
    out.Append(" Title=");
    out.Append(dateText);
    out.Append(">");
    out.Append(label);
    out.Append("</a>");
  } else {
    out.Assign("<SPAN style='color:red' title=");
    out.Append(dateText);
    out.Append(noReadingNote);
    out.Append(">");
    out.Append(label);
    out.Append("</SPAN>");
  }
}
