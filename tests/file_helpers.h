// Whole files for tests: what a file holds, a file written in one go, and
// one line of a text.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace vantra::test {

// The bytes of the file; "" when it cannot be read.
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file with `data`, byte for byte.
inline void Put(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Line n (1-based) of a CR LF or LF text, without its line end.
inline std::string LineOf(const std::string& text, int n) {
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < n && std::getline(in, line); ++i) {
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace vantra::test
