#pragma once
// The action-macro manager: the macros of the action folder (host variable
// ACTPATH), one "*.am" file each, every one registered as a command of the
// group CKrActionMacro::GroupName while loaded.
//
// A macro's name is its command's name and its file's: any name a file may
// have that the command line can take as a command (KrMacroNameProblem),
// and neither a command's nor another macro's name (letter case aside).
// Names that break this, from a caller or from a file, are refused and
// logged.
#include "KrActionMacroImpl.h"
#include "KrActionsModule.h"

class CKrActionMacroManagerImpl : public CKrActionMacroManager
{
public:
    CKrActionMacroManagerImpl() = default;
    // Unregisters the commands of the macros still loaded (nothing is written).
    ~CKrActionMacroManagerImpl() override;
    CKrActionMacroManagerImpl(const CKrActionMacroManagerImpl&) = delete;
    CKrActionMacroManagerImpl& operator=(const CKrActionMacroManagerImpl&) = delete;

    // The default action folder: the user data folder followed by "/Actions/".
    static CKrString DefaultFolder();

    CKrString NewMacroName() override;
    int GetMacroCount() const override { return int(m_macros.size()); }
    CKrActionMacro* FindMacro(const CKrString& name) const override;
    CKrActionMacro* GetMacroAt(int index) const override;
    bool AddMacro(const CKrActionRecordArray& records, const CKrString& name, bool save) override;
    void DeleteMacro(const CKrString& name) override;
    bool RenameMacro(const CKrString& oldName, const CKrString& newName) override;
    bool CopyMacro(const CKrString& sourceName, const CKrString& newName) override;
    void RunMacro(const CKrString& name) override;

    // Registers the record classes, sets ACTPATH to the default folder when
    // it is empty, and lists every "*.am" file of that folder, in name order,
    // under the name its "name" attribute gives; a macro's records are read
    // from its file when first needed. Files that begin with no element or
    // whose name is refused are left out (logged).
    void LoadMacros(CKrHostAppServices* host = nullptr) override;
    // Writes each macro changed since it was read or written to its file
    // (failures logged), unregisters the commands, releases the macros and
    // unregisters the record classes.
    void UnloadMacros(CKrHostAppServices* host = nullptr) override;
    CKrString CheckNewMacroName(const CKrString& name) const override;
    CKrString GetMacroFilePath(const CKrString& name) const override { return MacroFilePath(name); }

    // ACTPATH, "/", the name and ".am"; empty while ACTPATH is empty.
    CKrString MacroFilePath(const CKrString& name) const;
    // The index and the macro of that name ignoring case; -1 and null.
    int FindMacroIndex(const CKrString& name, CKrActionMacroImpl** macro = nullptr) const;
    // Why a name cannot name a new macro (empty: it can). except is a macro
    // whose own name does not count as in use; `typed` as for
    // KrMacroNameProblem (false for the names read from macro files).
    QString CheckNewName(const CKrString& name, const CKrActionMacroImpl* except = nullptr, bool typed = true) const;

private:
    CKrHostAppServices* Host() const;
    CKrString ActionFolder(bool setDefault) const;
    void Release();

    OdArray<CKrActionMacroImplPtr> m_macros;
    int m_nextNumber = 1;
    CKrHostAppServices* m_host = nullptr;
    bool m_classesRegistered = false;
};
