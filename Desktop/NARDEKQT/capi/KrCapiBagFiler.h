#pragma once
// The bag filer as the rest of the program reaches it: its registration and
// the factory behind the system services' CreateBagFiler.
#include "KrDatabase.h"
#include "OdResBuf.h"

// The run-time classes "CKrBagFiler" and "CKrBagFilerImpl"; OdError 315 when
// registered twice, 255 when removed unregistered.
void KrRegisterBagFilerClasses();
void KrUnregisterBagFilerClasses();
// A new bag filer over the database with the format version (mode), whether
// defaults are included (flag not 0) and, to read, the chain as the C
// interface's records (converted; the filer keeps the copy).
OdSmartPtr<CKrBagFiler> CreateKrBagFiler(OdDbDatabase* database, int mode, const OdResBuf* chain, int flag);
