#pragma once
// The option keywords a finished prompt text lists: the classic bracket
// form ("... [Yes/No] <No>:") or the rich-text options line that the
// prompt builders write.
#include "KrString.h"
#include <utility>
#include <vector>

// The prompt's options in order; with keepAbbreviations an option that
// shows underlined letters is given as "Text,LETTERS" (a keyword
// specification). True when any were found.
bool KrExtractPromptKeywords(const CKrString& prompt, std::vector<CKrString>& keywords, bool keepAbbreviations);

// The options of a prompt as (display text, keyword) pairs: the text is
// the option trimmed, the keyword the one keyword the option's own
// specification gives, else the text.
std::vector<std::pair<CKrString, CKrString>> KrPromptOptionPairs(const CKrString& prompt);
