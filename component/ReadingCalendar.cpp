// The reading calendar of the daily-study wizard: links to the same date a
// year, a month and two weeks away, the six days on either side and the
// date itself; in the co-worker variant also the day's chapters of a fixed
// reading plan with the links of their readings.
#include <cstdlib>
#include <cstring>

#include "component/Forzvq.h"

namespace {

// Moves of the shown date by a "=n" key are kept within this many days, so
// that the day field of the date cannot overflow.
constexpr int kLongestMove = 10000;

// A date text as the calendar writes it: "yyyy-mm-dd", digits and dashes.
bool IsDateText(const TextString& key) {
  if (key.GetLength() != 10 || key.GetBuffer()[0] == '0') return false;
  for (int i = 0; i < 10; ++i) {
    char c = key.GetBuffer()[i];
    bool dash = i == 4 || i == 7;
    if (dash ? c != '-' : (c < '0' || c > '9')) return false;
  }
  return true;
}

int FloorMod(int a, int b) { return ((a % b) + b) % b; }

}  // namespace

int Forzvq::ClampedDayMove(const char* digits) {
  long n = std::strtol(digits, nullptr, 10);
  if (n > kLongestMove) return kLongestMove;
  if (n < -kLongestMove) return -kLongestMove;
  return static_cast<int>(n);
}

void Forzvq::AppendDayLinks(TextString& html, int day) {
  TextString number(16);
  number.AppendPadded(day, "000");
  if (currentBook & coworkerMode) {
    html.Append("<a href=outline#");
    html.Append(number);
    html.Append(Message(68));
  }
  html.Append("<a href=orcjbj id=");
  html.Append(number);
  html.Append(Message(67));
  html.Append(Message(66));
  html.Append("</a> ");
  html.Append("<a href=hiddenmanna id=");
  html.Append(number);
  html.Append(Message(67));
  html.Append(Message(38));
  html.Append("</a> ");
}

void Forzvq::AppendCoworkerTable(TextString& html) {
  today.UpdateFebruary();
  const int L = gMonthDays[today.month + 1];
  const int d = today.day;
  const int f = today.dayNumber - tableBase.dayNumber;

  // Proverbs' 31 chapters and Deuteronomy's 34 fall into every month: the
  // last days of a month read two chapters each.
  auto monthly = [&](int book, int chapters, int label, int secondLabel) {
    const int doubled = 2 * L - (chapters - 1);
    if (d < doubled) {
      AppendChapterLink(html, book, d, label);
    } else {
      int c = 2 * d - doubled;
      AppendChapterLink(html, book, c, label);
      AppendChapterLink(html, book, c + 1, secondLabel);
    }
  };
  html.Append("<table><tr><td>");
  monthly(20, 31, 53, 56);

  html.Append("<td>");
  const int j = FloorMod(f + 8, 24) + 1;
  AppendChapterLink(html, 6, j, 52);
  // Entry j - 1 of the plan: six bytes beginning with a chapter code; its
  // link is labelled with the first character of that book's short name,
  // put where a chapter link has its label item.
  const char* plan = Message(58);
  if (static_cast<int>(std::strlen(plan)) >= 6 * j) {
    char code[6] = {0};
    std::memcpy(code, plan + 6 * (j - 1), 5);
    int value = std::atoi(code);
    int book = value / 1000;
    if (book >= 1 && book <= 66 && settings.bookNames.GetLength() >= (book - 1) * 5 + 2) {
      TextString link(64), label(8);
      AppendChapterLink(link, book, value % 1000, 59);
      int at = 8 + 5 + static_cast<int>(std::strlen(Message(67)));
      if (link.GetLength() > at) {
        link.Delete(at, static_cast<int>(std::strlen(Message(59))));
        link.Insert(at, label.Mid(settings.bookNames, (book - 1) * 5, 2));
        html.Append(link);
      }
    }
  }
  currentBook = 1;
  AppendDayLinks(html, j + 187);

  html.Append("<tr><td>");
  monthly(5, 34, 51, 55);

  html.Append("<td>");
  const int h = FloorMod(f + 5, 27);
  AppendChapterLink(html, 23, h + 40, 54);
  AppendChapterLink(html, 1, h + 21, 57);
  AppendDayLinks(html, h + 21);
  html.Append("</table>");
}

void Forzvq::BuildReadingCalendar(TextString& key) {
  if (busy) return;
  busy = 1;
  if (recordPageState) RecordPageState(pageWindow, pageStates, key, TextString("seti"), 0);

  TextString request(key);
  if (request.GetLength() > 0 && request.GetBuffer()[0] == '+') request.Delete(0, 1);
  if (IsDateText(request)) {
    today.Parse(request.GetBuffer());
  } else if (request.GetLength() > 0 && request.GetBuffer()[0] == '=') {
    today.day = static_cast<int16_t>(today.day + ClampedDayMove(request.GetBuffer() + 1));
    today.Normalize();
  } else {
    today.SetToday();
  }
  dayIndex = HiddenMannaDay(today.dayNumber);

  TextString& html = studyText;
  html.Assign("<p align=center>");
  html.Append(MakeDayLink(today.Shifted(-1, 0, 0).GetBuffer(), Message(6)));
  html.Append(" ");
  html.Append(MakeDayLink(today.Shifted(0, -1, 0).GetBuffer(), Message(7)));
  html.Append(" ");
  html.Append(MakeDayLink(today.Shifted(0, 0, -14).GetBuffer(), Message(8)));
  html.Append(" ");
  static const char* const kLabels[] = {"", "1", "2", "3", "4", "5", "6"};
  for (int i = 6; i >= 1; --i)
    html.Append(MakeDayLink(today.Shifted(0, 0, static_cast<int8_t>(-i)).GetBuffer(), kLabels[i]));

  // The date itself with its weekday's name (item 10 holds the seven
  // one-character names from Sunday).
  TextString date(today.Format());
  html.Append(Message(9));
  html.Append(date);
  html.Append(" href=>");
  html.Append(date);
  html.Append(Message(50));
  const char* names = Message(10);
  int weekday = FloorMod(today.weekday, 7);
  if (static_cast<int>(std::strlen(names)) >= 2 * weekday + 2) html.Append(names + 2 * weekday, 2);
  html.Append("</a>");
  html.Append(Message(37));

  for (int i = 1; i <= 6; ++i)
    html.Append(MakeDayLink(today.Shifted(0, 0, static_cast<int8_t>(i)).GetBuffer(), kLabels[i]));
  html.Append(Message(11));
  html.Append(MakeDayLink(today.Shifted(0, 0, 14).GetBuffer(), Message(8)));
  html.Append(" ");
  html.Append(MakeDayLink(today.Shifted(0, 1, 0).GetBuffer(), Message(7)));
  html.Append(" ");
  html.Append(MakeDayLink(today.Shifted(1, 0, 0).GetBuffer(), Message(6)));
  today.Format();

  if (coworkerMode) AppendCoworkerTable(html);
  currentBook = 0;
  WriteBody(html);
  busy = 0;
}
