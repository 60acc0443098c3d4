// The interface object's own parts: construction, ERRNO, the reactors'
// accessors, and the operations without names that keep their places in
// the table.
#include "KrAPIImpl.h"
#include "KrHvtHookReactors.h"
#include "KrHvtTableUtils.h"
#include "KrEntityMaker.h"
#include "KrActiveDocument.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdResBuf.h"

// Builds the object that answers the C interface and supplies the small services its other
// operations lean on: storing ERRNO, reading the elevation, reaching the view and handing out the
// reactors. The object owns its helpers through unique pointers, so the raw pointers given out
// here last no longer than it does. The table utilities and the entity maker receive `this` during
// construction, when overrides of a derived class are not yet in force, so their constructors must
// not count on them.
CKrAPIImpl::CKrAPIImpl()
    : m_tableUtils(std::make_unique<CHvtTableUtils>(this)), m_databaseReactor(std::make_unique<CHvtDatabaseReactor>()),
      m_selectReactor(std::make_unique<CHvtSelectReactor>()), m_entityMaker(std::make_unique<CKrEntityMaker>(this))
{
}
// Defaulted here because the header only forward-declares the helper classes, and unique_ptr needs
// the complete types to delete them.
CKrAPIImpl::~CKrAPIImpl() = default;

void CKrAPIImpl::SetErrno(int value)
{
    // Without a drawing, or with one that is not a CKrDatabase, the cast gives null and the value
    // is dropped silently.
    if (auto* drawing = dynamic_cast<CKrDatabase*>(GetDatabase()))
        drawing->setERRNO(OdInt16(value));
}

double CKrAPIImpl::ActiveElevation()
{
    CKrDocument* active = nullptr;
    try {
        active = ACTIVE_DOCUMENT();
    } catch (const OdError&) {
        // Services without a document manager: no active drawing.
    }
    // The smart pointer keeps its reference to the drawing until ElevationOf has finished with the
    // raw pointer.
    const OdDbDatabasePtr database = active ? active->GetDatabase() : OdDbDatabasePtr();
    return ElevationOf(database.get());
}

double CKrAPIImpl::ElevationOf(OdDbDatabase* database)
{
    const OdResBufPtr value = database ? database->findHeaderVar(OdString("ELEVATION")) : OdResBufPtr();
    return value.isNull() ? 0.0 : value->getDouble();
}

OdGsView* CKrAPIImpl::GetActiveView()
{
    // Asks for this object's own document, whereas ActiveElevation follows whichever document is
    // active.
    CKrDocument* document = GetDocument();
    return document ? document->GetActiveView() : nullptr;
}

CHvtDatabaseReactor* CKrAPIImpl::GetDatabaseReactor() { return m_databaseReactor.get(); }
// Hooks and reactor are one object; the virtual call makes an override of GetDatabaseReactor serve
// both.
CHvtDatabaseReactor* CKrAPIImpl::GetDatabaseHooks() { return GetDatabaseReactor(); }
CHvtSelectReactor* CKrAPIImpl::GetSelectReactor() { return m_selectReactor.get(); }
CHvtSelectReactor* CKrAPIImpl::GetSelectHooks() { return GetSelectReactor(); }

// The operations without names: not supported (ERRNO 0, -5001), ERRNO
// cleared and nothing else, or 0 and nothing else.
int CKrAPIImpl::Reserved217() { return 0; }
void CKrAPIImpl::Reserved264() { ResetErrno(); }
int CKrAPIImpl::Reserved280() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved281() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved287() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved293() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved304() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved305() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved318() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved321() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved322() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved323() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved324() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved330() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved354() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved390() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved391() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved397() { return NotBuilt(-5001); }
void CKrAPIImpl::Reserved398() { ResetErrno(); }
int CKrAPIImpl::Reserved400() { return NotBuilt(-5001); }
void CKrAPIImpl::Reserved401() { ResetErrno(); }
int CKrAPIImpl::Reserved402() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved403() { return NotBuilt(-5001); }
int CKrAPIImpl::Reserved404() { return NotBuilt(-5001); }
