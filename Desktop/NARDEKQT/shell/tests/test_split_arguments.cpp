#include "KrSplitArguments.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>

namespace {

// Splits text and returns every element after the program path.
std::vector<std::string> Split(const char* text, const char* program = "/opt/velmc/velmc")
{
    int argc = -1;
    char** argv = nullptr;
    SplitArguments(text, program, argc, argv);
    REQUIRE(argc >= 1);
    REQUIRE(argv != nullptr);
    CHECK(std::string(argv[0]) == (program ? program : ""));
    CHECK(argv[argc] == nullptr);
    std::vector<std::string> tokens(argv + 1, argv + argc);
    // main keeps its vector for good; here the test owns it.
    for (int i = 0; i < argc; ++i)
        delete[] argv[i];
    delete[] argv;
    return tokens;
}

using Tokens = std::vector<std::string>;

} // namespace

TEST_CASE("SplitArguments: tokens of a text")
{
    struct Case
    {
        const char* text;
        Tokens expected;
    };
    // The rule drops a backslash before an ordinary character, so Windows
    // paths lose their separators ("C:\dir\a.dwg" gives "C:dira.dwg");
    // Linux paths, written with "/", are untouched.
    const Case cases[] = {
        {"", {""}},
        {"a b ", {"a", "b", ""}},
        {"a b", {"a", "b"}},
        {"   a   b", {"a", "b"}},
        {"\"x y\" z", {"x y", "z"}},
        {"\"x y\"", {"x y", ""}},
        {"\"a \\\" b\" c", {"a \" b", "c"}},
        {"\"\" x", {"", "x"}},
        {"\"\"", {"", ""}},
        {"a\\ b", {"a b"}},
        {"a\\\\b", {"a\\b"}},
        {"a\\\"b", {"a\"b"}},
        {"C:\\dir\\a.dwg", {"C:dira.dwg"}},
        {"/home/u/a.dwg /t /home/u/t.dwt", {"/home/u/a.dwg", "/t", "/home/u/t.dwt"}},
        {"ab\"cd ef\"gh", {"abcd ef", "gh"}},
        {"\"open", {"open"}},
        {"a\\", {"a"}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CHECK(Split(c.text) == c.expected);
    }
}

TEST_CASE("SplitArguments: null inputs read as empty texts")
{
    CHECK(Split(nullptr, nullptr) == Tokens{""});
    CHECK(Split(nullptr, "prog") == Tokens{""});
}
