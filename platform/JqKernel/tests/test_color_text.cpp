// Colours written as text, read and written by the kernel's one reader.
#include "KrColorText.h"
#include <doctest/doctest.h>

TEST_CASE("colour text: words, indexes and true colours are read; anything else leaves the colour")
{
    // Every refused row expects this same value back, so a reader that stored channels before
    // noticing bad input would show: "10,20" would leave 10,20,3 instead of 1,2,3.
    const OdCmEntityColor start(1, 2, 3);
    struct Case
    {
        const char* text;
        bool read;
        OdCmEntityColor expected;
    };
    // A lone number is an index from 0 to 256, both ends included, and three numbers are channels
    // up to 255. So "256" is read while "257" and "300,0,0" are refused.
    const Case cases[] = {
        {"ByLayer", true, OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer)},
        {"bylayer", true, OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer)},
        {"BYBLOCK", true, OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock)},
        {"7", true, OdCmEntityColor::byACI(7)},
        {"0", true, OdCmEntityColor::byACI(0)},
        {"256", true, OdCmEntityColor::byACI(256)},
        {"255,128,0", true, OdCmEntityColor(255, 128, 0)},
        {"0,0,0", true, OdCmEntityColor(0, 0, 0)},
        // Refused: past the ranges, malformed, or padded.
        {"257", false, start},
        {"999", false, start},
        {"abc", false, start},
        {"1,2", false, start},
        {"-1", false, start},
        {"", false, start},
        {"ByLayer ", false, start},
        {" 7", false, start},
        {"300,0,0", false, start},
        {"10,20", false, start},
        {"1,2,3,4", false, start},
        {"1,,3", false, start},
        {"1, 2,3", false, start},
        {"+1,2,3", false, start},
    };
    for (const Case& c : cases)
    {
        CAPTURE(c.text);
        // Set afresh for each row, so that a colour read by one row cannot pass for the result of
        // the next.
        OdCmEntityColor color = start;
        CHECK(KrReadColorText(QString::fromLatin1(c.text), color) == c.read);
        CHECK(color == c.expected);
    }
}

TEST_CASE("colour text: every colour written as text reads back as itself")
{
    const OdCmEntityColor colors[] = {OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer),
                                      OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock),
                                      OdCmEntityColor::byACI(1), OdCmEntityColor::byACI(256),
                                      OdCmEntityColor(255, 0, 9)};
    for (const OdCmEntityColor& c : colors)
    {
        const QString text = KrColorToText(c);
        CAPTURE(text.toStdString());
        OdCmEntityColor read;
        CHECK(KrReadColorText(text, read));
        CHECK(read == c);
    }
    // A colour of method kNone has no text form. It is kept out of the list above because the
    // reader refuses the empty text.
    CHECK(KrColorToText(OdCmEntityColor::byMethod(OdCmEntityColor::kNone)).isEmpty());
    // The exact text is checked too, since a round trip alone would still pass if writer and
    // reader shared the same wrong channel order.
    CHECK(KrColorToText(OdCmEntityColor(255, 128, 0)) == QStringLiteral("255,128,0"));
}
