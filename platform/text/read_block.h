// The one read of files::ReadWhole. It has a file of its own (read_block.cpp,
// a plain read(2)) so that a program may link another definition in its
// place: the tests' build links one whose reads fail as a disk may.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace files {

// Reads up to `count` bytes of `fd`, the file `path`, as read(2) does.
ssize_t ReadBlock(int fd, void* buffer, size_t count, const std::string& path);

}  // namespace files
