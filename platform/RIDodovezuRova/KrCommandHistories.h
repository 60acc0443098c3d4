#pragma once
// The history stacks of the command library that every drawing database
// keeps in its history: polyline vertex markers ("VERTEXMARKER"), the last
// dimension ("LASTDIM"), the autosave state ("AUTOSAVE"), the multileader
// command settings ("MLEADERCMDSETTINGS") and a drawing file of a higher
// version ("DWG_HIGHER_VERSION"). Each is made with its database and
// deleted through its virtual destructor; the elements belong to whoever
// pushed them.
#include "KrDatabaseReactor.h"
#include "KrHistoryStack.h"
#include "OdSmartPtr.h"

class CKrDatabase;

// A stack of the command library bound to its database.
class CKrCommandHistoryStack : public CKrHistoryStackImpl
{
public:
    explicit CKrCommandHistoryStack(CKrDatabase* database) : m_database(database) {}
    CKrDatabase* GetDatabase() const { return m_database; }

private:
    CKrDatabase* m_database;
};

class CKrPLineVertexHistory : public CKrCommandHistoryStack
{
public:
    using CKrCommandHistoryStack::CKrCommandHistoryStack;
};

class CKrMLeaderCmdSettingsHistory : public CKrCommandHistoryStack
{
public:
    using CKrCommandHistoryStack::CKrCommandHistoryStack;
};

class CKrHigherVersionDWGHistory : public CKrCommandHistoryStack
{
public:
    using CKrCommandHistoryStack::CKrCommandHistoryStack;
};

// Remembers whether the drawing changed since the last autosave.
class CKrAutoSaveHistory : public CKrCommandHistoryStack, public OdStaticRxObject<CKrDatabaseReactor>
{
public:
    using CKrCommandHistoryStack::CKrCommandHistoryStack;
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

private:
    bool m_modified = false;
};

// The dimension drawn last, for the commands that continue from it.
class CKrDimensionHistory : public CKrCommandHistoryStack, public OdStaticRxObject<CKrDatabaseReactor>
{
public:
    using CKrCommandHistoryStack::CKrCommandHistoryStack;
};
