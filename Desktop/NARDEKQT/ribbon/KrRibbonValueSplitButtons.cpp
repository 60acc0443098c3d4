// Split buttons bound to the drawing.
#include "KrRibbonValueSplitButtons.h"
#include "KrDatabase.h"
#include "KrFileData.h"
#include "KrHatchCommandSettings.h"
#include "KrKitExtensions.h"
#include "KrRibbonPropertyControls.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbSymbolTables.h"
#include "OdDbUnderlay.h"
#include "KrViSelectionSet.h"
#include "OdEditor.h"
#include "OdResBuf.h"
#include "QtnRibbonBar.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>

namespace KrRibbonValueSplitLocal {
// Gives null when the system services are missing. The callers take null as "nothing to do" and
// leave the button as it is.
CKrDocument* valueActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// The raw pointer carries no reference of its own, so use it within the current call and do not
// store it.
OdDbDatabase* valueActiveDatabase()
{
    CKrDocument* document = valueActiveDocument();
    return document ? document->GetDatabase().get() : nullptr;
}

// Reads a variable as a 32-bit pattern: the signed number is reinterpreted as unsigned, so a later
// shift by 24 yields the plain top byte. A missing value or a logged exception gives 0, which the
// callers cannot tell from a stored 0; for a transparency that means ByLayer.
OdUInt32 valueReadVariable(OdDbDatabase* database, const char* name)
{
    try {
        const OdResBufPtr value = database->getSysVar(OdString(name));
        return value.get() ? OdUInt32(value->getInt32()) : 0;
    } catch (...) {
        CKrUtils::Lippincott();
        return 0;
    }
}

// The bits go back through a signed 32-bit result buffer, the counterpart of valueReadVariable.
// Unlike there, an exception is passed on, so the caller has to run inside a guard or a try block.
void valueWriteVariable(OdDbDatabase* database, const char* name, OdUInt32 value)
{
    database->setSysVar(OdString(name), OdResBuf::newRb(90, OdInt32(value)));
}

// Gives null for a null id, a failed open and an object that is no entity, so loops over a
// selection can skip all three cases with one test.
OdDbEntityPtr valueOpenEntity(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdDbEntityPtr();
    return OdDbEntityPtr(OdDbEntity::cast(object.get()));
}

QString valueText(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Tells the editor that a hatch change made from the ribbon begins or ends. Each start needs its
// matching end. The flag is captured by value, so the lambda does not depend on this function's
// frame.
void valueFireHatchEvent(bool start)
{
    CKrDbCoreExtension::StaticExecuteInMainThread([start] {
        OdEditorPtr editor = odedEditor();
        if (!editor)
            return;
        if (start)
            editor->fire_modelessOperationWillStart(OdString("RIBBON_HATCH_MODELESS"));
        else
            editor->fire_modelessOperationEnded(OdString("RIBBON_HATCH_MODELESS"));
    });
}
} // namespace KrRibbonValueSplitLocal

using namespace KrRibbonValueSplitLocal;

// --- transparency method ----------------------------------------------------------------------------

CKrRibbonTransparencyMethodSplitButtonImpl::CKrRibbonTransparencyMethodSplitButtonImpl(QWidget* parent, NoEntries)
    : CKrRibbonSplitButtonImpl(parent), CKrUIControl(nullptr, true)
{
    // Neither adds entries nor calls Update: the constructor that delegates or derives from this
    // one does both, entries first, because Update selects by position among them.
    SetType(3);
}

CKrRibbonTransparencyMethodSplitButtonImpl::CKrRibbonTransparencyMethodSplitButtonImpl(QWidget* parent,
                                                                                       int buttonStyle)
    : CKrRibbonTransparencyMethodSplitButtonImpl(parent, NoEntries())
{
    const int side = (buttonStyle == 3 || buttonStyle == 4) ? CKrUtils::GetRibbonSmallButtonSize().width()
                                                            : CKrUtils::GetRibbonBigButtonSize().width();
    const char* context = "CKrRibbonTransparencyMethodSplitButtonImpl";
    // The position of an entry must equal its method code, since Update passes the code to
    // SelectIndex as an index. The data string holds the same code for ApplyValue.
    AddItem(CKrUtils::GetIcon(88, side, false), valueText(context, "ByLayer"), QStringLiteral("0"), QString());
    AddItem(CKrUtils::GetIcon(89, side, false), valueText(context, "ByBlock"), QStringLiteral("1"), QString());
    AddItem(CKrUtils::GetIcon(90, side, false), valueText(context, "ByAlpha"), QStringLiteral("2"), QString());
    Update();
}

// Shows the method of the selected entities, or the one in CETRANSPARENCY when nothing is
// selected. With no active document the current entry stays.
void CKrRibbonTransparencyMethodSplitButtonImpl::Update()
{
    KrRibbonGuarded([this] {
        CKrDocument* document = valueActiveDocument();
        if (!document)
            return;
        const OdArray<OdDbObjectId> ids = GetIdArray();
        if (!ids.empty()) {
            // -1 means that no entity has been read yet. The first readable entity picks the
            // entry, and the loop ends at the first one that differs: methods 0, 0, 2 leave entry
            // 0 selected.
            int previous = -1;
            for (const OdDbObjectId& id : ids) {
                OdDbEntityPtr entity = valueOpenEntity(id, OdDb::kForRead);
                if (!entity)
                    continue;
                // The top byte of the serialized transparency is the method: 0x020000FF gives 2,
                // the ByAlpha entry.
                const int method = int(entity->transparency().serializeOut() >> 24);
                if (previous < 0)
                    SelectIndex(method);
                else if (method != previous)
                    break;
                previous = method;
            }
        } else if (OdDbDatabase* database = document->GetDatabase().get()) {
            SelectIndex(int(valueReadVariable(database, "CETRANSPARENCY") >> 24));
        }
    });
    // Stands outside the guarded body so that the control is marked valid after an early return or
    // a logged exception too.
    SetValid(true);
}

// Writes the method to the selected entities, or to CETRANSPARENCY when the selection is empty.
// Exceptions are not caught here; the two slots call it inside their guard.
void CKrRibbonTransparencyMethodSplitButtonImpl::ApplyValue(int value)
{
    OdDbDatabase* database = valueActiveDatabase();
    if (!database)
        return;
    const int method = (value >= 0 && value <= 2) ? value : 3;
    // Packs the method into the top byte: 1 becomes 0x01000000. Method 2 also needs an alpha in
    // the low byte and gets 255, which is opaque. A value outside 0 to 2 was turned into 3 above
    // and becomes 0x03000000.
    const OdUInt32 stored = method == 2 ? 0x020000FF : OdUInt32(method) * 0x01000000;
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty()) {
        valueWriteVariable(database, "CETRANSPARENCY", stored);
        return;
    }
    // Declared before the write is prepared and the transaction runs, so that its scope encloses
    // both and it is destroyed only after the transaction is done.
    KrRibbonProperty::ModelessBracket bracket;
    KrRibbonProperty::PrepareWrite(database);
    KrRibbonProperty::InTransaction(database, [&] {
        OdCmTransparency transparency;
        transparency.serializeIn(stored);
        // The ids are fetched anew inside the transaction; the earlier array only decided between
        // the variable and the entities.
        for (const OdDbObjectId& id : GetIdArray()) {
            // An entity that cannot be opened for writing, for instance on a locked layer, is
            // skipped and the others are still changed.
            OdDbEntityPtr entity = valueOpenEntity(id, OdDb::kForWrite);
            if (!entity)
                continue;
            // Dimensions that belong to dynamic constraints keep their transparency.
            if (const OdDbDimension* dimension = OdDbDimension::cast(entity.get());
                dimension && dimension->isConstraintDynamic())
                continue;
            entity->setTransparency(transparency);
        }
    });
}

// Sends an Escape key press to the parent widget, but only while the ribbon is minimized. If the
// ribbon or the parent cannot be found, nothing happens.
void CKrRibbonTransparencyMethodSplitButtonImpl::CloseMinimizedRibbon()
{
    CKrRibbonUI* builder = GetKrRibbonUI();
    CKrRibbonBar* bar = builder ? builder->GetRibbonBar() : nullptr;
    auto* ribbon = bar ? qobject_cast<Qtitan::RibbonBar*>(bar->GetWidget()) : nullptr;
    if (ribbon && ribbon->isMinimized())
        if (QWidget* parent = parentWidget()) {
            // The event may live on the stack because sendEvent delivers it before returning and
            // does not take ownership; postEvent would need one from the heap.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString());
            QCoreApplication::sendEvent(parent, &escape);
        }
}

// The chosen entry becomes the current one before its value is applied. ApplyValue is virtual, so
// the hatch button shares this slot and gets its own codes.
void CKrRibbonTransparencyMethodSplitButtonImpl::OnTriggered(QAction* action)
{
    KrRibbonGuarded([&] {
        CloseMinimizedRibbon();
        if (!action)
            return;
        SetCurrentAction(action);
        ApplyValue(action->data().toString().toInt());
    });
}

// A click on the button itself applies the current entry again. The value comes from the entry's
// data and not from its position, since the two can differ in the hatch button: there "Use
// Current" is at position 0 and carries 3.
void CKrRibbonTransparencyMethodSplitButtonImpl::OnClick()
{
    KrRibbonGuarded([&] {
        CloseMinimizedRibbon();
        const QList<QAction*> entries = GetMenu()->actions();
        if (!entries.isEmpty() && GetCurrentIndex() < entries.size())
            ApplyValue(entries.at(GetCurrentIndex())->data().toString().toInt());
    });
}

// The tip is set after the base class has run, so this text is the one that stays. An index
// without a description adds an empty string.
void CKrRibbonTransparencyMethodSplitButtonImpl::UpdateToolTip()
{
    CKrRibbonSplitButtonImpl::UpdateToolTip();
    const QString description = text() + QStringLiteral(": ") + GetDescriptions().value(GetCurrentIndex());
    setToolTip(description);
}

// Update looks at the selection first, so a change of the variable does not replace the shown
// method of selected entities.
void CKrRibbonTransparencyMethodSplitButtonImpl::headerSysVarChanged(const OdDbDatabase*, const OdString& name)
{
    if (name == QLatin1String("CETRANSPARENCY"))
        Update();
}

// --- hatch transparency -----------------------------------------------------------------------------

CKrRibbonHPTransparencySplitButtonImpl::CKrRibbonHPTransparencySplitButtonImpl(QWidget* parent)
    : CKrRibbonTransparencyMethodSplitButtonImpl(parent, NoEntries())
{
    HatchCommandSettings* settings = HatchCommandSettings::getHCS();
    const int side = CKrUtils::GetRibbonSmallButtonSize().width();
    const char* context = "CKrRibbonHPTransparencySplitButtonImpl";
    // This entry exists only for new hatches and moves the others down by one: ByLayer is at
    // position 1 here but at 0 in edit mode. Update corrects for that shift, so the mode it sees
    // must be the one the entries were built for.
    if (!settings->IsEditMode())
        AddItem(CKrUtils::GetIcon(170, side, false), valueText(context, "Use Current"), QStringLiteral("3"), QString());
    AddItem(CKrUtils::GetIcon(88, side, false), valueText(context, "ByLayer"), QStringLiteral("0"), QString());
    AddItem(CKrUtils::GetIcon(89, side, false), valueText(context, "ByBlock"), QStringLiteral("1"), QString());
    AddItem(CKrUtils::GetIcon(90, side, false), valueText(context, "Specify Value"), QStringLiteral("2"), QString());
    // Must precede the block below, because Update can switch "use current" on and that flag
    // decides which variable is read there.
    Update();
    KrRibbonGuarded([settings] {
        CKrDocument* document = valueActiveDocument();
        OdDbDatabase* database = valueActiveDatabase();
        // In edit mode the settings keep their transparency; only the one for new hatches is
        // filled in from the drawing.
        if (settings->IsEditMode() || !document || !database)
            return;
        settings->initSettings(document).transparency =
            valueReadVariable(database, settings->IsUseCurrent() ? "CETRANSPARENCY" : "HPTRANSPARENCY");
    });
}

// Works in three steps: find one transparency value, turn it into a code from 0 to 3, and turn the
// code into a position in the menu of the current mode.
void CKrRibbonHPTransparencySplitButtonImpl::Update()
{
    KrRibbonGuarded([this] {
        OdDbDatabase* database = valueActiveDatabase();
        if (!valueActiveDocument() || !database)
            return;
        HatchCommandSettings* settings = HatchCommandSettings::getHCS();
        const bool editing = settings->IsEditMode();
        const OdArray<OdDbObjectId>& edited = settings->m_editedHatches;
        OdUInt32 value = 0;
        if (editing && !edited.empty()) {
            bool first = true;
            for (const OdDbObjectId& id : edited) {
                OdDbObjectPtr object;
                if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || !OdDbHatch::cast(object.get()))
                    continue;
                // Whole values are compared, not only methods, so two hatches by alpha with
                // different alphas count as different. Differing values end the loop with 0, which
                // is shown as ByLayer.
                const OdUInt32 own = OdDbHatch::cast(object.get())->transparency().serializeOut();
                if (first) {
                    value = own;
                    first = false;
                } else if (own != value) {
                    value = 0;
                    break;
                }
            }
        } else {
            // Also reached in edit mode while the list of edited hatches is empty.
            value = valueReadVariable(database, "HPTRANSPARENCY");
        }
        // The code is the method plus one, which is the position in the menu for new hatches.
        // 0x020000FF has method 2 and gives code 3, "Specify Value". A top byte above 2 leaves
        // code 0 and switches "use current" on.
        int code = 0;
        if (value < 0x01000000)
            code = 1;
        else if ((value >> 24) == 1)
            code = 2;
        else if ((value >> 24) == 2)
            code = 3;
        else
            settings->SetUseCurrent(true);
        // The edit menu lacks "Use Current", so its position is one less: code 3 gives 2, and code
        // 0 is held at 0. For new hatches the "use current" flag overrides the code.
        int index = 0;
        if (editing)
            index = code > 0 ? code - 1 : 0;
        else
            index = settings->IsUseCurrent() ? 0 : code;
        SelectIndex(index);
    });
    SetValid(true);
}

// Takes the data codes of the entries: 0 ByLayer, 1 ByBlock, 2 a value, 3 use current. It writes
// to the hatch settings and then to the edited hatches or HPTRANSPARENCY. Exceptions are logged
// here and do not reach the caller.
void CKrRibbonHPTransparencySplitButtonImpl::ApplyValue(int value)
{
    CKrDocument* document = valueActiveDocument();
    OdDbDatabase* database = valueActiveDatabase();
    if (!document || !database)
        return;
    valueFireHatchEvent(true);
    try {
        // Prepares the write and has to come before the transaction starts.
        ValueModified();
        database->startTransaction();
        // The inner try exists to close the transaction on failure, so that none stays open in the
        // database; the exception then goes on to the outer handler, which logs it.
        try {
            HatchCommandSettings* settings = HatchCommandSettings::getHCS();
            HATCH_COMMAND_DATA& data = settings->initSettings(document);
            const bool editing = settings->IsEditMode();
            // Edit mode without any hatches changes nothing, not even the settings.
            if (!editing || !settings->m_editedHatches.empty()) {
                // Cleared for every choice and set again for code 3 alone. This happens before
                // HPTRANSPARENCY is written, so an Update caused by that change already finds the
                // right flag.
                settings->SetUseCurrent(false);
                // 0 is ByLayer and also the result for a code other than 1, 2 or 3.
                OdUInt32 stored = 0;
                if (value == 1) {
                    stored = 0x01000000;
                } else if (value == 2) {
                    stored = 0x020000FF;
                } else if (value == 3) {
                    settings->SetUseCurrent(true);
                    // Takes the value CETRANSPARENCY has now; a later change of that variable does
                    // not alter the number stored here.
                    stored = valueReadVariable(database, "CETRANSPARENCY");
                }
                data.transparency = stored;
                if (editing) {
                    OdCmTransparency transparency;
                    transparency.serializeIn(stored);
                    for (const OdDbObjectId& id : settings->m_editedHatches) {
                        OdDbObjectPtr object;
                        if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk)
                            continue;
                        if (OdDbHatch* hatch = OdDbHatch::cast(object.get()))
                            hatch->setTransparency(transparency);
                    }
                } else {
                    valueWriteVariable(database, "HPTRANSPARENCY", stored);
                }
            }
        } catch (...) {
            database->endTransaction();
            throw;
        }
        database->endTransaction();
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    // Reached after a failure as well, since the handler above does not rethrow, so the start
    // event always gets its end.
    valueFireHatchEvent(false);
}

void CKrRibbonHPTransparencySplitButtonImpl::ValueModified()
{
    KrRibbonProperty::PrepareWrite(GetKrDatabase());
}

// The current layer counts only for new hatches; in edit mode the value does not depend on it.
void CKrRibbonHPTransparencySplitButtonImpl::headerSysVarChanged(const OdDbDatabase*, const OdString& name)
{
    if (name == QLatin1String("HPTRANSPARENCY") ||
        (name == QLatin1String("CLAYER") && !HatchCommandSettings::getHCS()->IsEditMode()))
        Update();
}

// Outside edit mode only a changed layer record makes the button stale; other objects are ignored.
// The const_cast merely satisfies the parameter type of cast, and the object is not changed.
void CKrRibbonHPTransparencySplitButtonImpl::objectModified(const OdDbDatabase* database, const OdDbObject* object)
{
    if (HatchCommandSettings::getHCS()->IsEditMode())
        CKrUIControl::objectModified(database, object);
    else if (OdDbLayerTableRecord::cast(const_cast<OdDbObject*>(object)))
        Invalidate();
}

// --- the open drawings --------------------------------------------------------------------------------

CKrRibbonSwitchDocumentSplitButtonImpl::CKrRibbonSwitchDocumentSplitButtonImpl(QWidget* parent)
    : CKrRibbonSplitButtonImpl(parent), CKrUIControl(nullptr, true)
{
    // The menu's entries are actions for documents and carry no value to apply, so the base
    // class's slot must not handle them too.
    disconnect(GetMenu(), SIGNAL(triggered(QAction*)), this, SLOT(OnTriggered(QAction*)));
    // Invalidate is needed because Update only marks this control valid; the menu is built in
    // UpdateInternal.
    Invalidate();
}

// Discards all entries and builds the list again, so numbers, names and the check mark match the
// open documents. Without services or a current database the old menu stays.
void CKrRibbonSwitchDocumentSplitButtonImpl::UpdateInternal()
{
    update();
    KrRibbonGuarded([this] {
        CKrSystemServices* services = GetKrSystemServices();
        if (!services || !GetKrDatabase())
            return;
        QMenu* menu = GetMenu();
        if (!menu) {
            menu = new QMenu(this);
            setMenu(menu);
        }
        // actions() returns a copy of the list, so deleting an action, which also takes it out of
        // the menu, does not disturb the loop.
        for (QAction* old : menu->actions())
            delete old;
        menu->clear();
        CKrDocumentManager& documents = services->GetDocumentManager();
        CKrDocument* current = documents.GetActiveDocument();
        QList<QAction*> entries;
        // i counts all documents and n only the listed ones, so the numbers have no gaps: of three
        // documents with the second lacking a drawing, the others become 1 and 2.
        for (int i = 0, n = 1; i < documents.GetDocumentCount(); ++i) {
            CKrDocument* document = documents.GetDocument(i);
            OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
            // A document without a drawing (still opening, or closing) has
            // no entry; the others are listed.
            if (!database)
                continue;
            auto* drawing = dynamic_cast<CKrDatabase*>(database.get());
            // The file data's name is preferred; a database of another class or without file data
            // falls back to its own file name.
            CKrFileData* data = drawing ? drawing->GetFileData() : nullptr;
            const QString path = data ? QString(data->GetFileName()) : QString(database->getFilename());
            // The ampersand makes the digit after it the menu's shortcut key, as in "&1 plan.dwg".
            // The file name is appended after formatting, so a percent sign in it is not read as a
            // format code.
            QString label = QString::asprintf("&%i ", n++) + QFileInfo(path).fileName();
            if (data && data->IsReadOnly())
                label += QCoreApplication::translate("CKrUIMenuItemImpl", " - Read Only");
            auto* action = new CKrOpenedDocumentAction(label, menu, document);
            action->setToolTip(QCoreApplication::translate("CKrOpenedDocumentAction", "Activate this window"));
            if (document == current) {
                // An action must be checkable first, or setChecked has no effect.
                action->setCheckable(true);
                action->setChecked(true);
            }
            entries.push_back(action);
        }
        menu->addActions(entries);
    });
    SetValid(true);
}

// The entries were created with document pointers, so the menu has to be rebuilt once a document
// is gone.
void CKrRibbonSwitchDocumentSplitButtonImpl::DocumentDestroyed(CKrDocument* document, const CKrString& fileName)
{
    CKrUIControl::DocumentDestroyed(document, fileName);
    Invalidate();
}

// --- underlay frames ---------------------------------------------------------------------------------

CKrRibbonFrameModeSplitButtonImpl::CKrRibbonFrameModeSplitButtonImpl(QWidget* parent)
    : CKrRibbonSplitButtonImpl(parent), CKrUIControl(nullptr, true)
{
    SetType(3);
    const int side = CKrUtils::GetRibbonSmallButtonSize().width();
    const char* context = "CKrRibbonFrameModeSplitButtonImpl";
    // The positions 0 to 2 equal the values of the frame variables, so Update can use a variable's
    // value directly as an index.
    AddItem(CKrUtils::GetIcon(83, side, false), valueText(context, "Hide Frames"), QStringLiteral("0"), QString());
    AddItem(CKrUtils::GetIcon(84, side, false), valueText(context, "Display and plot frames"), QStringLiteral("1"),
            QString());
    AddItem(CKrUtils::GetIcon(85, side, false), valueText(context, "Display but don't plot frames"),
            QStringLiteral("2"), QString());
    Update();
}

// Only the first selected object decides, even in a mixed selection. A name is returned only if
// the active document has a database, which is why Update and ApplyValue use the active database
// without another check. The strings are literals and need no release.
const char* CKrRibbonFrameModeSplitButtonImpl::SelectionFrameVariable() const
{
    CKrDocument* document = valueActiveDocument();
    CKrSelectionSet* selection = document && document->GetDatabase().get() ? document->GetSelectionSet() : nullptr;
    if (!selection || selection->GetCount() == 0)
        return nullptr;
    // Objects that are no entities are not underlays.
    OdDbEntityPtr entity = valueOpenEntity(selection->GetAt(0), OdDb::kForRead);
    if (OdDbPdfReference::cast(entity.get()))
        return "PDFFRAME";
    if (OdDbDgnReference::cast(entity.get()))
        return "DGNFRAME";
    return nullptr;
}

// Without an underlay first in the selection, or when the variable has no value, the entry last
// shown remains.
void CKrRibbonFrameModeSplitButtonImpl::Update()
{
    KrRibbonGuarded([this] {
        if (const char* variable = SelectionFrameVariable()) {
            const OdResBufPtr value = valueActiveDatabase()->getSysVar(OdString(variable));
            if (value.get())
                SelectIndex(int(value->getInt16()));
        }
    });
    SetValid(true);
}

// Does nothing when the selection no longer starts with an underlay. The variable belongs to the
// drawing, so the choice is not limited to the selected underlay.
void CKrRibbonFrameModeSplitButtonImpl::ApplyValue(int value)
{
    const char* variable = SelectionFrameVariable();
    if (!variable)
        return;
    // PDFFRAME is stored in 16 bits, DGNFRAME in 8.
    valueActiveDatabase()->setSysVar(OdString(variable), OdResBuf::newRb(280, OdInt16(value)));
}

// Differs from CloseMinimizedRibbon in that it sends command arguments through the system services
// and not a key press to the parent. It too acts only on a minimized ribbon.
void CKrRibbonFrameModeSplitButtonImpl::CancelOnMinimizedRibbon()
{
    CKrRibbonUI* builder = GetKrRibbonUI();
    CKrRibbonBar* bar = builder ? builder->GetRibbonBar() : nullptr;
    auto* ribbon = bar ? qobject_cast<Qtitan::RibbonBar*>(bar->GetWidget()) : nullptr;
    if (!ribbon || !ribbon->isMinimized())
        return;
    if (CKrSystemServices* services = GetKrSystemServices()) {
        CKrExpressionParserData data;
        data.setFlag(1, 1);
        services->SendCommandArgs(&data, OdResBuf::newRb(-5002));
    }
}

void CKrRibbonFrameModeSplitButtonImpl::OnTriggered(QAction* action)
{
    KrRibbonGuarded([&] {
        CancelOnMinimizedRibbon();
        if (!action)
            return;
        SetCurrentAction(action);
        ApplyValue(action->data().toString().toInt());
    });
}

// Applies the current entry again; an empty menu or an index past its end is ignored.
void CKrRibbonFrameModeSplitButtonImpl::OnClick()
{
    KrRibbonGuarded([&] {
        CancelOnMinimizedRibbon();
        const QList<QAction*> entries = GetMenu()->actions();
        if (!entries.isEmpty() && GetCurrentIndex() < entries.size())
            ApplyValue(entries.at(GetCurrentIndex())->data().toString().toInt());
    });
}

void CKrRibbonFrameModeSplitButtonImpl::UpdateToolTip()
{
    CKrRibbonSplitButtonImpl::UpdateToolTip();
    const QString description = text() + QStringLiteral(": ") + GetDescriptions().value(GetCurrentIndex());
    setToolTip(description);
}

// Either name leads to a new reading, but Update shows only the variable that fits the selected
// underlay: a change of DGNFRAME leaves the entry of a selected PDF underlay as it was.
void CKrRibbonFrameModeSplitButtonImpl::headerSysVarChanged(const OdDbDatabase*, const OdString& name)
{
    if (name == QLatin1String("PDFFRAME") || name == QLatin1String("DGNFRAME"))
        Update();
}
