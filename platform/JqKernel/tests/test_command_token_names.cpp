// A variable's name used as a command: found as the variable dictionary
// finds names, whatever the letter case typed.
#include "KrCommandToken.h"
#include "OdaKit.h"
#include <doctest/doctest.h>
#include <string>

TEST_CASE("a variable typed as a command is found by the dictionary's letter-case rule")
{
    // Three situations: a name with one spelling, a pair where one spelling is all capitals, and a
    // pair where neither is.
    const char* const keys[] = {"KrTokMixed", "KrTokPair", "KRTOKPAIR", "KrTokTwin", "krtoktwin"};
    for (const char* key : keys) {
        const OdString name(key);
        odSysVarDictionary()->putInfo(name, OdSysVarInfo::createObject(name, [](OdDbDatabase*) {
                                          return OdResBuf::newRb(kRtShort, OdInt16(1));
                                      }));
    }

    struct Case
    {
        const char* typed;
        const char* command; // the entry's key, empty: no variable command
    };
    // An exact spelling wins. Otherwise "krtokpair" finds the all-capitals key, and "KRTOKTWIN"
    // finds nothing because two keys differ from it only by case. The prefix characters and the
    // trailing space of "'_.KRTOKMIXED " do not take part in the search.
    const Case cases[] = {
        {"KrTokMixed", "KrTokMixed"}, {"krtokmixed", "KrTokMixed"}, {"'_.KRTOKMIXED ", "KrTokMixed"},
        {"KrTokPair", "KrTokPair"},   {"krtokpair", "KRTOKPAIR"},   {"KRTOKPAIR", "KRTOKPAIR"},
        {"krtoktwin", "krtoktwin"},   {"KrTokTwin", "KrTokTwin"},   {"KRTOKTWIN", ""},
    };
    for (const Case& c : cases) {
        const std::string typed = c.typed;
        CAPTURE(typed);
        const CKrCommandToken token{CKrString(c.typed)};
        const bool found = *c.command != '\0';
        CHECK(token.IsSetVarCommand() == found);
        // Stops the case on a mismatch, because the check below dereferences the command.
        REQUIRE(bool(token.GetCommand()) == found);
        if (found)
            CHECK(token.GetCommand()->globalName() == OdString(c.command));
    }

    // The dictionary outlives this case, so the added names are taken out again.
    for (const char* key : keys)
        odSysVarDictionary()->remove(OdString(key));
}
