/*
 * Parses a piece of HTML into a libxml2 tree and walks it depth first, stopping at the first
 * element or attribute that matches a rule. Names and values are squeezed before they are
 * compared, so spacing and letter case cannot hide a match.
 */
#include "tests/fuzz/live_markup.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>

namespace u4test {
namespace {

// Compared as lower case, the form in which the HTML parser stores tag names; "comment" here is an
// element, since comment nodes are skipped by type.
const char* const kRunning[] = {"script", "style",  "iframe", "frame", "frameset", "object", "embed", "applet",
                                "meta",   "link",   "base",   "svg",   "math",     "template", "comment"};
const char* const kAddresses[] = {"href", "src", "data", "action", "formaction", "background", "lowsrc", "dynsrc"};

// Drops spaces, control bytes and 0x7F and lowers ASCII letters, so "Java\tScript:" becomes
// "javascript:"; null gives an empty string.
std::string Squeezed(const char* value) {
  std::string s;
  for (const char* p = value; p && *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c > 0x20 && c != 0x7F) s += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return s;
}

std::string Find(xmlNode* node) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    const char* name = reinterpret_cast<const char*>(node->name);
    for (const char* running : kRunning)
      if (std::strcmp(name, running) == 0) return std::string("<") + name + ">";
    for (xmlAttr* a = node->properties; a; a = a->next) {
      const std::string key = Squeezed(reinterpret_cast<const char*>(a->name));
      // The content comes with character references resolved, in an allocated copy that must be
      // freed.
      xmlChar* raw = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
      const std::string value = Squeezed(reinterpret_cast<const char*>(raw));
      xmlFree(raw);
      if (key.compare(0, 2, "on") == 0) return key;
      bool address = false;
      for (const char* a2 : kAddresses) address = address || key == a2;
      // Only a prefix counts, and "data:image/png" in src is reported too.
      for (const char* scheme : {"javascript:", "vbscript:", "data:"})
        if (address && value.compare(0, std::strlen(scheme), scheme) == 0) return key + "=" + value;
      if (key == "style" && (value.find("expression") != std::string::npos ||
                             value.find("javascript") != std::string::npos))
        return key + "=" + value;
    }
    std::string inner = Find(node->children);
    if (!inner.empty()) return inner;
  }
  return std::string();
}

}  // namespace

std::string LiveMarkup(const std::string& utf8) {
  const std::string text = "<html><body>" + utf8;
  htmlDocPtr doc = htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED);
  if (!doc) return std::string();
  std::string found = Find(doc->children);
  // The result owns its text, so the tree can go.
  xmlFreeDoc(doc);
  return found;
}

}  // namespace u4test
