/*
 * Turns one text into a freshly allocated argc/argv pair in two stages. A single scan, steered by
 * a quote flag and a one-character escape flag, collects the tokens; the arrays are then built
 * from the finished list, because argv's size depends on the token count.
 */
#include "KrSplitArguments.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

char* Duplicate(const std::string& s)
{
    char* copy = new char[s.size() + 1];
    std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

} // namespace

void SplitArguments(const char* text, const char* programPath, int& argc, char**& argv)
{
    if (!text)
        text = "";
    if (!programPath)
        programPath = "";

    std::vector<std::string> tokens;
    std::string token;
    bool inQuote = false;
    bool escape = false;
    // The terminating zero is scanned too: it always ends the token in progress.
    for (const char* p = text;; ++p) {
        const char c = *p;
        const bool quote = c == '"' && !escape;
        const bool separator = c == ' ' && !escape;
        bool opening = false;
        bool closing = false;
        if (quote) {
            inQuote = !inQuote;
            opening = inQuote;
            closing = !inQuote;
        }
        const bool escapeStarts = c == '\\' && !escape;
        // The flag lasts for one character. A backslash that is itself escaped starts no new
        // escape, so a doubled backslash gives one literal backslash.
        escape = escapeStarts;

        if ((separator && !token.empty() && !inQuote) || closing || c == '\0') {
            tokens.push_back(token);
            token.clear();
            if (c == '\0')
                break;
            continue;
        }
        if (opening || (separator && !inQuote && token.empty()) || escapeStarts)
            continue;
        token += c;
    }

    // Counts the program path and the tokens, but not the null entry.
    argc = int(tokens.size()) + 1;
    // One extra null entry, as a process's own argv has after its last argument.
    argv = new char*[tokens.size() + 2];
    argv[0] = Duplicate(programPath);
    for (std::size_t i = 0; i < tokens.size(); ++i)
        argv[i + 1] = Duplicate(tokens[i]);
    argv[tokens.size() + 1] = nullptr;
}
