// Whole files as bytes, for the tests and benchmarks that make their own
// installations.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace render_files {

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace render_files
