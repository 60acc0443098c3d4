#pragma once
// The selection sets of one document (a child of the document object) and
// the automation object of one selection set.
//
// A set made through the collection's Add is a set of the document's
// selection model registered in the document's C interface table, so LISP
// and add-ins see it; the collection's numeric Item and Count follow that
// table. The collection holds one reference on every object Add made until
// the object's Delete. The document object also hands out stand-alone set
// objects (its active and pickfirst sets), which own nothing of the table.
//
// Every member of a set object answers E_FAIL while the object is unbound
// (no document, or no set: after Delete, after the document closed).
#include "KrAcadInterfaces.h"
#include "KrComAtl.h"
#include "KrSelectionFilter.h"
#include "OdResBuf.h"
#include <map>
#include <memory>

class CKrDocument;
class CKrSelectionSet;
class CKrAcadSelectionSets;

class CKrAcadSelectionSet : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadSelectionSet>
{
public:
    BEGIN_COM_MAP(CKrAcadSelectionSet)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadSelectionSet)
    END_COM_MAP()

    void FinalRelease();

    // Binds the object to the document and the set (not owned).
    void SetSelectionSet(CKrDocument* document, CKrSelectionSet* set);
    // Binds the object to a set it owns from now on (a stand-alone set).
    void SetOwnedSelectionSet(CKrDocument* document, std::unique_ptr<CKrSelectionSet> set);
    void SetName(const QString& name) { m_name = name; }
    void SetParent(CKrAcadSelectionSets* parent) { m_parent = parent; }
    CKrDocument* GetDocument() const { return m_document; }
    CKrSelectionSet* GetSelectionSet() const { return m_set; }
    const QString& GetName() const { return m_name; }
    bool IsBound() const { return m_document && m_set; }

    // IAcadSelectionSet
    HRESULT Item(VARIANT index, IAcadEntity** entity) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT Highlight(VARIANT_BOOL on) override;
    HRESULT Erase() override;
    HRESULT Update() override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT AddItems(VARIANT objects) override;
    HRESULT RemoveItems(VARIANT objects) override;
    HRESULT Clear() override;
    HRESULT Select(LONG mode, VARIANT point1, VARIANT point2, VARIANT filterType, VARIANT filterData) override;
    HRESULT SelectAtPoint(VARIANT point, VARIANT filterType, VARIANT filterData) override;
    HRESULT SelectByPolygon(LONG mode, VARIANT points, VARIANT filterType, VARIANT filterData) override;
    HRESULT SelectOnScreen(VARIANT filterType, VARIANT filterData) override;
    HRESULT Delete() override;

private:
    CKrDocument* m_document = nullptr;
    CKrSelectionSet* m_set = nullptr;
    CKrAcadSelectionSets* m_parent = nullptr;
    QString m_name;
    std::unique_ptr<CKrSelectionSet> m_owned;
};

class CKrAcadSelectionSets : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IAcadSelectionSets>
{
public:
    BEGIN_COM_MAP(CKrAcadSelectionSets)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IAcadSelectionSets)
    END_COM_MAP()

    void FinalRelease();

    // Stores the document (null: it closes) and rebinds every object Add
    // made to it, each keeping its set; with null they are all unbound.
    void SetDocument(CKrDocument* document);
    CKrDocument* GetDocument() const { return m_document; }
    // The object Add entered under the set, or null.
    CComObject<CKrAcadSelectionSet>* FindWrapper(const CKrSelectionSet* set) const;
    // The set's entry leaves the map (its reference released).
    void ForgetWrapper(const CKrSelectionSet* set);

    // IAcadSelectionSets
    HRESULT Item(VARIANT index, IAcadSelectionSet** item) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT get_Application(IDispatch** application) override;
    HRESULT Add(BSTR name, IAcadSelectionSet** set) override;

private:
    CKrDocument* m_document = nullptr;
    // By the set's address, each holding one reference.
    std::map<const CKrSelectionSet*, CComObject<CKrAcadSelectionSet>*> m_wrappers;
};

// The filter of a selection (FilterType, FilterData) as a chain of the
// kit's result buffers: null when FilterType is omitted (VT_EMPTY or
// VT_ERROR). Object ids come only as hexadecimal handles, which the C
// interface resolves through the drawing. Throws KrComError with the
// HRESULT of a malformed filter.
OdResBufPtr KrAcadBuildFilterChain(const VARIANT& filterType, const VARIANT& filterData);
// A filter point: VT_EMPTY (0, 0, 0), a VT_R8 array, or a text "x,y,z" of
// up to three numbers. Throws KrComError E_INVALIDARG for anything else.
OdGePoint3d KrAcadFilterPoint(const VARIANT& value);

// Turns the chain into the selection's filter through the document's C
// interface (the chain converted with extended data). Replaceable for the
// cases that check the chain handed over.
using KrAcadSelectionFilterMaker = CKrSelectionFilter (*)(CKrDocument* document, const OdResBufPtr& chain);
KrAcadSelectionFilterMaker KrAcadSetSelectionFilterMaker(KrAcadSelectionFilterMaker maker);
