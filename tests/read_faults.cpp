// Takes the place of the platform's files::ReadBlock (read_block.cpp) in the
// test programs that link it: an object file is linked whole, so the static
// library's member of the same name is never pulled in.
#include "tests/read_faults.h"

#include <unistd.h>

#include "platform/text/read_block.h"

namespace read_faults {
namespace {
ReadFunction g_read = nullptr;
}  // namespace

void SetReadFunction(ReadFunction function) { g_read = function; }

}  // namespace read_faults

namespace files {

ssize_t ReadBlock(int fd, void* buffer, size_t count, const std::string& path) {
  return read_faults::g_read ? read_faults::g_read(fd, buffer, count, path) : ::read(fd, buffer, count);
}

}  // namespace files
