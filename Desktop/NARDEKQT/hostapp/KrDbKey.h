#pragma once
// The header key object: the layout of the header of DWG-style streams
// (drawing files, copies, undo, id collection, purge, wblock clone) that
// the kit asks the host services for. One statically made instance serves
// every database and thread; it keeps no state of its own.
#include "OdDbFiler.h"
#include <vector>

class CKrDbKey : public OdDbKey
{
public:
    // The one instance.
    static CKrDbKey& Instance();

    OdResult dwgInHeader(OdDbDatabase* database, OdDbDwgFiler* filer, OdString names[3]) override;
    void dwgOutHeader(OdDbDatabase* database, OdDbDwgFiler* filer) override;

    // The name of the symbol table record of the id (erased records too);
    // empty for a null id, a missing object or another class.
    static OdString ReadSymbolRecordName(const OdDbObjectId& id);

    // Collects, on the calling thread while it lives, the numbers of the
    // header rows read or written (1 to 343 in list order; 344 for the
    // undo tail, 345 for the purge and wblock references).
    class RowTrace
    {
    public:
        RowTrace();
        ~RowTrace();
        RowTrace(const RowTrace&) = delete;
        RowTrace& operator=(const RowTrace&) = delete;
        const std::vector<int>& rows() const { return m_rows; }
        bool has(int row) const;
        void record(int row) { m_rows.push_back(row); }

    private:
        friend class CKrDbKey;
        std::vector<int> m_rows;
        RowTrace* m_outer;
    };

private:
    CKrDbKey() = default;
};
