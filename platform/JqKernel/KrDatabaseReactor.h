#pragma once
// A reactor of the program's drawing database: the kit's database reactor
// and, for every drawing variable, a will-change and a changed
// notification of its own (headerSysVar_<NAME>_WillChange and
// headerSysVar_<NAME>_Changed), quasi variables first, then the plain ones,
// each run in id order. The defaults do nothing.
#include "KrDatabaseVariables.h"
#include "OdDbDatabase.h"

class CKrDatabaseReactor : public OdDbDatabaseReactor
{
public:
#define KR_DB_REACTOR_PAIR(NAME, ...)                                  \
    virtual void headerSysVar_##NAME##_WillChange(const OdDbDatabase*) {} \
    virtual void headerSysVar_##NAME##_Changed(const OdDbDatabase*) {}
    KR_DATABASE_VARIABLES(KR_DB_REACTOR_PAIR)
#undef KR_DB_REACTOR_PAIR
};

// One variable's notification, called on a reactor with the database.
using KrHeaderSysVarNotification = void (CKrDatabaseReactor::*)(const OdDbDatabase*);
