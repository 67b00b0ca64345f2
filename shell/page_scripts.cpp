/*
 * Builds script text for the pages as plain strings; nothing here runs a script or touches
 * settings. Words and page keys go through ScriptString, while steps and frame bits are numbers
 * and go in as digits.
 */
#include "page_scripts.h"

#include <cstdio>
#include <cstdlib>

#include "platform/text/script_string.h"

const char kCopyScript[] = "s=fso.FixResult(\"COPY()\");";
const char kNextDayScript[] = "wzd.NextDay();";
const char kPrevDayScript[] = "wzd.PrevDay();";
const char kIsFramesetExpression[] = "!!(document.body&&document.body.tagName=='FRAMESET')";
const char kKeepBodyExpression[] =
    "(window.pendrikBodyBefore=document.body?document.body.innerHTML:'',true)";
const char kBodyKeptExpression[] =
    "typeof(fso)!='undefined'&&(!document.body||document.body.innerHTML==window.pendrikBodyBefore)";

std::string BuildOpenScript(const std::string& page, bool bookDefault,
                            const std::string& bookPage, bool* writeEmptyBookPage) {
  *writeEmptyBookPage = false;
  std::string key = page;
  if (page.size() == 2) {
    int chapter = 1;
    int book = atoi(page.c_str());
    if (bookDefault) {
      // Book 19 needs all 68 bytes because its chapter also uses the one at index 67; other books
      // need only their own index.
      size_t need = book == 19 ? 68 : static_cast<size_t>(book) + 1;
      if (bookPage.empty() || bookPage.size() < need || book < 0) {
        *writeEmptyBookPage = true;
      } else {
        // A byte of "!" (33) means chapter 1. For book 19, ":" (58) gives 26 and a second byte of
        // 34 adds 93, so the key is 19119.
        chapter = static_cast<unsigned char>(bookPage[book]) - 32;
        if (book == 19) chapter += 93 * (static_cast<unsigned char>(bookPage[67]) - 33);
      }
    }
    char number[16];
    snprintf(number, sizeof number, "%03d", chapter);
    key += number;
  }
  // The key goes in as a string, whatever the page table holds.
  return "if(typeof(fso)!=\"undefined\")fso.openchahtm(" + ScriptString(key) + ",-2,\"Veltari圣经\");";
}

std::string BuildSearchScript(const std::string& words) {
  return "var fs=new ActiveXObject(\"zendorix.zvq\");fs.SearchWord(\"0\"," + ScriptString(words) +
         ",\"\",1,window);fs=null;";
}

std::string BuildHistoryScript(int step) {
  return "if(typeof(fso)!=\"undefined\")fso.GoFunc(" + std::to_string(step) + ");";
}

std::string BuildSwitchFrameScript(int bit) { return "SwitchFrm(" + std::to_string(bit) + ")"; }

std::string BuildReconfigureScript(bool frames) {
  if (frames)
    return "if ((fso==null)||(typeof(fso)==\"undefined\")){var fso =new "
           "ActiveXObject(\"zendorix.zvq\");}fso.recfg();";
  return "if(typeof(fso)!=\"undefined\")fso.Recfg();";
}

int ToggledValue(int v) { return (v + 1) % 2; }

unsigned short SwitchedHob(unsigned short hob, int bit) {
  // From 15, bit 1 gives 14; from 9 it would give 8, with no frame left, so 9 stays. A word below
  // 8 stays too for bits 1, 2 and 4.
  unsigned short n = hob ^ static_cast<unsigned short>(bit);
  return n > 8 ? n : hob;
}
