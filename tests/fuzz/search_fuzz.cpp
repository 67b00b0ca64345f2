// The full-text search over a search corpus of any bytes.
//
// Parts: the corpus ("hgbk.txt"), the words and the exclusions (UTF-16LE
// code units, as a page passes them), the range (text), a byte whose low
// bit asks for the verse texts.
// Invariants: the search writes its page (under the sanitizers of the
// replay build: without reading or writing out of bounds); over a corpus
// without markup of its own, each verse listed with its text holds every
// word wrapped in red.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/TextString.h"
#include "component/Forzvq.h"
#include "fuzz_support.h"
#include "platform/base/bstr.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/gbk.h"

namespace {

// Settings with the book names and the messages of a search.
std::string Settings() {
  std::string names;
  for (int b = 1; b <= 66; ++b) names += std::string(b > 1 ? "," : "") + "B" + std::to_string(b % 10) + "。";
  std::string messages;
  for (int i = 0; i < 47; ++i) messages += (i ? "," : "") + std::string("message ") + std::to_string(i);
  return "[config]\r\nUSEGBK=0\r\nTXTSYSPTH=sys\\\r\nMAXSEARCH=30\r\nSEARCH=\r\nEXCLUSIVE=\r\n"
         "CSSBGCOLOR=0#000000,1#111111,2#222222,3#333333,4#444444,5#FFFFF0\r\nCNAME=" +
         names + "\r\nCMPSTR=\"" + messages + "\"\r\n";
}

BSTR Bstr(const std::u16string& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// The words as the search looks for them and shows them: in simplified
// characters; empty when some word is not a plain Chinese character or
// characters that GBK has (or is the name the search may look for in
// another form).
std::vector<std::u16string> PlainWords(const std::u16string& typed) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (size_t i = 0; i <= typed.size(); ++i) {
    if (i == typed.size() || typed[i] == u' ') {
      if (word.empty()) return {};
      TextString gbk(Utf16ToGbk(word).c_str());
      gbk.ToSimplified();
      words.push_back(GbkToUtf16(gbk.GetBuffer(), static_cast<size_t>(gbk.GetLength())));
      word.clear();
      continue;
    }
    if (typed[i] < 0x4E00 || typed[i] > 0x9FA5 || typed[i] == u'\u4E0A') return {};
    word += typed[i];
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 15) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 5);
  const std::string& root = fuzz::FreshRoot();
  fuzz::MakeFolders(root + "/cfg/sys");
  fuzz::WriteFile(root + "/cfg/bible.ini", Settings());
  const std::string& corpus = parts[0];
  fuzz::WriteFile(root + "/cfg/sys/hgbk.txt", corpus);
  std::u16string words = fuzz::Units(parts[1]), exclusions = fuzz::Units(parts[2]);
  words.erase(std::find(words.begin(), words.end(), u'\0'), words.end());
  exclusions.erase(std::find(exclusions.begin(), exclusions.end(), u'\0'), exclusions.end());
  const bool texts = !parts[4].empty() && (parts[4][0] & 1);

  Forzvq engine(root.c_str());
  dom::FakeWindow results, caller;
  BSTR r = Bstr(fuzz::Units(parts[3] + std::string(parts[3].size() % 2, '\0'))), w = Bstr(words),
       x = Bstr(exclusions);
  engine.SearchWord(r, w, x, texts ? 1 : 0, &results, &caller);
  SysFreeString(r);
  SysFreeString(w);
  SysFreeString(x);
  const std::u16string page = results.document.body->innerHtml;
  fuzz::Check(!page.empty(), "the search writes its page");

  const std::vector<std::u16string> plain = PlainWords(words);
  const bool markup = corpus.find_first_of(std::string("<&\x04\r", 4)) != std::string::npos;
  if (!texts || plain.empty() || markup) return 0;
  // The entries after the summary's "<br>", one a line.
  const std::u16string lineEnd = u"<br>\r\n";
  size_t at = page.find(u"<br>");
  for (at = page.find(u"<a href=", at); at != std::u16string::npos; at = page.find(u"<a href=", at)) {
    size_t end = page.find(lineEnd, at);
    fuzz::Check(end != std::u16string::npos, "each verse listed ends its line", Utf16ToGbk(page));
    const std::u16string entry = page.substr(at, end - at);
    for (const std::u16string& word : plain)
      fuzz::Check(entry.find(u"<font color=red>" + word + u"</font>") != std::u16string::npos,
                  "each verse listed holds every word in red", Utf16ToGbk(entry));
    at = end;
  }
  return 0;
}
