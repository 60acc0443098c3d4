// The C interface's real-to-text and angle-to-text conversions.
#include "KrHvtWrapper.h"
#include <doctest/doctest.h>
#include <cmath>
#include <limits>

TEST_CASE("the C interface turns reals and angles into text by mode and precision")
{
    const CHvtWrapper api;
    const struct
    {
        bool angle;
        double value;
        int mode, precision, status;
        const char* text;
    } cases[] = {
        {false, 1234.5678, 2, 2, 5100, "1234.57"},
        {false, -0.5, 2, 0, 5100, "-0"},
        {false, 1234.5678, 1, 3, 5100, "1.235E+03"},
        {false, 2.0, 2, 20, 5100, "2.00000000"}, // precision at most 8
        {false, 1e300, 2, 2, -5001, ""},          // longer than 99 characters
        {false, std::numeric_limits<double>::infinity(), 2, 2, -5001, ""},
        {false, 1.0, 4, 2, -5001, ""},            // architectural: not served
        {true, std::atan(1.0), 0, 1, 5100, "45.0"},
        {true, std::atan(1.0), 2, 0, 5100, "50g"},
        {true, 1.5, 3, 2, 5100, "1.50r"},
        {true, 1.5, 1, 2, -5001, ""},
    };
    for (const auto& c : cases) {
        CAPTURE(c.value);
        CAPTURE(c.mode);
        CKrString text;
        const int status = c.angle ? api.AngleToText(c.value, c.mode, c.precision, text)
                                   : api.RealToText(c.value, c.mode, c.precision, text);
        CHECK(status == c.status);
        if (status == 5100)
            CHECK(text == QString::fromLatin1(c.text));
    }
}
