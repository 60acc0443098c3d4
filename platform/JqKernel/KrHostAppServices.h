#pragma once
// The kernel's view of the host application services: the drawing kit's
// host services (OdDbHostAppServices2) and the public getter and setter of
// every host system variable, both made from the rows of
// KrHostVariableTable.h.
//
// A setter checks the value by its row's check, then hands it to the
// variable's set step: a value equal to the stored one is accepted and
// nothing happens; another value that fails the check throws
// OdError_InvalidSysvarValue naming the variable and changes nothing;
// otherwise the editor's will-change event runs on the GUI thread, the old
// value is recorded for undo in the active drawing, the value is stored
// (for the kit's variables into the kit's copy too) and the changed event
// runs. The application implements it.
#include "KrResBufVariant.h"
#include "KrString.h"
#include "OdDbHostAppServices2.h"
#include "OdResBuf.h"
#include <QStringList>
#include <vector>

class CKrSettings;
class OdDbDwgFiler;

// One host variable as the catalogue describes it.
struct CKrHostVariableInfo
{
    OdInt16 id;
    const char* name;
    CKrResBufVariant::Kind kind;
    unsigned flags; // KrHostVariableFlag values
};

// Every host variable in id order (4150-4525, then 4617-4725).
const std::vector<CKrHostVariableInfo>& KrHostVariableCatalogue();
// The row of that exact name; failing that, with ignoreCase, the first row
// whose name matches ignoring case. Null when there is none.
const CKrHostVariableInfo* KrFindHostVariable(const QString& name, bool ignoreCase = true);
const CKrHostVariableInfo* KrFindHostVariable(int id);

class CKrHostAppServices : public OdDbHostAppServices2
{
public:
    // The substitute of an SHX font from the font map ("Mtextmap.ini"),
    // else, when askSdk, the kit's preferable font; false when none.
    virtual bool GetMappedFontName(const CKrString& font, CKrString& result, bool askSdk) = 0;

    // The pairs of the program's block (the kit's block has its pairs in
    // OdDbHostAppServices2; the application overrides them).
#define KR_HOST_PAIR_PUBLIC(NAME, T)     \
    virtual T get##NAME() const = 0; \
    virtual void set##NAME(OdHostVarParam<T> value) = 0;
#define KR_HOST_PAIR_HIDDEN(NAME, T)
#define KR_HOST_PAIR(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) KR_HOST_PAIR_##ACCESS(NAME, T)
    KR_HOST_VARIABLES_PROGRAM(KR_HOST_PAIR)
#undef KR_HOST_PAIR
#undef KR_HOST_PAIR_HIDDEN
#undef KR_HOST_PAIR_PUBLIC

    // The key of a variable in the settings group "variables": its name,
    // unless another host variable's name equals it ignoring case (the
    // store's keys ignore case); the later one of such a pair then gets
    // "<name>_<id>".
    virtual CKrString GetSettingsKey(const CKrString& name) const = 0;
    // Reads every host variable from the store's group "variables" (a
    // missing, unreadable or refused value gives the default), then, when
    // the group holds "firstrun", removes that key and chooses the
    // template of new drawings for this first run.
    virtual void LoadVariables(CKrSettings* store) = 0;
    // Writes every saved host variable into the store's group "variables".
    virtual void SaveVariables(CKrSettings* store) = 0;
    // Gives every host variable its built-in default, without events.
    virtual void InitVariableDefaults() = 0;
    // Writes a message to the command line (from the GUI thread only).
    virtual void PrintMessage(const OdString& text) = 0;
    // The user-interface language id of the kernel's language manager
    // (LANGUAGE); 0 when none is set.
    virtual int GetUILanguageId() const { return int(getLANGUAGE()); }

    // Replays an undo record of a host variable: the filer stands after the
    // record's id. The old value is read and handed to the variable's
    // public setter, which records the value it replaces for redo. True
    // when the id is a host variable's (the record is then consumed, also
    // when it cannot be read: a damaged record changes nothing); false for
    // any other id (nothing is read).
    virtual bool ReplayVariableUndo(OdInt16 id, OdDbDwgFiler* filer) = 0;

    // --- by name, as the variable dictionary and the command line reach
    // them (names as in the catalogue; a name differing only in letter case
    // finds the first such variable) ---
    virtual bool HasVariable(const OdString& name) const = 0;
    // The value as a result buffer (CKrResBufVariant::GetResBuf); an
    // unknown name throws OdError(eKeyNotFound).
    virtual OdResBufPtr GetVariable(const OdString& name) const = 0;
    // Sets through the variable's public setter. A value of another kind
    // (a text for a number, a number out of the type's range) throws
    // OdError_InvalidSysvarValue; an unknown name OdError(eKeyNotFound).
    virtual void SetVariable(const OdString& name, const OdResBufPtr& value) = 0;
    // Stores the value of a plain variable (one without a value body) for
    // a moment: checked as the setter checks it, but without the events and
    // without an undo record (a value that a caller puts back right after).
    // Errors as SetVariable. A service without the quiet form sets it
    // through SetVariable.
    virtual void SetVariableQuietly(const OdString& name, const OdResBufPtr& value) { SetVariable(name, value); }
    // The names of the variables with a public pair, in id order.
    virtual QStringList VariableNames() const = 0;
    // The result-buffer type code of the variable's values (kRtNone for an
    // unknown name).
    virtual int VariableKind(const char* name) const = 0;
};

using CKrHostAppServicesPtr = OdSmartPtr<CKrHostAppServices>;
