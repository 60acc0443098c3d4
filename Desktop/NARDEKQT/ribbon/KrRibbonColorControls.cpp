/*
 * Keeps a colour list in step with one colour property of the selected objects. The shared class
 * does the work through two functions given at construction, a reader and a writer, which return
 * false for objects of another class. OnGetCmColor folds the readings of the active document's
 * selection into one colour or a mixed result, and OnSetCmColor writes a chosen colour back in one
 * transaction and then invalidates the list. The concrete lists differ only in the property they
 * bind, the database they start with and whether the first object must belong to their class.
 */
#include "KrRibbonColorControls.h"
#include "KrDocumentManager.h"
#include "KrRibbonPropertyControls.h"
#include "KrSelectionSet.h"
#include "KrSystemServices.h"
#include "OdDbLeader.h"
#include "OdDbMLeader.h"

namespace KrRibbonColorLocal {
CKrDocument* colorActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// Returns an empty array when there is no document or selection, so reading and writing then
// simply have nothing to loop over.
OdArray<OdDbObjectId> colorDocumentSelection()
{
    OdArray<OdDbObjectId> ids;
    CKrDocument* document = colorActiveDocument();
    if (CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr)
        for (int i = 0; i < selection->GetCount(); ++i)
            ids.push_back(selection->GetAt(i));
    return ids;
}

// A reader and a writer of one colour property of the objects of type T.
template <class T> CKrRibbonEntityColorCombo::Reader colorReader(OdCmColor (T::*get)() const)
{
    // The member pointer is captured by value, so the returned function stays usable after
    // colorReader has returned. For an object of another class the colour is left untouched.
    return [get](OdDbObject& object, OdCmColor& color) {
        T* typed = T::cast(&object);
        if (!typed)
            return false;
        color = (typed->*get)();
        return true;
    };
}

template <class T> CKrRibbonEntityColorCombo::Writer colorWriter(void (T::*set)(const OdCmColor&))
{
    return [set](OdDbObject& object, const OdCmColor& color) {
        T* typed = T::cast(&object);
        if (!typed)
            return false;
        (typed->*set)(color);
        return true;
    };
}
} // namespace KrRibbonColorLocal

using namespace KrRibbonColorLocal;

CKrRibbonEntityColorCombo::CKrRibbonEntityColorCombo(QWidget* parent, OdDbDatabase* database, Reader read,
                                                     Writer write)
    : CKrQtColorComboBox(parent, database, false), m_read(std::move(read)), m_write(std::move(write))
{
    FillStandardColors();
    RegisterReactors();
}

bool CKrRibbonEntityColorCombo::OnGetCmColor(OdCmColor& color)
{
    try {
        bool found = false;
        bool atFirst = true;
        OdCmColor first;
        for (const OdDbObjectId& id : colorDocumentSelection()) {
            OdDbObjectPtr object;
            if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || !object)
                continue;
            OdCmColor value;
            const bool read = m_read(*object, value);
            // Only the first object that opens can trigger this. With a line followed by a red
            // leader, a list that requires its own class first returns false here, while one that
            // does not skips the line and reports red.
            if (atFirst && !read && m_firstOfFamily)
                return false;
            atFirst = false;
            if (!read)
                continue;
            if (!found) {
                first = value;
                found = true;
            } else if (!(value.entityColor() == first.entityColor())) {
                return false;
            }
        }
        // Without a matching object the caller's colour stays as it was and the result is still
        // true, so true alone does not prove that a colour was read.
        if (found)
            color = first;
        return true;
    } catch (...) {
        KrRibbonProperty::LogException();
        return false;
    }
}

void CKrRibbonEntityColorCombo::OnSetCmColor(const OdCmColor& color)
{
    try {
        KrRibbonProperty::ModelessBracket bracket;
        // This has to come before the transaction and before the selection is read below, so that
        // the loop sees the selection as the preparation leaves it.
        ValueModified();
        KrRibbonProperty::InTransaction(GetKrDatabase(), [&] {
            for (const OdDbObjectId& id : colorDocumentSelection()) {
                OdDbObjectPtr object;
                if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk || !object)
                    continue;
                // The writer's result is ignored on purpose of the loop: false only means the
                // object is of another class and was left as it is.
                m_write(*object, color);
            }
        });
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    // Runs after a failed write too, so the list goes back to what the objects really hold.
    Invalidate();
}

// A write opens the undo step and leaves locked objects out.
void CKrRibbonEntityColorCombo::ValueModified()
{
    KrRibbonProperty::PrepareWrite(GetKrDatabase());
}

CKrLeaderDimLineLColorCB::CKrLeaderDimLineLColorCB(QWidget* parent)
    : CKrRibbonEntityColorCombo(parent, nullptr, colorReader<OdDbLeader>(&OdDbLeader::dimclrd),
                                colorWriter<OdDbLeader>(&OdDbLeader::setDimclrd))
{
    // A selection that does not begin with a leader shows no leader colour.
    SetFirstOfFamilyRequired(true);
}

CKrMleaderLineColorCB::CKrMleaderLineColorCB(QWidget* parent)
    : CKrRibbonEntityColorCombo(parent, nullptr, colorReader<OdDbMLeader>(&OdDbMLeader::leaderLineColor),
                                colorWriter<OdDbMLeader>(&OdDbMLeader::setLeaderLineColor))
{
    SetFirstOfFamilyRequired(true);
}

// Starts with the active document's database, or null when no document is active; the other lists
// here start with a null database.
CKrRibbonToleranceTextColorComboBox::CKrRibbonToleranceTextColorComboBox(QWidget* parent)
    : CKrRibbonEntityColorCombo(parent, colorActiveDocument() ? colorActiveDocument()->GetDatabase().get() : nullptr,
                                colorReader<OdDbFcf>(&OdDbFcf::dimclrt), colorWriter<OdDbFcf>(&OdDbFcf::setDimclrt))
{
}

CKrRibbonToleranceDimLineLColorComboBox::CKrRibbonToleranceDimLineLColorComboBox(QWidget* parent)
    : CKrRibbonEntityColorCombo(parent, nullptr, colorReader<OdDbFcf>(&OdDbFcf::dimclrd),
                                colorWriter<OdDbFcf>(&OdDbFcf::setDimclrd))
{
}
