/*
 * Gives the history entry's name one definition that all includers of the header share.
 */
#include "KrFindFileDatabaseCache.h"

const char* const CKrFindFileDatabaseCache::kEntryName = "FINDFILEDATA";
