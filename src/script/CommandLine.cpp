/*
 * Walks the line once with a single index, first taking the program name, then one argument per
 * round of the outer loop. The quoted flag decides whether a blank ends an argument, and it starts
 * afresh for each one.
 */
#include "script/CommandLine.h"

namespace tolv {

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    auto skipBlanks = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
    };
    skipBlanks();
    // An empty or blank line gives no arguments at all, not an empty program name.
    if (i == n) return args;
    // The program name: quotes toggle, backslashes are plain.
    std::string program;
    bool quoted = false;
    for (; i < n && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else {
            program.push_back(line[i]);
        }
    }
    args.push_back(program);
    for (;;) {
        skipBlanks();
        if (i == n) break;
        std::string arg;
        quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    // Three backslashes and a quote give one backslash and a literal quote. After
                    // two, the quote is left in place for the next round, which toggles quoting.
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (line[i] == '"') {
                // "" inside quotes is a literal quote.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    // Quoting stays on here, so "a""b" gives the single argument a"b.
                    arg.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(line[i++]);
            }
        }
        // Pushed even when empty, so a bare "" still counts as an argument.
        args.push_back(arg);
    }
    return args;
}

}  // namespace tolv
