#pragma once
// Code pages of drawings (DWGCODEPAGE, SYSCODEPAGE) by the kit's numbers.
#include "OdaCommon.h"

enum OdCodePageId : OdInt32
{
    CP_UNDEFINED = 0,
    CP_ASCII = 1,
    CP_ANSI_1252 = 30,
};
