/*
 * Recognises a drawing by its first six bytes: "AC10" and two decimal digits, as in "AC1032".
 */
#include "OdDbDatabase.h"
#include <cctype>

bool odDbHasDwgSignature(const char* data, std::size_t size)
{
    return data && size >= 6 && data[0] == 'A' && data[1] == 'C' && data[2] == '1' && data[3] == '0' &&
           std::isdigit(static_cast<unsigned char>(data[4])) && std::isdigit(static_cast<unsigned char>(data[5]));
}
