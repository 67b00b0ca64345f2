// Values that go into scripts as string literals: JavaScriptCore reads each
// literal back as the value itself, whatever the value holds.
#include "platform/text/script_string.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

namespace {

// What the engine makes of the script: the value of the last expression as
// text, or "error: ..." when the script did not run.
std::string Evaluate(const std::string& script) {
  JSCContext* context = jsc_context_new();
  JSCValue* value = jsc_context_evaluate(context, script.c_str(), -1);
  JSCException* exception = jsc_context_get_exception(context);
  std::string result;
  if (exception) {
    result = std::string("error: ") + jsc_exception_get_message(exception);
  } else {
    char* text = jsc_value_to_string(value);
    result = text ? text : "";
    g_free(text);
  }
  g_object_unref(value);
  g_object_unref(context);
  return result;
}

const char* const kValues[] = {
    "Noto Sans CJK SC",
    "x\";document.body.innerHTML=\"<h1>INJECTED</h1>\";\"",
    "x';alert(1);'",
    "x\\",
    "x\\\";alert(1);//",
    "a\nb\rc\td",
    "</script><script>alert(1)</script>",
    "\xE2\x80\xA8line\xE2\x80\xA9separators",
    "\x01\x1F\x7F",
    "`${alert(1)}`",
    "\xE8\xB5\xB7\xE5\x88\x9D \xF0\x9F\x98\x80",  // "起初" and an emoji
    "",
};

TEST(ScriptString, EveryValueReadsBackAsItself) {
  for (const char* value : kValues) {
    SCOPED_TRACE(value);
    const std::string literal = ScriptString(std::string(value));
    EXPECT_EQ(value, Evaluate("var x = 1; " + literal)) << literal;
    EXPECT_EQ(std::string::npos, literal.find('<')) << literal;
  }
}

TEST(ScriptString, UnitsOfUtf16AreEscapedAlike) {
  EXPECT_EQ(u"\"a\\\"b\\\\c\\nd\\u2028\"", ScriptString(std::u16string(u"a\"b\\c\nd\u2028")));
  EXPECT_EQ(u"\"\\u003Ch1\\u003E\u8d77\"", ScriptString(std::u16string(u"<h1>\u8d77")));
}

}  // namespace
