#pragma once
#include <string>
#include <vector>

// A Windows command line is one string that the started program's C runtime
// splits into arguments again: blanks separate, double quotes group, and a
// backslash is literal except in a run just before a double quote, where
// each pair stands for one backslash and an odd one out makes the quote
// literal. BuildCommandLine writes arguments so that they come back exactly.
std::string QuoteArgument(const std::string& argument);
std::string BuildCommandLine(const std::vector<std::string>& arguments);
