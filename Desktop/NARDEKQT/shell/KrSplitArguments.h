#pragma once
// Rebuilds an argument vector from one 8-bit text (the NardekArgs value).

// Splits text at blanks outside double quotes; a backslash makes the next
// character literal and is dropped. argv receives a new array of argc new
// strings, a copy of programPath first and then the tokens in order,
// followed by a null entry. The array and its strings are never freed (they
// live until the process ends). A null text reads as empty, a null
// programPath as "".
void SplitArguments(const char* text, const char* programPath, int& argc, char**& argv);
