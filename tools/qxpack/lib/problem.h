#pragma once
#include <string>

namespace qxpack {

// A mistake in the vendor's input: which file, where in it, which key, and
// what is wrong. Every reader stops at the first one and hands it back, so
// the user always learns the file and the key to fix.
struct Problem {
  std::string file;
  int line = 0;    // 1-based; 0 when the mistake is about the file as a whole
  int column = 0;  // 1-based, in characters; 0 when unknown
  std::string key;
  std::string message;

  // "file:line:column: key: message", leaving out the parts that are unknown.
  std::string Format() const;
};

// Fills a problem and answers false, so that readers can write
// `return Fail(problem, ...)`.
bool Fail(Problem& problem, std::string file, std::string key, std::string message,
          int line = 0, int column = 0);

}  // namespace qxpack
