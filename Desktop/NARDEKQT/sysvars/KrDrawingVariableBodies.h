#pragma once
// The value bodies of the drawing variables whose value is more than the
// member of the drawing database (it lives in the drawing's dictionaries,
// the document, the file record or the undo machinery), and of the
// application-wide variables that report the state of the documents
// (ACTDB, LASTPROMPT, REFEDITNAME, BEDITNAME). KrRegisterDrawingVariableBodies
// (KrVariableBodies.h) puts them into the holders' body slots.
#include "KrString.h"
#include "KrSystemFiles.h"
#include "KrVariable.h"
#include "OdString.h"

class OdDbDatabase;

class CKrVariableImpl
{
public:
    // The bodies, one specialisation per variable (id N, value type T),
    // with the signatures of the body slots (KrVariableBody.h).
    template <int N, class T>
    static T get(CKrVariable<N, T>& variable, OdDbDatabase* database);
    template <int N, class T>
    static bool set(CKrVariable<N, T>& variable, const T& value, OdDbDatabase* database, const CKrString& name,
                    bool valid);

    // --- values kept in the drawing's dictionaries ------------------------
    // Each is a dictionary variable (OdDbDictionaryVar) under the variable's
    // name in a sub-dictionary of the named-objects dictionary.

    // The value (int, double or OdString), or the fallback when the drawing
    // has no such sub-dictionary or entry, or the entry holds no such
    // value. Never writes. A sub-dictionary name that holds something other
    // than a dictionary throws OdError(eNotThatKindOfClass).
    template <class T>
    static T ReadDictionaryValue(const OdString& dictionary, const OdString& key, const T& fallback,
                                 OdDbDatabase* database);
    // Stores a new dictionary variable under the key (the sub-dictionary is
    // made when missing; the entry it replaces is erased). No events, no
    // undo record of its own. True whenever it returns; the kit's errors
    // pass.
    template <class T>
    static bool WriteDictionaryValue(const OdString& dictionary, const OdString& key, const T& value,
                                     OdDbDatabase* database);
    // The same in "AcDbVariableDictionary" between the editor's will-change
    // and changed events, with the undo record [class OdDbDatabase, id N,
    // the value before] while undo is recorded. A 16-bit value is stored as
    // an integer. An unchanged value is written, told and recorded all the
    // same.
    template <int N, class T>
    static bool WriteDictionaryValueWithUndo(const OdString& key, const T& value, OdDbDatabase* database,
                                             CKrVariable<N, T>& variable);
};

// Prepares a drawing that was just made or read for the variables that keep
// their values in it: without the kernel's dimension-bounding-box service,
// a drawing whose file record takes dimension rails gets its
// DIMRAILSENABLED entry (the in-memory value) when it has none. The getter
// of DIMRAILSENABLED itself never writes. Nothing for a database of another
// class.
void KrPrepareDrawingVariables(OdDbDatabase* database);

// LOGFILENAME of a log folder: the folder, the native separator unless it
// ends with one, and "history.txt" (an empty folder gives a lone separator).
OdString KrLogFileNameFor(const QString& logFolder);
// DWGPREFIX: the canonical folder of a titled drawing's file, else that of
// the first drawing folder (later ones are never consulted); native
// separators and one trailing separator, or the empty text when neither
// folder exists.
OdString KrDrawingPrefixFor(const QString& drawingPath, bool titled, const KrPathList& drawingFolders);

// Empties the slots that KrRegisterDrawingVariableBodies filled (tests).
void KrClearDrawingVariableBodies();
