#pragma once
// The conversion of the kit's result buffers into the C interface's wide
// records, for the program's own callers (the interface's OdResBufToHvt
// is it with the object's drawing).
#include "KrAPI.h"

class OdDbDatabase;
class OdResBuf;

// A new wide chain in *result from the kit's chain (left as it is): each
// buffer by its code's class, object ids as the names of `database`'s
// objects. Without `extendedData` the chain ends before extended data (a
// -3 or a code 1001 to 1999); with it and `markers` a -3 record goes before
// the first 1001. 5100; -5001 for a null chain; -5000, nothing handed out,
// when a record cannot be made.
int KrConvertOdResBufToHvt(const OdResBuf* chain, hvt_resbufW** result, OdDbDatabase* database, bool extendedData,
                           bool markers);
