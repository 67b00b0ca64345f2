// Linking the references of a page's body (the work of AddBibleLink) over
// an in-memory page.
#include <string>

#include "platform/dom/dom_fake.h"
#include "platform/text/gbk.h"
#include "tests/references/reference_fixture.h"

namespace reference_test {
namespace {

// Runs the body linking over a fake window held in memory. Link puts a GBK body in as UTF-16,
// points the engine at the window, links, and reads the same innerHtml back as GBK. The tests
// cover ordinary bodies, word substitution, and a missing window, body or document.
class BodyLinks : public ReferenceTest {
 protected:
  std::string Link(const std::string& body) {
    window.document.body->innerHtml = GbkToUtf16(body.data(), body.size());
    engine->pageWindow = &window;
    engine->LinkBodyReferences();
    return Utf16ToGbk(window.document.body->innerHtml);
  }

  dom::FakeWindow window;
};

TEST_F(BodyLinks, ReferencesOfThePage) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"<p>见(创1:1; 2:3)与[出3:14]</p>", "<p>见(<a href=01001>创1:1</a>;<a href=01002>2:3</a>)与 <a href=02003>出3:14</a></p>"},
      // The browser's links inside parentheses give way to chapter links.
      {"(<a href=\"x.htm\">创1:1</a>)", "(<a href=01001>创1:1</a>)"},
      {"<a href=\"x.htm\">出处</a> [本章1:1]", "<A href=\"x.htm\">出处</A>  <a href=>本章1:1</a>"},
      {"\\重点|和\\另一处|", "<I>重点</I>和<I>另一处</I>"},
      {"神与祢", "神与祢"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the 3 expected below comes from this case's own run, the empty
    // body included.
    engine->changedFlags = 0;
    EXPECT_EQ(Link(c.in), c.out) << c.in;
    // Linked, then written back.
    EXPECT_EQ(engine->changedFlags, 3) << c.in;
  }
}

// Install builds a new engine, which Link then points at the window again. The fixture's messages
// supply the words: 69 神 becomes 70 上帝, and 71 祢 becomes 72 你.
TEST_F(BodyLinks, Substitutions) {
  Install("SUBSTITUTE=1\r\n");
  EXPECT_EQ(Link("神与祢(创1:1)"), "上帝与你(<a href=01001>创1:1</a>)");
}

TEST_F(BodyLinks, NoPageNoBody) {
  engine->pageWindow = nullptr;
  engine->LinkBodyReferences();
  EXPECT_EQ(engine->changedFlags, 0);
  window.document.body = nullptr;
  engine->pageWindow = &window;
  engine->LinkBodyReferences();
  EXPECT_EQ(engine->changedFlags, 0);
  window.hasDocument = false;
  engine->LinkBodyReferences();
  EXPECT_EQ(engine->changedFlags, 0);
}

}  // namespace
}  // namespace reference_test
