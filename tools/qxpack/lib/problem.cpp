#include "tools/qxpack/lib/problem.h"

namespace qxpack {

std::string Problem::Format() const {
  std::string text = file;
  if (line > 0) {
    text += ":" + std::to_string(line);
    if (column > 0) text += ":" + std::to_string(column);
  }
  if (!key.empty()) text += ": " + key;
  text += ": " + message;
  return text;
}

bool Fail(Problem& problem, std::string file, std::string key, std::string message, int line,
          int column) {
  problem.file = std::move(file);
  problem.key = std::move(key);
  problem.message = std::move(message);
  problem.line = line;
  problem.column = column;
  return false;
}

}  // namespace qxpack
