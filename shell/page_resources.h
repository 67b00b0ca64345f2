// The built-in page set compiled into the reader.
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
