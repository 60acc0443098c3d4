/*
 * Turns a doctest assertion's data into one line of text for the kernel's assert function.
 */
#include "KrTestUtils.h"
#include <doctest/doctest.h>
#include <string>

void doctest_assert_handler(const doctest::AssertData& data)
{
    // "CHECK( a == b )", then what the values were or what was thrown.
    std::string text = doctest::assertString(data.m_at);
    text += "( ";
    text += data.m_expr ? data.m_expr : "";
    text += " )";
    if (data.m_threw) {
        text += " threw ";
        text += data.m_exception.c_str();
    } else if (data.m_decomp.size() > 0) {
        // With a = 1 and b = 2 this gives "CHECK( a == b ) with 1 == 2".
        text += " with ";
        text += data.m_decomp.c_str();
    }
    const KrDoctest::AssertFunc f = KrDoctest::GetAssertFunc();
    (f ? f : &KrDoctest::PreDefFunc::FuncRelease)(text.c_str(), data.m_file, data.m_line);
}
