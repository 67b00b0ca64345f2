// The built-in page set compiled into the reader, and what the "res"
// addresses of the page views serve.
#pragma once
#include <cstddef>
#include <string>

struct PageResource {
  const char* name;
  const unsigned char* data;
  size_t size;
};

// The generated table, ended by an entry without a name.
extern const PageResource kPageResources[];

// The resource of that name, compared without regard to case (ASCII) and
// without trailing blanks; null when there is none.
const PageResource* FindPageResource(const std::string& name);
// The MIME type of a resource by its extension.
const char* PageMimeType(const std::string& name);

// The bytes of a file below the cfg folder (a native folder) that a page
// references by a path relative to it (already percent-decoded): refused,
// like every name below the installation, when a name of it is "..", empty
// or absolute once "\" counts as "/", or when it leads outside cfg through
// a link.
bool ReadInstalledFile(const std::string& cfgFolder, const std::string& relativeUtf8, std::string& bytes);

// What a "res" address serves. `path` is the program's path, "/" and the
// page name: a built-in page, else a file under cfg (the pictures pages
// reference, by a relative path without ".."), else for a page name a short
// note that this installation lacks the page. False when there is nothing.
bool ResolvePage(const std::string& programPath, const std::string& path, std::string* bytes,
                 std::string* mimeType);
// The note shown for a built-in page this installation does not carry.
std::string MissingPageHtml(const std::string& name);
