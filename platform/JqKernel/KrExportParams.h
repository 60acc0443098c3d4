#pragma once
// The export parameter record that the Wv API helper makes for the Wv API
// module, which reads its fields directly: their order, widths and
// defaults are fixed. Only the flags, the four resolutions and the four
// document-information texts (title, author, subject, keywords) have a
// meaning here; the module owns the meaning of the rest.
#include "OdArray.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include <cstdint>

struct CKrExportParamsEntry
{
    OdString first;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    OdString second;
    OdString third;
};

struct CKrExportParams
{
    std::int64_t value64First = 0;
    std::int32_t number1 = 17;
    OdRxObjectPtr object1;
    OdArray<OdString> texts;
    OdArray<std::int64_t> values;
    OdArray<OdRxObjectPtr> objects;
    std::uint32_t value32First = 0xFFFFFF;
    std::int64_t value64Second = 0;
    std::uint16_t resolution1 = 72;
    std::uint16_t resolution2 = 600;
    std::uint16_t resolution3 = 400;
    std::uint16_t resolution4 = 400;
    std::uint32_t reserved1[3] = {0, 0, 0};
    // Bits 1, 2, 8, 9 and 11.
    std::uint32_t flags = 0xB06;
    std::uint32_t reserved2[2] = {0, 0};
    OdString title;
    OdString author;
    OdString subject;
    OdString keywords;
    OdString text5;
    OdString text6;
    OdArray<CKrExportParamsEntry> entries;
    std::int16_t shortOption1 = 1;
    std::int8_t byteOption1 = 0;
    std::int32_t number2 = 50;
    std::int64_t reserved64First = 0;
    std::int32_t reserved3 = 0;
    OdRxObjectPtr object2;
    std::int8_t byteOption2 = 0;
    std::uint32_t value32Second = 0xFFFFFF;
    std::int32_t reserved4 = 0;
    std::int32_t number3 = 2;
    std::int16_t shortOption2 = 0;
    std::int8_t byteOption3 = 0;
    std::int32_t reserved5 = 0;
    std::int64_t reserved64Second = 0;
    std::int32_t reserved6 = 0;
    std::int16_t shortOption3 = 0;
    std::int8_t byteOption4 = 0;
    std::int32_t number4 = 41;
    OdString text9;
    OdString text10;
    std::int8_t byteOption5 = 0;
    std::int32_t reserved7 = 0;
    OdArray<OdRxObjectPtr> objects2;
    std::int16_t shortOption4 = 0;
    std::int32_t reserved8 = 0;
};
