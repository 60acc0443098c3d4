#pragma once
// The C interface's names of the drawing's symbol tables and dictionaries
// ("LAYER", "BLOCK", "APPDATA", ...), the finding, adding, renaming and
// removing of their entries, and the walking position of each table and
// dictionary. Every C interface object has one; it knows the names of the
// drawing attached to its object (Init on attach, Clear on detach).
#include "OdDbObject.h"
#include <QString>
#include <map>
#include <utility>

class CKrAPIImpl;
class OdDbDatabase;

class CHvtTableUtils
{
public:
    explicit CHvtTableUtils(CKrAPIImpl* owner) : m_owner(owner) {}
    virtual ~CHvtTableUtils() = default;
    CHvtTableUtils(const CHvtTableUtils&) = delete;
    CHvtTableUtils& operator=(const CHvtTableUtils&) = delete;

    // Learns the tables of the drawing. Nothing without a drawing.
    virtual void Init(OdDbDatabase* database);
    // 5100 and the table or dictionary of the name (letter case ignored);
    // -5001 without a drawing or for an unknown name. The group and layout
    // dictionaries and the "APPDATA" dictionary of the named objects are
    // made when first asked for and missing.
    virtual int GetTableId(const QString& name, OdDbObjectId& id);
    // The entry of the name in a symbol table (erased records not found) or
    // a dictionary; with setPosition the container's walk goes on after it
    // (and ends when nothing was found). 5100 when found, else -5001.
    virtual int Search(const OdDbObjectId& container, const QString& name, OdDbObjectId& id, bool setPosition);
    // Dictionary entries: -5001 when the container is no dictionary, or
    // the dictionary refuses (a key taken, a key missing).
    virtual int RenameEntry(const OdDbObjectId& dictionary, const QString& oldKey, const QString& newKey);
    virtual int AddEntry(const OdDbObjectId& dictionary, const QString& key, const OdDbObjectId& object);
    virtual int RemoveEntry(const OdDbObjectId& dictionary, const QString& key, OdDbObjectId& removed);
    // The next record or entry of the walk (the first one when `rewind` or
    // on the first call); the null id at the end. The block table's walk
    // passes over the blocks of layouts.
    virtual OdDbObjectId TableNext(const OdDbObjectId& table, bool rewind);
    virtual OdDbObjectId DictNext(const OdDbObjectId& dictionary, bool rewind);
    // A new entry of the kind the type names, under the name. 5100; -5001
    // for an unknown type, a container of the wrong kind, or a kind the
    // program makes no object of yet.
    virtual int CreateEntry(const OdDbObjectId& container, const QString& type, const QString& name,
                            OdDbObjectId& id);
    // Every record of the symbol table that is not erased, in order.
    virtual int GetEntries(const OdDbObjectId& table, OdArray<OdDbObjectId>& ids) const;
    virtual int GetNamedObjectsDictionaryId(OdDbObjectId& id) const;
    // Forgets the names and every walking position.
    void Clear();

private:
    struct NoCase
    {
        bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    using Positions = std::map<OdDbObjectId, std::pair<OdDbObjectId, OdDbObjectId>>;

    OdDbDatabase* Database() const;

    CKrAPIImpl* m_owner;
    std::map<QString, OdDbObjectId, NoCase> m_names;
    Positions m_dictionaryPositions;
    Positions m_tablePositions;
};
