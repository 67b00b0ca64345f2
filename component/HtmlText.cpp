// Escaping text from data where it enters a page.
#include "component/HtmlText.h"

#include <cstring>
#include <string>

#include "common/ChineseForms.h"
#include "platform/text/formatting_markup.h"
#include "platform/text/gbk.h"

namespace {

// Turns special characters into entities and back as text moves between pages and the component's
// GBK buffers. The two public escapes share one loop, which builds the result in a separate string
// and then writes it back into the caller's text. Page text goes from UTF-16 to GBK on the way in
// and TextToPage reverses that; with USEGBK set, the text is also made simplified coming in and
// traditional going out.
void Escape(TextString& text, bool attribute) {
  const char* bytes = text.GetBuffer();
  const int length = text.GetLength();
  std::string escaped;
  escaped.reserve(static_cast<size_t>(length) + 16);
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else if (attribute && (c <= ' ' || c == '"' || c == '\'' || c == '=' || c == '`' || c == 0x7F))
      escaped += "&#" + std::to_string(c) + ";";
    else escaped += static_cast<char>(c);
  }
  // Every replacement is longer than the byte it stands for, so an equal length means nothing was
  // escaped and the buffer can stay as it is.
  if (static_cast<int>(escaped.size()) == length) return;
  text.SetLength(0);
  text.Append(escaped.data(), static_cast<int>(escaped.size()));
}

}  // namespace

void EscapeHtmlText(TextString& text) { Escape(text, false); }

void EscapeHtmlAttribute(TextString& text) { Escape(text, true); }

void UnescapeHtmlText(TextString& text) {
  static const char* const kEntities[][2] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  const std::string bytes(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
  std::string plain;
  for (size_t i = 0; i < bytes.size();) {
    bool replaced = false;
    for (const auto& entity : kEntities) {
      if (bytes.compare(i, std::strlen(entity[0]), entity[0]) == 0) {
        // What is written here is not scanned again, so "&amp;lt;" gives "&lt;" and not "<".
        plain += entity[1];
        i += std::strlen(entity[0]);
        replaced = true;
        break;
      }
    }
    if (!replaced) plain += bytes[i++];
  }
  if (plain.size() == bytes.size()) return;
  text.SetLength(0);
  text.Append(plain.data(), static_cast<int>(plain.size()));
}

void TextFromPage(const char16_t* text, size_t length, TextString& out) {
  std::u16string units;
  units.reserve(length);
  // A NUL ends the text even when length says more.
  for (size_t i = 0; i < length && text[i] != 0; ++i) {
    if (text[i] == u'\u20AC') units += u"&#8364;";
    else units += text[i];
  }
  out.Assign(Utf16ToGbkWithReferences(units.data(), units.size()).c_str());
  if (USEGBK) out.ToSimplified();
}

void NoteTextFromPage(BSTR text, TextString& out) {
  TextFromPage(text ? text : u"", text ? SysStringLen(text) : 0, out);
}

// out must hold null or a BSTR that may be freed, since its old value is released first; for empty
// text it stays null. The change to traditional characters is made in the caller's text itself.
void TextToPage(TextString& text, BSTR& out) {
  SysFreeString(out);
  out = nullptr;
  if (text.GetLength() == 0) return;
  if (USEGBK) text.ToTraditional();
  std::u16string wide = GbkWithReferencesToUtf16(text.GetBuffer(), text.GetLength());
  if (!wide.empty()) out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

void KeepFormattingOnly(TextString& text) {
  const std::string safe = FormattingOnly(std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength())));
  text.SetLength(0);
  text.Append(safe.data(), static_cast<int>(safe.size()));
}
