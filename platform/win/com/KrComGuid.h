#pragma once
// GUIDs as text, in both forms the registry uses: "{XXXXXXXX-XXXX-XXXX-
// XXXX-XXXXXXXXXXXX}" (class ids, type libraries) and the same without
// braces (AppIDs in replacement maps). Digits are written upper-case and
// read in either case.
#include "KrComTypes.h"
#include <QString>

QString KrGuidToString(REFGUID guid, bool braces = true);
// Either form; false (and *guid untouched) for anything else.
bool KrGuidFromString(const QString& text, GUID* guid);
// A new random GUID (version 4).
GUID KrNewGuid();

// The COM run time's forms. StringFromGUID2 writes the braced form with its
// terminating null and answers the characters written, 0 when cchMax is
// too small. CLSIDFromString / IIDFromString take the braced form only (a
// ProgID is no class-id string here: CLSIDFromProgID reads the registry)
// and answer CO_E_CLASSSTRING / E_INVALIDARG for anything else.
int StringFromGUID2(REFGUID guid, LPOLESTR lpsz, int cchMax);
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);
