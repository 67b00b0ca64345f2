// Formatting-only markup: what a harmless note keeps, byte for byte or in
// the written form of its tags, and what a hostile one loses.
#include "platform/text/formatting_markup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/gbk.h"
#include "tests/fuzz/live_markup.h"

namespace {

// One note and the exact bytes expected back. The name only labels a failure.
struct Case {
  const char* name;
  std::string in;
  std::string out;
};

// Nothing visible may be lost here, but tags may be rewritten, so the expected text differs from
// the input where markup is normalised.
TEST(FormattingMarkup, AHarmlessNoteKeepsEveryCharacterAndItsFormatting) {
  // Tag names come back in lower case and attribute values in double quotes; weight on a font and
  // target on a link are dropped while the element stays. Bare & and < or > become entities,
  // references already written are left alone, and the single byte 0x80 becomes &#8364;. The
  // control-byte literals are split because a hex escape takes in every hex digit after it:
  // "\x1A3" would be read as one escape.
  const Case cases[] = {
      {"plain text", "要记住 this", "要记住 this"},
      {"line ends and tabs", "a\r\nb\rc\n\td", "a\r\nb\rc\n\td"},
      {"blanks only", "   ", "   "},
      {"control bytes and verse marks", "\x1A" "3\x1B" "x\x01\x04", "\x1A" "3\x1B" "x\x01\x04"},
      {"character references stay as written", "&#17217;&#x4341;&#58;&#26;&#65534;&#0;", "&#17217;&#x4341;&#58;&#26;&#65534;&#0;"},
      {"entities stay as written", "a&nbsp;b&lt;c&gt;&amp;&quot;", "a&nbsp;b&lt;c&gt;&amp;&quot;"},
      {"a bare ampersand and angle", "a & b < c > d", "a &amp; b &lt; c &gt; d"},
      {"bytes GBK cannot read", "\xAA\xA1\xAA\xA2 \x81", "\xAA\xA1\xAA\xA2 \x81"},
      {"the euro sign's one byte", "\x80", "&#8364;"},
      {"the mark character itself", "&#63743;x", "&#63743;x"},
      {"bold", "<b>x</b>", "<b>x</b>"},
      {"upper-case tags", "<B>x</B><BR>", "<b>x</b><br>"},
      {"a font with a colour", "<font color=#006600 weight=bold>x</font>", "<font color=\"#006600\">x</font>"},
      {"a style of colours", "<span style='color:red'>x</span>", "<span style=\"color:red\">x</span>"},
      {"a table", "<table border=1><tr><td colspan=2>x</td></tr></table>",
       "<table border=\"1\"><tr><td colspan=\"2\">x</td></tr></table>"},
      {"a link to a page", "<a href=\"http://x/p.htm\" target=_blank>p</a>", "<a href=\"http://x/p.htm\">p</a>"},
      {"a relative picture", "<img src=\"pic/a.jpg\" width=10>", "<img src=\"pic/a.jpg\" width=\"10\">"},
      {"a verse header", "<Q>3</Q>x", "<q>3</q>x"},
      {"an unclosed element is closed", "<b>x", "<b>x</b>"},
  };
  for (const Case& c : cases) {
    // The trace names the case, and EXPECT lets the remaining cases run after a failure.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.out, FormattingOnly(c.in));
  }
}

TEST(FormattingMarkup, NothingOfAHostileNoteRuns) {
  // Three outcomes are told apart. Script, style, iframe, object, svg and comment elements go
  // together with their content; form and button lose their tags but keep the text inside;
  // permitted elements stay and lose only the offending attribute, so a refused link becomes a
  // bare <a>. The scheme has to be judged after references are decoded and case and blanks are
  // evened out: &#106;avascript&#58; reads as javascript: and is refused. A title is kept, with
  // its angle brackets written as entities so that it cannot close the attribute's tag.
  const Case cases[] = {
      {"the issue's picture", "<img src=x onerror=\"new ActiveXObject('zendorix.zvq').getcfg('WRITER=pwned')\">hi",
       "<img src=\"x\">hi"},
      {"a script", "<script>alert(1)</script>t", "t"},
      {"an upper-case script", "<SCRIPT SRC=x></SCRIPT>t", "t"},
      {"a handler in upper case", "<B ONMOUSEOVER=alert(1)>x</B>", "<b>x</b>"},
      {"a javascript link", "<a href=\"javascript:alert(1)\">l</a>", "<a>l</a>"},
      {"a javascript link in mixed case with blanks", "<a href=\" JaVa\tScRiPt:alert(1)\">l</a>", "<a>l</a>"},
      {"an entity-encoded javascript link", "<a href=\"&#106;avascript&#58;alert(1)\">l</a>", "<a>l</a>"},
      {"a hexadecimal entity-encoded link", "<a href=\"&#x6A;&#x61;vascript:alert(1)\">l</a>", "<a>l</a>"},
      {"an entity without semicolon", "<a href=\"&#106avascript:alert(1)\">l</a>", "<a>l</a>"},
      {"a named entity in the scheme", "<a href=\"javascript&colon;alert(1)\">l</a>", "<a>l</a>"},
      {"a vbscript link", "<a href=vbscript:x>l</a>", "<a>l</a>"},
      {"a data picture", "<img src=\"data:image/svg+xml,<svg onload=alert(1)>\">", "<img>"},
      {"a frame", "<iframe src=\"javascript:alert(1)\"></iframe>t", "t"},
      {"an object", "<object data=x>o</object>t", "t"},
      {"an embed", "<embed src=x>", ""},
      {"a style element", "<style>*{background:url(javascript:x)}</style>t", "t"},
      {"a style attribute that loads", "<div style=\"background:url(javascript:x)\">t</div>", "<div>t</div>"},
      {"an old style expression", "<div style=\"width:expression(alert(1))\">t</div>", "<div>t</div>"},
      {"svg with a handler", "<svg onload=alert(1)><circle/></svg>t", "t"},
      {"nested handlers", "<b><i onclick=x><u onmouseover=y>t</u></i></b>", "<b><i><u>t</u></i></b>"},
      {"a form around a button", "<form action=javascript:x><button onclick=x>t</button></form>", "t"},
      {"an id and a name that would shadow the page's", "<a name=x id=Note>t</a>", "<a>t</a>"},
      {"a page data element", "<comment id=JHZH>01001</comment>t", "t"},
      {"markup in an attribute stays text", "<p title=\"</p><img src=x onerror=alert(1)>\">t</p>",
       "<p title=\"&lt;/p&gt;&lt;img src=x onerror=alert(1)&gt;\">t</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = FormattingOnly(c.in);
    EXPECT_EQ(c.out, out);
    // A second check that does not rest on the expected text: LiveMarkup must report nothing in
    // the output. The output is GBK, so it is converted to UTF-8 first.
    EXPECT_EQ("", u4test::LiveMarkup(GbkToUtf8(out)));
  }
}

// Broken markup, whatever the parser makes of it, comes out without
// anything live.
TEST(FormattingMarkup, BrokenMarkupComesOutDead) {
  // No expected output is listed, because how the parser repairs such input is not what matters
  // here. The cases include tags that never end, comments that close early, elements whose content
  // is read as plain text, and markup inside svg or math. In the last one 0x81 is a GBK first
  // byte, but < (0x3C) is too low to be a second byte, so the tag after it must still be
  // recognised and cleaned.
  const char* const cases[] = {
      "<img src=x onerror=alert(1)",
      "<img src=x onerror=alert(1) <b>x</b>",
      "<!-- --!><img src=x onerror=alert(1)> -->",
      "<!--<img src=\"--><img src=x onerror=alert(1)//\">",
      "<b <script>alert(1)</script>",
      "<scr<script>ipt>alert(1)</script>",
      "<a href=\"java&#0;script:alert(1)\">l</a>",
      "<a href=\"java\x01script:alert(1)\">l</a>",
      "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>",
      "<textarea><img src=x onerror=alert(1)></textarea>",
      "<xmp><img src=x onerror=alert(1)></xmp>",
      "</body><body onload=alert(1)>",
      "<html onmouseover=alert(1)>x",
      "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>",
      "<svg><![CDATA[><img src=x onerror=alert(1)>]]></svg>",
      "<table><td><img src=x onerror=alert(1)></td></table>",
      "<a/href=\"javascript:alert(1)\">l</a>",
      "\x81<img src=x onerror=alert(1)>",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    const std::string out = FormattingOnly(c);
    // The output is printed on failure, since there is no expected text to compare it with.
    EXPECT_EQ("", u4test::LiveMarkup(GbkToUtf8(out))) << out;
  }
}

}  // namespace
