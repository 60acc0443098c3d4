#pragma once
// Argument lists of the command-posting operations: type codes, each
// followed by its value when the type carries one, ended by 0 or 5000.
#include "KrString.h"
#include "OdResBuf.h"
#include <initializer_list>
#include <variant>
#include <vector>

// One entry of an argument list: a type code or a value.
using KrResBufItem = std::variant<int, double, CKrString, OdGePoint3d, OdAdsName>;
using KrResBufItems = std::vector<KrResBufItem>;

// Builds the chain: 1000 and 5005 take a text, 5001 a real, 5003 a short,
// 5006 an entity name, 5007 a selection set, 5009 a point, 5010 a long;
// -5001 and -5002 take no value. The list ends at 0 or 5000 (not added). An
// unknown type code, a value of the wrong kind or a missing one throws
// OdError(eInvalidInput): nothing is guessed.
OdResBufPtr BuildResBufList(const KrResBufItems& items);

template <class... Rest>
OdResBufPtr BuildResBufList(int firstType, Rest&&... rest)
{
    return BuildResBufList(KrResBufItems{KrResBufItem(firstType), KrResBufItem(std::forward<Rest>(rest))...});
}
