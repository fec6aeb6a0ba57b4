#pragma once
// Splits a command line into arguments by the usual Windows rules.
#include <string>
#include <vector>

namespace tolv {

// Blanks separate arguments; double quotes group blanks into one; 2n
// backslashes before a quote give n backslashes and the quote groups, 2n+1
// give n backslashes and a literal quote; other backslashes are kept. The
// program name (the first argument) honours quotes only.
std::vector<std::string> SplitCommandLine(const std::string& line);

}  // namespace tolv
