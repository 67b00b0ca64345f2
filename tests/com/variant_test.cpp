/*
 * Tests the VARIANT conversions, the ownership of what a VARIANT holds, and the lookup of member
 * names for IDispatch. Conversions run from a table, each row giving the expected integer result
 * and the expected text. Ownership is made visible by an object that counts its references, and
 * for strings by comparing pointers. The name tests use a small member table of their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace {

// Passes the length explicitly, so the string is not cut at an embedded null. The caller owns the
// result.
BSTR Bstr(const std::u16string& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

// A null BSTR counts as an empty string, so both compare equal in the table below.
std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// Counts references, for the ownership rules of VARIANT.
class Counted : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return refs.Increment(); }
  // Only counts and does not delete: the object lives on the test's stack, and its count is read
  // after the last Variant is gone.
  ULONG Release() override { return refs.Decrement(); }
  RefCount refs;
};

}  // namespace

TEST(Variant, ConversionsByTable) {
  struct Case {
    const char* what;
    Variant in;
    HRESULT intHr;
    int32_t asInt;
    std::u16string asText;
  };
  // The vector value-initialises its rows, so a row that sets no intHr or asInt keeps 0, and 0 is
  // S_OK.
  std::vector<Case> cases(9);
  cases[0] = {"empty", {}, S_OK, 0, u""};
  VariantSetInt(&cases[1].in, -2), cases[1].what = "int", cases[1].intHr = S_OK, cases[1].asInt = -2, cases[1].asText = u"-2";
  // Halves round to the even neighbour: 2.5 becomes 2, where ordinary rounding would give 3.
  VariantSetDouble(&cases[2].in, 2.5), cases[2].what = "half to even", cases[2].asInt = 2, cases[2].asText = u"2.5";
  // 3e10 is above the largest 32-bit integer, 2147483647, so it is an overflow and not a type
  // mismatch; its text is still exact.
  VariantSetDouble(&cases[3].in, 3e10), cases[3].what = "too big", cases[3].intHr = DISP_E_OVERFLOW, cases[3].asText = u"30000000000";
  // True is -1 as a number, following VARIANT_TRUE, not 1.
  VariantSetBool(&cases[4].in, true), cases[4].what = "true", cases[4].asInt = -1, cases[4].asText = u"true";
  VariantSetBstr(&cases[5].in, Bstr(u" 42 ")), cases[5].what = "number text", cases[5].asInt = 42, cases[5].asText = u" 42 ";
  // Surrounding spaces are allowed when reading a number but stay in the text.
  VariantSetBstr(&cases[6].in, Bstr(u"圣经")), cases[6].what = "words", cases[6].intHr = DISP_E_TYPEMISMATCH, cases[6].asText = u"圣经";
  VariantSetBstr(&cases[7].in, nullptr), cases[7].what = "null text", cases[7].intHr = DISP_E_TYPEMISMATCH, cases[7].asText = u"";
  VariantSetBstr(&cases[8].in, Bstr(u"0x10")), cases[8].what = "hex text", cases[8].intHr = DISP_E_TYPEMISMATCH, cases[8].asText = u"0x10";
  for (auto& c : cases) {
    int32_t i = 12345;
    EXPECT_EQ(VariantToInt(c.in, &i), c.intHr) << c.what;
    if (c.intHr == S_OK) EXPECT_EQ(i, c.asInt) << c.what;
    BSTR b = nullptr;
    EXPECT_EQ(VariantToBstr(c.in, &b), S_OK) << c.what;
    EXPECT_EQ(Text(b), c.asText) << c.what;
    SysFreeString(b);
    Variant v;
    EXPECT_EQ(VariantChangeType(&v, &c.in, VT_BSTR), S_OK) << c.what;
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(Text(v.bstrVal), c.asText) << c.what;
  }
}

TEST(Variant, CopyAndClearKeepOwnership) {
  Counted object;
  {
    Variant a;
    VariantSetUnknown(&a, &object);
    // The count starts at 1 for the object itself, and VariantSetUnknown adds a reference of its
    // own.
    EXPECT_EQ(object.refs.Value(), 2u);
    Variant b(a);
    EXPECT_EQ(object.refs.Value(), 3u);
    VariantSetInt(&b, 1);  // releases
    EXPECT_EQ(object.refs.Value(), 2u);
    // Converting an interface to a number fails and leaves dest alone.
    EXPECT_EQ(VariantChangeType(&b, &a, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(b.vt, VT_I4);
    // Converting in place.
    Variant t;
    VariantSetBstr(&t, Bstr(u"7"));
    // Source and target are the same here, so the string must be read before it is freed.
    EXPECT_EQ(VariantChangeType(&t, &t, VT_I4), S_OK);
    EXPECT_EQ(t.vt, VT_I4);
    EXPECT_EQ(t.lVal, 7);
    Variant s;
    VariantSetBstr(&s, Bstr(u"文字"));
    Variant s2 = s;
    // A copied string is a separate allocation; with a shared pointer both destructors would free
    // the same memory.
    EXPECT_NE(s2.bstrVal, s.bstrVal);
    EXPECT_EQ(Text(s2.bstrVal), u"文字");
  }
  // Back to the starting count: the block's end released what `a` and the other Variants still
  // held.
  EXPECT_EQ(object.refs.Value(), 1u);
}

TEST(Dispatch, NamesMatchWithoutRegardToCase) {
  const DispMember table[] = {{"Ver", 11}, {"IsNoPad", 25}, {"Recfg", 22}};
  EXPECT_EQ(DispFindMember(table, 3, u"ver"), 11);
  EXPECT_EQ(DispFindMember(table, 3, u"ISNOPAD"), 25);
  EXPECT_EQ(DispFindMember(table, 3, u"recfg"), 22);
  EXPECT_EQ(DispFindMember(table, 3, u"Recfg2"), DISPID_UNKNOWN);
  // Names must match in full: neither a longer name nor a mere prefix of "Recfg" is found.
  EXPECT_EQ(DispFindMember(table, 3, u"Rec"), DISPID_UNKNOWN);
  EXPECT_EQ(DispFindMember(table, 3, u"Véř"), DISPID_UNKNOWN);
  const OLECHAR* names[] = {u"VER", u"nothing"};
  DISPID ids[2];
  // One unknown name makes the whole call fail, but the ids are still filled in, 11 for the known
  // name and DISPID_UNKNOWN for the other.
  EXPECT_EQ(DispGetIDsOfNames(table, 3, names, 2, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 11);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}
