#pragma once
// tolvarine --check: reads a game's script as the loader does and reports
// what can be seen wrong without running it: labels named and missing,
// command words that are neither built in nor defsub'd, *define or *start
// missing, define-only commands outside *define, literal arguments of the
// wrong kind, literal file names found neither in the folder nor in the
// archives, a for without its next.
#include <filesystem>
#include <string>
#include <vector>

namespace tolv {

class Platform;

struct LintFinding {
    std::string
        file;  // "0.txt", "01.txt", "tolvarn.dat"; the folder's name for a loader error without one
    int line = 0;
    std::string message;  // UTF-8
};

// The findings in script order; a script the loader refuses gives one
// finding, the loader's own message. The script is read on `platform`
// (headless: a loader error's box is answered and kept there).
std::vector<LintFinding> CheckGame(Platform& platform, const std::filesystem::path& folder,
                                   const std::string& dataKey);

// "FILE:LINE: message" lines, one a finding.
std::string FindingLines(const std::vector<LintFinding>& findings);
// {"findings": [{"file", "line", "message"}...], "count": N}
std::string FindingsJson(const std::vector<LintFinding>& findings);

}  // namespace tolv
