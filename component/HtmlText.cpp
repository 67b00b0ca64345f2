// Escaping text from data where it enters a page.
#include "component/HtmlText.h"

#include <string>

namespace {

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
  if (static_cast<int>(escaped.size()) == length) return;
  text.SetLength(0);
  text.Append(escaped.data(), static_cast<int>(escaped.size()));
}

}  // namespace

void EscapeHtmlText(TextString& text) { Escape(text, false); }

void EscapeHtmlAttribute(TextString& text) { Escape(text, true); }
