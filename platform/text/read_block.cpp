/*
 * Hands the request to the system once; a short count or an error reaches the caller unchanged.
 */
#include "platform/text/read_block.h"

#include <unistd.h>

namespace files {

ssize_t ReadBlock(int fd, void* buffer, size_t count, const std::string&) {
  return ::read(fd, buffer, count);
}

}  // namespace files
