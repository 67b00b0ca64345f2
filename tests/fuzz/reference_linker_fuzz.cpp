// The reference linker over random Chinese text: book names, chapter and
// verse numbers, the words and marks of references and other characters,
// put together by the input, linked as a loaded text and as a preview's
// text is.
//
// Parts: the tokens (each input byte picks one), the default chapter key,
// flags (first byte: bit 0 expanding parenthesised references).
// Invariants: the sanitizers' (no overrun, no undefined behaviour, no
// endless loop within the time limit).
#include <cstdint>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "fuzz_support.h"

namespace {

const char kSettings[] =
    "[config]\r\nREADMODEL=0\r\nTXTSYSPTH=sys\\\r\nSYSKEY=veltaribook\r\nCMPSTR=没有找到注解。,本章,本篇,篇,章,没有找到经文。\r\n"
    "CNAME=创。,出。,利。,民。,申。,书。,士。,得。,撒上,撒下,王上,王下,代上,代下,拉。,尼。,斯。,伯。,诗。,箴。,传。,歌。,赛。,耶。,哀。,结。,但。,何。,珥。,摩。,俄。,拿。,弥。,鸿。,哈。,番。,该。,亚。,玛。,太。,可。,路。,约。,徒。,罗。,林前,林后,加。,弗。,腓。,西。,帖前,帖后,提前,提后,多。,门。,来。,雅。,彼前,彼后,约壹,约贰,约叁,犹。,启。\r\n";

// The pieces random text is made of.
const char* const kTokens[] = {
    "创", "出", "撒上", "王下", "诗", "太", "约", "林前", "提后", "犹", "启", "约壹", "约二",
    "1", "2", "3", "9", "10", "12", "19", "50", "119", "150", "176", "0",
    "章", "节", "篇", "至", "到", "及", "和", "又", "见", "参",
    ":", "：", "-", "－", "~", ",", "，", "、", ";", "；", ".", "。", " ", "　",
    "(", ")", "（", "）", "[", "]", "【", "】", "<", ">", "<a href=01001>", "</a>", "\r\n",
    "上", "下", "前", "后", "壹", "贰", "一", "二", "三", "的", "话", "神", "耶和华", "\xD6", "\x01",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  std::vector<std::string> parts = fuzz::Parts(data, size, 3);
  const std::string& root = fuzz::FreshRoot();
  fuzz::WriteFile(root + "/cfg/bible.ini", kSettings);
  const int flags = parts[2].empty() ? 0 : static_cast<unsigned char>(parts[2][0]);
  std::string text;
  for (unsigned char c : parts[0]) text += kTokens[c % (sizeof kTokens / sizeof kTokens[0])];

  fuzz::WriteFile(root + "/cfg/sys/veltaribook.txt",
                  "01001:=\r\n$1起初神创造天地。\r\n$2地是空虚混沌。\r\n$3神说要有光。\r\n"
                  "19023:=\r\n$1耶和华是我的牧者。\r\n$2他使我躺卧在青草地上。\r\n");
  Forzvq engine(root.c_str());
  engine.BuildIndex(false, TextString("sys\\veltaribook"), TextString(":="));
  TextString loaded;
  loaded.Append(text.data(), static_cast<int>(text.size()));
  TextString key;
  key.Append(parts[1].data(), static_cast<int>(parts[1].size()));
  engine.LinkLoadedReferences(loaded, key);

  TextString paren;
  paren.Append(text.data(), static_cast<int>(text.size()));
  engine.LinkParenReferences(paren, (flags & 1) != 0);
  return 0;
}
