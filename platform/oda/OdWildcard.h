#pragma once
// The kit's wildcard match of a text against a pattern:
//   #        one digit                   @  one letter
//   .        one character that is neither a letter nor a digit
//   *        any run of characters (also none)
//   ?        any one character
//   ~        at the start of a pattern: anything the rest does not match
//   [...]    one of the characters listed, with ranges such as [a-f];
//            [~...] one character not listed
//   `        the next character as itself
//   ,        separates alternative patterns (the text matches when any does)
// The whole text must match.
#include "OdString.h"

bool odutWcMatch(const OdString& text, const OdString& pattern);
// The same, letter case ignored.
bool odutWcMatchNoCase(const OdString& text, const OdString& pattern);
