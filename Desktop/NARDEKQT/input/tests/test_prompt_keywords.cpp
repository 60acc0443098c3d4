// Reading the options back from a finished prompt text.
#include "KrInputTestWorld.h"
#include "KrPromptKeywords.h"
#include "KrUserIOImpl.h"
#include <doctest/doctest.h>
#include <vector>

namespace {
// Returns the options trimmed and as standard strings, so that whole lists can be compared. It
// also checks that the extractor's result is true exactly when it found something.
std::vector<std::string> promptKeywordsOf(const CKrString& prompt, bool keepAbbreviations)
{
    std::vector<CKrString> found;
    const bool any = KrExtractPromptKeywords(prompt, found, keepAbbreviations);
    std::vector<std::string> out;
    for (const CKrString& item : found)
        out.push_back(item.trimmed().toStdString());
    CHECK(any == !out.empty());
    return out;
}
} // namespace

TEST_CASE("prompt keywords: the bracket form, plain prompts and the object-snap follow-ups")
{
    using List = std::vector<std::string>;
    // Only the bracketed list counts; the default in angle brackets after it is not an option.
    CHECK(promptKeywordsOf("\nDelete the layer? [Yes/No] <No>:", false) == List{"Yes", "No"});
    // Leading blanks and line feeds are skipped and markup inside the brackets is removed. No
    // abbreviation is added, although it is asked for.
    CHECK(promptKeywordsOf("  \n\n Mode [<b>Fit</b>/Stretch]:", true) == List{"Fit", "Stretch"});
    CHECK(promptKeywordsOf("Specify next point:", false).empty());
    CHECK(promptKeywordsOf("a &lt; b &amp; c", false).empty());
    CHECK(promptKeywordsOf("\nof ", false).empty());
    CHECK(promptKeywordsOf("\nTO ", false).empty());
    CHECK(promptKeywordsOf("", false).empty());
}

TEST_CASE("prompt keywords: the rich-text prompts the user input writes give their options back")
{
    using List = std::vector<std::string>;
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    const CKrString yes("Yes");
    // The keywords are given afresh before each prompt, so each text is built from a request of
    // its own.
    io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
    const CKrString comma = io.FormatPrompt("Go on");
    io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
    const CKrString withDefault = io.FormatTextPrompt("Go on", &yes);
    io.InitGet(0, {"_Yes", "_No"}, {"Yes", "No"});
    io.SetKeywordListNote("all");
    const CKrString withNote = io.FormatPrompt("Go on");
    io.SetKeywordListNote(CKrString());
    io.InitGet(0, {"_Window", "_Crossing", "_M2P"}, {"Window", "Crossing", "M2P"});
    const CKrString threeOr = io.FormatOptionPrompt(nullptr, nullptr);
    io.InitGet(0);
    const CKrString none = io.FormatPrompt("Pick a point.");

    // The note is coloured like an option, yet it must not come back as one.
    for (const CKrString& prompt : {comma, withDefault, withNote}) {
        CAPTURE(prompt.toStdString());
        CHECK(promptKeywordsOf(prompt, false) == List{"Yes", "No"});
        // The abbreviation is the underlined part: "<u>Y</u>es" gives "Yes,Y".
        CHECK(promptKeywordsOf(prompt, true) == List{"Yes,Y", "No,N"});
    }
    CHECK(promptKeywordsOf(threeOr, false) == List{"Window", "Crossing", "M2P"});
    // M2P has no lower-case letters to drop, so its short form is the whole word.
    CHECK(promptKeywordsOf(threeOr, true) == List{"Window,W", "Crossing,C", "M2P,M2P"});
    CHECK(promptKeywordsOf(none, false).empty());

    // The user input hands the prompt's options out with their keywords.
    io.SetPromptText(threeOr, false);
    const auto options = io.GetPromptOptions(true);
    REQUIRE(options.size() == 3);
    CHECK(options[0] == std::make_pair(CKrString("Window"), CKrString("Window")));
    CHECK(options[2] == std::make_pair(CKrString("M2P"), CKrString("M2P")));
    // Even with the fallback asked for, the list is empty, since no request is waiting.
    io.SetPromptText(none, false);
    CHECK(io.GetPromptOptions(true).empty());
}
