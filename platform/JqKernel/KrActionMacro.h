#pragma once
// Action macros: a named list of action records that is also a command,
// so that typing its name plays it back; and the manager that keeps them
// as "*.am" files in the folder named by the host variable ACTPATH.
#include "KrActionRecords.h"
#include "KrString.h"

class CKrHostAppServices;

class CKrActionMacro
{
public:
    // The command group of every macro's command.
    static constexpr const char* GroupName = "ACTION_MACROS";

    virtual ~CKrActionMacro() = default;
    virtual CKrString GetName() const = 0;
    virtual int GetRecordCount() const = 0;
    // Index at or past the count: OdError(eInvalidIndex).
    virtual const CKrActionRecordPtr& GetRecordAt(int index) const = 0;
    virtual CKrActionRecordPtr& GetRecordAt(int index) = 0;
};

class CKrActionMacroManager
{
public:
    virtual ~CKrActionMacroManager() = default;
    // "ActionMacro%03d" with the next number (1 at first), which then grows.
    virtual CKrString NewMacroName() = 0;
    virtual int GetMacroCount() const = 0;
    // The macro of that name, ignoring case; null when there is none.
    virtual CKrActionMacro* FindMacro(const CKrString& name) const = 0;
    // Null for an index at or past the count.
    virtual CKrActionMacro* GetMacroAt(int index) const = 0;
    // A new macro of copies of the records that macros keep (commands,
    // prompts, selections and property changes), registered as a command
    // and, with save, written to its file at once. False, with nothing
    // added, for a name that is not a valid macro name (one a file name
    // cannot hold, or one the command line cannot take as a command) or
    // that is in use by a command or a macro; false when the file could not be written (the
    // macro stays).
    virtual bool AddMacro(const CKrActionRecordArray& records, const CKrString& name, bool save) = 0;
    // Removes the macro, its command and its file.
    virtual void DeleteMacro(const CKrString& name) = 0;
    // False, changing nothing, for an unknown macro, an invalid or used new
    // name, or a file that could not be renamed.
    virtual bool RenameMacro(const CKrString& oldName, const CKrString& newName) = 0;
    // A copy of the macro under the new name, written to its file at once;
    // false as for AddMacro.
    virtual bool CopyMacro(const CKrString& sourceName, const CKrString& newName) = 0;
    // Posts the macro's name as a command to the active document.
    virtual void RunMacro(const CKrString& name) = 0;

    // Lists the macros of the action folder (null host: the registered
    // services' host services), each by the name its file gives, and
    // registers the record classes; a macro's records are read when first
    // needed. The shut-down writes back the macros changed since they were
    // read or written, and releases them.
    virtual void LoadMacros(CKrHostAppServices* host = nullptr) = 0;
    virtual void UnloadMacros(CKrHostAppServices* host = nullptr) = 0;

    // Why a name cannot name a new macro, as a sentence for the user;
    // empty when it can.
    virtual CKrString CheckNewMacroName(const CKrString& name) const = 0;
    // The file that keeps the macro of that name (empty without an action
    // folder).
    virtual CKrString GetMacroFilePath(const CKrString& name) const = 0;
};
