// The drop-down lists of the selected entities' common properties: colour,
// layer, line type, line weight and transparency.
#include "KrComboControls.h"
#include "KrPropertyWrite.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdResBuf.h"
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QSignalBlocker>

namespace KrPropertyListsLocal {
// Each entity among the ids, opened in the mode; objects that are no
// entities, and ids that open nothing, are passed over.
template <class Visit> void listsEachEntity(const OdArray<OdDbObjectId>& ids, OdDb::OpenMode mode, Visit visit)
{
    // The visitor returns false to end the walk early. The object pointer lives for one pass only,
    // so an entity is let go before the next one is opened.
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object, mode) != eOk || !object)
            continue;
        if (auto* entity = OdDbEntity::cast(object.get()))
            if (!visit(*entity))
                return;
    }
}

// The selected entities' value when they share one; false when they
// differ; true with the value untouched when no entity is selected.
template <class Value, class Read, class Same>
bool listsCommonValue(const OdArray<OdDbObjectId>& ids, Value& value, bool& found, Read read, Same same)
{
    // Starts as true so that an empty selection counts as common; callers need found to tell that
    // case from a shared value.
    bool common = true;
    found = false;
    listsEachEntity(ids, OdDb::kForRead, [&](OdDbEntity& entity) {
        const Value here = read(entity);
        if (!found) {
            // The first entity sets the value that the others are compared with. For layers A, A,
            // B the value becomes A, the third entity clears common and the walk stops there; the
            // value still holds A, so callers must not use it after a false result.
            value = here;
            found = true;
        } else if (!same(here, value)) {
            common = false;
        }
        return common;
    });
    return common;
}

// Writes to every selected entity as one undo step "Modify Property": the
// editor hears of the ribbon's modeless operation meanwhile, and objects
// on locked layers leave the selection first.
void listsWriteSelection(CKrUIControl& control, OdDbDatabase* database,
                         const std::function<void(OdDbEntity&)>& write)
{
    // Declared first so that it spans the preparation and the whole transaction, and ends when the
    // function leaves, by an exception too.
    KrRibbonProperty::ModelessBracket bracket;
    KrRibbonProperty::PrepareWrite(database);
    // Read only after PrepareWrite, which can shrink the selection; ids taken earlier could still
    // include objects on locked layers.
    const OdArray<OdDbObjectId> ids = control.GetIdArray();
    KrRibbonProperty::InTransaction(database, [&] {
        listsEachEntity(ids, OdDb::kForWrite, [&](OdDbEntity& entity) {
            write(entity);
            return true;
        });
    });
}

// The names of the records of a symbol table, in table order.
QStringList listsRecordNames(const OdDbObjectId& tableId)
{
    QStringList names;
    const OdDbObjectPtr object = tableId.openObject();
    const auto* table = OdDbSymbolTable::cast(object.get());
    // An id that opens no symbol table gives an empty list, not an error.
    if (!table)
        return names;
    for (const OdDbObjectId& id : table->recordIds()) {
        const OdDbObjectPtr record = id.openObject();
        if (const auto* named = OdDbSymbolTableRecord::cast(record.get()))
            names << QString(named->getName());
    }
    return names;
}

// Gives an empty string for a null id or an object that is no symbol table record; the line type
// list relies on this to fall back to ByLayer.
QString listsRecordName(const OdDbObjectId& id)
{
    const OdDbObjectPtr record = id.isNull() ? OdDbObjectPtr() : id.openObject();
    const auto* named = OdDbSymbolTableRecord::cast(record.get());
    return named ? QString(named->getName()) : QString();
}

// Gives a null id when the table cannot be opened as a symbol table. The setters of the current
// layer and line type test for null before they store the id.
OdDbObjectId listsRecordId(const OdDbObjectId& tableId, const QString& name)
{
    const OdDbObjectPtr object = tableId.openObject();
    const auto* table = OdDbSymbolTable::cast(object.get());
    return table ? table->getAt(OdString(name)) : OdDbObjectId();
}

QString listsTr(const char* text)
{
    // The context is part of the key under which translations are found, so renaming it would
    // detach the existing ones.
    return QCoreApplication::translate("CKrQtEntityPropertyComboBox", text);
}
} // namespace KrPropertyListsLocal

using namespace KrPropertyListsLocal;

// --- colour ------------------------------------------------------------------------------------------

CKrQtStandardColorComboBox::CKrQtStandardColorComboBox(QWidget* parent, OdDbDatabase* database, bool flag)
    : CKrQtColorComboBox(parent, database, flag)
{
    FillStandardColors();
    RegisterReactors();
}

// Returns false for differing colours and also when reading throws. With neither a selection nor a
// drawing it returns true and leaves the caller's colour as it was.
bool CKrQtStandardColorComboBox::OnGetCmColor(OdCmColor& color)
{
    try {
        OdCmEntityColor shown;
        bool found = false;
        if (!listsCommonValue(
                GetIdArray(), shown, found, [](const OdDbEntity& e) { return e.color(); },
                [](const OdCmEntityColor& a, const OdCmEntityColor& b) { return a == b; }))
            return false;
        // Without a selected entity the shown colour was never filled in, so the drawing's current
        // colour is used instead.
        if (found)
            color = OdCmColor(shown);
        else if (OdDbDatabase* database = GetKrDatabase())
            color = OdCmColor(database->getCECOLOR());
        return true;
    } catch (...) {
        KrRibbonProperty::LogException();
        return false;
    }
}

void CKrQtStandardColorComboBox::OnSetCmColor(const OdCmColor& color)
{
    try {
        OdDbDatabase* database = GetKrDatabase();
        if (!database)
            return;
        const OdCmEntityColor value = color.entityColor();
        // An empty selection changes the colour for new objects; otherwise only the selected
        // entities are written and the current colour stays.
        if (GetIdArray().empty())
            database->setCECOLOR(value);
        else
            listsWriteSelection(*this, database, [&](OdDbEntity& entity) { entity.setColor(value); });
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    // Reached after a failed write as well, so the list reads the drawing again and does not go on
    // showing a colour that was not stored.
    Invalidate();
}

// --- the property lists -----------------------------------------------------------------------------

CKrQtEntityPropertyComboBox::CKrQtEntityPropertyComboBox(QWidget* parent, OdDbDatabase* database,
                                                         QVector<bool> flags)
    : CKrQtComboBox(parent, database, std::move(flags))
{
    // Qt emits activated only when the user picks an entry, not when the index is set by code, so
    // the setCurrentIndex calls in Update cannot write back to the drawing.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { OnActivated(index); });
    RegisterReactors();
}

// Names are compared without regard to case, so an entity on "WALLS" matches the list entry
// "Walls". Numbers such as line weights need an exact match.
bool CKrQtEntityPropertyComboBox::Same(const QVariant& a, const QVariant& b)
{
    if (a.type() == QVariant::String && b.type() == QVariant::String)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return a == b;
}

int CKrQtEntityPropertyComboBox::FindValue(const QVariant& value) const
{
    // The mixed-value entry carries no data and is passed over, so it can never be taken for a
    // real value. The first match wins; -1 means that the list lacks the value.
    for (int i = 0; i < count(); ++i)
        if (itemData(i).isValid() && Same(itemData(i), value))
            return i;
    return -1;
}

// False means only that the selected entities differ. True may still come with an invalid value,
// when nothing is selected and there is no drawing, and Update then selects no entry itself.
bool CKrQtEntityPropertyComboBox::ShownValue(QVariant& value) const
{
    bool found = false;
    if (!listsCommonValue(
            GetIdArray(), value, found, [this](const OdDbEntity& e) { return EntityValue(e); }, &Same))
        return false;
    if (!found) {
        OdDbDatabase* database = GetKrDatabase();
        value = database ? CurrentValue(*database) : QVariant();
    }
    return true;
}

void CKrQtEntityPropertyComboBox::Update()
{
    // An open list is left as it is until it closes.
    if (view() && view()->isVisible())
        return;
    try {
        // Clearing and refilling move the current index several times; blocking keeps listeners
        // from taking these moves for real changes.
        const QSignalBlocker blocker(this);
        clear();
        OdDbDatabase* database = GetKrDatabase();
        if (database)
            for (const Value& entry : Values(*database))
                addItem(entry.text, entry.value);
        QVariant value;
        if (!ShownValue(value)) {
            // Added without data on purpose: the invalid data is what tells OnActivated to write
            // nothing and FindValue to skip the entry.
            addItem(GetVARIESString());
            setCurrentIndex(count() - 1);
        } else if (value.isValid()) {
            int index = FindValue(value);
            // A value outside the presets gets an entry of its own at the end. The transparency
            // list has 12 presets at indexes 0 to 11, so an entity at 45 percent is shown by a new
            // entry at index 12. It lasts until the next refill.
            if (index < 0) {
                addItem(ValueText(value), value);
                index = count() - 1;
            }
            setCurrentIndex(index);
        }
    } catch (...) {
        KrRibbonProperty::LogException();
    }
    // Set after a failure too; otherwise a drawing that cannot be read would be tried and logged
    // again on each paint.
    SetValid(true);
}

// Exceptions from the write pass through to OnActivated, which logs them. The ids are only tested
// for emptiness here, since listsWriteSelection fetches them again after its preparation.
void CKrQtEntityPropertyComboBox::ApplyValue(const QVariant& value)
{
    OdDbDatabase* database = GetKrDatabase();
    if (!database || !value.isValid())
        return;
    if (GetIdArray().empty())
        SetCurrentValue(*database, value);
    else
        listsWriteSelection(*this, database, [&](OdDbEntity& entity) { SetEntityValue(entity, value); });
}

void CKrQtEntityPropertyComboBox::OnActivated(int index)
{
    const QVariant value = index >= 0 ? itemData(index) : QVariant();
    // The mixed-value entry writes nothing.
    if (value.isValid()) {
        try {
            ApplyValue(value);
        } catch (...) {
            KrRibbonProperty::LogException();
        }
    }
    // Done even when nothing was written: picking the mixed-value entry or failing to write must
    // bring the display back to what the drawing holds.
    Invalidate();
}

void CKrQtEntityPropertyComboBox::paintEvent(QPaintEvent* event)
{
    // Refilling waits until the list is painted, so a hidden list costs nothing. It must come
    // before the base class paints, or the old entry would be drawn.
    if (!IsValid())
        Update();
    CKrQtComboBox::paintEvent(event);
}

void CKrQtEntityPropertyComboBox::showEvent(QShowEvent* event)
{
    // The selection or the drawing may have changed while the list was hidden, so its first paint
    // reads them again.
    Invalidate();
    CKrQtComboBox::showEvent(event);
}

// --- layer -------------------------------------------------------------------------------------------

CKrQtDetailedLayerComboBox::CKrQtDetailedLayerComboBox(QWidget* parent, OdDbDatabase* database, bool flag, bool second)
    : CKrQtEntityPropertyComboBox(parent, database, {flag, second})
{
}

QList<CKrQtEntityPropertyComboBox::Value> CKrQtDetailedLayerComboBox::Values(OdDbDatabase& database) const
{
    QList<Value> values;
    // The name serves as both text and value, because entities take their layer by name.
    for (const QString& name : listsRecordNames(database.getLayerTableId()))
        values.push_back({name, name});
    return values;
}

QVariant CKrQtDetailedLayerComboBox::EntityValue(const OdDbEntity& entity) const
{
    return QString(entity.layer());
}

void CKrQtDetailedLayerComboBox::SetEntityValue(OdDbEntity& entity, const QVariant& value) const
{
    entity.setLayer(OdString(value.toString()));
}

QVariant CKrQtDetailedLayerComboBox::CurrentValue(OdDbDatabase& database) const
{
    return listsRecordName(database.getCLAYER());
}

void CKrQtDetailedLayerComboBox::SetCurrentValue(OdDbDatabase& database, const QVariant& value) const
{
    // The drawing keeps its current layer as an id, unlike the name that entities are given, so
    // the name is looked up first. A name no longer in the table leaves the current layer
    // unchanged.
    const OdDbObjectId layer = listsRecordId(database.getLayerTableId(), value.toString());
    if (!layer.isNull())
        database.setCLAYER(layer);
}

// --- line type ---------------------------------------------------------------------------------------

CKrQtLineTypeComboBox::CKrQtLineTypeComboBox(QWidget* parent, OdDbDatabase* database, bool flag)
    : CKrQtEntityPropertyComboBox(parent, database, {flag})
{
}

QList<CKrQtEntityPropertyComboBox::Value> CKrQtLineTypeComboBox::Values(OdDbDatabase& database) const
{
    // These two lead the list whether or not the table has records for them.
    QList<Value> values{{QStringLiteral("ByLayer"), QStringLiteral("ByLayer")},
                        {QStringLiteral("ByBlock"), QStringLiteral("ByBlock")}};
    // Records of the same names, in any letter case, are left out so that neither appears twice.
    for (const QString& name : listsRecordNames(database.getLinetypeTableId()))
        if (name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) != 0)
            values.push_back({name, name});
    return values;
}

QVariant CKrQtLineTypeComboBox::EntityValue(const OdDbEntity& entity) const
{
    return QString(entity.linetype());
}

void CKrQtLineTypeComboBox::SetEntityValue(OdDbEntity& entity, const QVariant& value) const
{
    entity.setLinetype(OdString(value.toString()));
}

QVariant CKrQtLineTypeComboBox::CurrentValue(OdDbDatabase& database) const
{
    const QString name = listsRecordName(database.getCELTYPE());
    // A current line type that cannot be read is shown as ByLayer, so the list does not gain a
    // nameless entry.
    return name.isEmpty() ? QStringLiteral("ByLayer") : name;
}

void CKrQtLineTypeComboBox::SetCurrentValue(OdDbDatabase& database, const QVariant& value) const
{
    // ByLayer and ByBlock are looked up like other names, so choosing one takes effect only when
    // the table has a record for it.
    const OdDbObjectId linetype = listsRecordId(database.getLinetypeTableId(), value.toString());
    if (!linetype.isNull())
        database.setCELTYPE(linetype);
}

// --- line weight -------------------------------------------------------------------------------------

CKrQtStandardLineWeightCombobox::CKrQtStandardLineWeightCombobox(QWidget* parent, OdDbDatabase* database)
    : CKrQtEntityPropertyComboBox(parent, database, {})
{
}

// Weights are hundredths of a millimetre: 25 gives "0.25 mm" and 211 gives "2.11 mm". The three
// special codes are no widths and must be caught before the division.
QString CKrQtStandardLineWeightCombobox::WeightText(int weight)
{
    switch (weight) {
    case OdDb::kLnWtByLayer:
        return QStringLiteral("ByLayer");
    case OdDb::kLnWtByBlock:
        return QStringLiteral("ByBlock");
    case OdDb::kLnWtByLwDefault:
        return listsTr("Default");
    default:
        return QStringLiteral("%1 mm").arg(weight / 100.0, 0, 'f', 2);
    }
}

QList<CKrQtEntityPropertyComboBox::Value> CKrQtStandardLineWeightCombobox::Values(OdDbDatabase&) const
{
    QList<Value> values;
    // The order here is the order shown. The special codes are cast to int so that all entries
    // hold the same type as EntityValue and CurrentValue return, which FindValue compares them
    // with.
    for (int weight : {int(OdDb::kLnWtByLayer), int(OdDb::kLnWtByBlock), int(OdDb::kLnWtByLwDefault), 0, 5, 9, 13,
                       15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211})
        values.push_back({WeightText(weight), weight});
    return values;
}

QVariant CKrQtStandardLineWeightCombobox::EntityValue(const OdDbEntity& entity) const
{
    return int(entity.lineWeight());
}

void CKrQtStandardLineWeightCombobox::SetEntityValue(OdDbEntity& entity, const QVariant& value) const
{
    entity.setLineWeight(OdDb::LineWeight(value.toInt()));
}

QVariant CKrQtStandardLineWeightCombobox::CurrentValue(OdDbDatabase& database) const
{
    return int(database.getCELWEIGHT());
}

void CKrQtStandardLineWeightCombobox::SetCurrentValue(OdDbDatabase& database, const QVariant& value) const
{
    // The narrowing loses nothing for the offered weights, the largest being 211.
    database.setCELWEIGHT(OdInt16(value.toInt()));
}

// --- transparency ------------------------------------------------------------------------------------

CKrQtTransparencyComboBox::CKrQtTransparencyComboBox(QWidget* parent, OdDbDatabase* database)
    : CKrQtEntityPropertyComboBox(parent, database, {})
{
}

QString CKrQtTransparencyComboBox::TransparencyText(OdUInt32 stored)
{
    // The top byte tells how the transparency is given. Shifting by 24 isolates it, and the lower
    // bits matter only in the default case, where they are turned into a percentage.
    switch (stored >> 24) {
    case OdCmTransparency::kByLayer:
        return QStringLiteral("ByLayer");
    case OdCmTransparency::kByBlock:
        return QStringLiteral("ByBlock");
    default:
        return QStringLiteral("%1 %").arg(KrRibbonTransparency::ToPercent(stored));
    }
}

QList<CKrQtEntityPropertyComboBox::Value> CKrQtTransparencyComboBox::Values(OdDbDatabase&) const
{
    QList<Value> values;
    // The kind goes in the top byte with the lower 24 bits zero, the layout that TransparencyText
    // takes apart.
    for (OdUInt32 stored : {OdUInt32(OdCmTransparency::kByLayer) << 24, OdUInt32(OdCmTransparency::kByBlock) << 24})
        values.push_back({TransparencyText(stored), stored});
    // Ten steps from 0 to 90 percent. The text is made from the stored value and not from the
    // percentage, so presets are worded by the same function as ByLayer and ByBlock.
    for (int percent = 0; percent <= 90; percent += 10) {
        const OdUInt32 stored = KrRibbonTransparency::FromPercent(percent);
        values.push_back({TransparencyText(stored), stored});
    }
    return values;
}

QVariant CKrQtTransparencyComboBox::EntityValue(const OdDbEntity& entity) const
{
    return entity.transparency().serializeOut();
}

void CKrQtTransparencyComboBox::SetEntityValue(OdDbEntity& entity, const QVariant& value) const
{
    OdCmTransparency transparency;
    // Takes the same packed form that EntityValue gets from serializeOut, so a value read from one
    // entity can be written to another unchanged.
    transparency.serializeIn(value.toUInt());
    entity.setTransparency(transparency);
}

QVariant CKrQtTransparencyComboBox::CurrentValue(OdDbDatabase& database) const
{
    const OdResBufPtr value = database.getSysVar(OdString("CETRANSPARENCY"));
    // The variable holds a signed integer; the cast to unsigned keeps its bits, so the top byte
    // can be read as for entities. A variable that gives no value counts as 0.
    return value ? OdUInt32(value->getInt32()) : OdUInt32(0);
}

void CKrQtTransparencyComboBox::SetCurrentValue(OdDbDatabase& database, const QVariant& value) const
{
    // The packed value is stored as a signed integer with the same bits, the reverse of the cast
    // in CurrentValue.
    database.setSysVar(OdString("CETRANSPARENCY"), OdResBuf::newRb(90, OdInt32(value.toUInt())));
}
