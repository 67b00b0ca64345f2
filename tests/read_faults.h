// Reads that fail as a disk may: a test program that links the library
// read_faults has every read of files::ReadWhole go through the function
// set here. The shipped programs read with the platform's plain read.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace read_faults {

// Reads `count` bytes of `fd` (the file `path`) or fails as the test wants.
using ReadFunction = ssize_t (*)(int fd, void* buffer, size_t count, const std::string& path);

// Null puts back the system's read.
void SetReadFunction(ReadFunction function);

}  // namespace read_faults
