#pragma once
// System variables by name: the entries of the kit's variable dictionary
// "ODDB_SYSVARDICT" and the dictionary itself.
#include "OdRxDictionary.h"
#include "OdResBuf.h"
#include <QVariant>
#include <functional>

class OdDbDatabase;
class OdDbObjectId;

// One variable as the dictionary describes it. The class has no run-time
// class of its own; entries are OdRxObjectImpl<OdSysVarInfo> objects, and
// the program's variable objects derive from it.
class OdSysVarInfo : public OdRxObject
{
public:
    using Getter = std::function<OdResBufPtr(OdDbDatabase* db)>;
    using Setter = std::function<void(OdDbDatabase* db, const OdResBuf* value)>;
    // Rewrites a value in the buffer (for example an id into a name).
    using Mapper = std::function<void(OdDbDatabase* db, OdResBuf* value, int direction)>;

    Getter m_getter;
    Setter m_setter;
    Mapper m_mapper;
    OdString m_name;
    bool m_readOnly = false;
    // Read-only by name, yet its setter is kept: for the one caller that
    // changes it on purpose after asking the user (the program's variable
    // command for its guarded settings). setValue refuses it like any
    // read-only entry.
    bool m_guarded = false;
    QVariant m_data; // free for the installer

    static OdSmartPtr<OdSysVarInfo> createObject(const OdString& name, Getter getter, Setter setter = Setter(),
                                                 bool readOnly = false);
    // An entry without a setter is read-only as well.
    bool isReadOnly() const { return m_readOnly || m_guarded || !m_setter; }
    // Throws OdError(eNotApplicable) without a getter.
    OdResBufPtr getValue(OdDbDatabase* db) const;
    // Throws OdError(eNotApplicable) for a read-only entry.
    void setValue(OdDbDatabase* db, const OdResBuf* value) const;

    static OdSysVarInfo* cast(OdRxObject* p) { return dynamic_cast<OdSysVarInfo*>(p); }
};

using OdSysVarInfoPtr = OdSmartPtr<OdSysVarInfo>;

// Case-sensitive dictionary of OdSysVarInfo entries in insertion order.
//
// Keys are compared exactly: two names that differ only in letter case
// (TABLEINDICATOR and TableIndicator) are two entries. A reader that does
// not keep the letter case of what it was given (the command line, LISP
// getvar and DIESEL upper-case their input) asks findInfo, whose rule is:
// 1. the entry of exactly that name;
// 2. else the one entry whose name equals it ignoring case;
// 3. else, of several such entries, the one whose name is all upper case
//    (the name an upper-casing reader asked for), and failing that none:
//    a guess between entries of different meaning is no answer.
class OdSysVarDictionary : public OdRxDictionary
{
    ODKIT_DECLARE_MEMBERS(OdSysVarDictionary)

    OdSysVarDictionary() : OdRxDictionary(true) {}

    // The entry of that exact name, or null (also for a foreign object).
    OdSysVarInfoPtr getInfo(const OdString& name) const;
    // The entry by the rule above, or null.
    OdSysVarInfoPtr findInfo(const OdString& name) const;
    // The key under which findInfo finds the name; empty when none.
    OdString findName(const OdString& name) const;
    // Stores the entry; its name is set to the key. Answers the previous one.
    OdSysVarInfoPtr putInfo(const OdString& name, const OdSysVarInfoPtr& info);
    OdArray<OdString> names() const { return keys(); }
    // Takes every entry out and puts the kit's own entries back
    // (odSysVarDictInitKitEntries): the dictionary as the kit starts it.
    void clear();

    // Reading and writing by name (found by findInfo); an unknown name
    // throws OdError(eKeyNotFound), a read-only one on writing
    // eNotApplicable.
    OdResBufPtr getValue(OdDbDatabase* db, const OdString& name) const;
    void setValue(OdDbDatabase* db, const OdString& name, const OdResBuf* value) const;
};

using OdSysVarDictionaryPtr = OdSmartPtr<OdSysVarDictionary>;

// The kit's variable dictionary, made with the kit's own entries;
// odInitialize registers it in the system registry as "ODDB_SYSVARDICT" and
// odUninitialize clears it (back to the kit's own entries).
OdSysVarDictionaryPtr odSysVarDictionary();

// What the kit puts into its dictionary when it makes it: its own entries of
// the drawing variables that it keeps in the drawing header (the 70 that
// the program replaces, with GRIDMODE and SNAPMODE, and ORTHOMODE) and
// RE_INIT, each reading and writing the header value of the database it is
// given (an unset value reads as an empty buffer; those of a few whole
// values, such as VSSILHWIDTH 1 to 25, refuse others with
// OdError_InvalidSysvarValue); MENUNAME, read as OdDbDatabase::getMENUNAME
// and written as text to the header's MENU; the 15 settings that the kit's
// host services keep, read and written through the database's host
// services (none: OdError eNoDatabase); and every other header variable of
// a drawing file (OdDbHeaderVariables.h: LTSCALE, CLAYER, DIMSCALE, …),
// each with its type, its check and its value for a header that lacks it.
// An entry already under one of these names is left alone.
void odSysVarDictInitKitEntries(OdSysVarDictionary* dictionary);

// The view that shows a drawing now, as whoever shows drawings answers: the
// centre of the view and its height in drawing units, the point it looks
// at, the direction from that point towards the viewer and the twist of the
// view (radians, counter-clockwise), points and direction in the drawing's
// user coordinates; false when no view shows the drawing. The kit's entries
// of VIEWCTR, VIEWSIZE, TARGET, VIEWDIR and VIEWTWIST read it, and the
// drawing's active viewport record (else its header) without an answer. An
// empty query unsets it.
struct OdDbShownView
{
    OdGePoint3d center;
    double height = 0.0;
    OdGePoint3d target;
    OdGeVector3d direction{0.0, 0.0, 1.0};
    double twist = 0.0;
};
using OdDbShownViewQuery = std::function<bool(const OdDbDatabase* database, OdDbShownView& view)>;
void odDbSetShownViewQuery(OdDbShownViewQuery query);
// The query set now (empty when none).
OdDbShownViewQuery odDbShownViewQuery();

// The kit's mapping of a value that names an item of a dictionary (a
// layout of the layout dictionary, for CTAB), converted in place. Direction
// 0 (after a read): an object id (an entity name, as the variant gives it) that
// is an entry of the dictionary becomes the entry's name; anything else is
// left as it is. Direction 1 (before a write): a name becomes the entry's
// object id as an entity name (kRtEntName); a name that is no entry throws
// OdError(eKeyNotFound) and leaves the buffer, and a value that is already
// an id stays. Without the dictionary (null id, or one that does not open
// as a dictionary) OdError(eNotThatKindOfClass); a null buffer eNullPtr.
// defaultName: with direction 0, the name given to an id that is no entry
// (null: the id stays).
void map_type_DICT_ITEM_ID(const OdDbObjectId& dictionaryId, OdResBuf* value, int direction,
                           const OdString* defaultName);
