/*
 * Keeps named snapshots of a drawing's layer properties in dictionaries of that drawing and puts
 * them back on request. The State struct carries the data: readState fills one from the
 * dictionaries, writeState stores one in place of any state of that name, and saving, renaming,
 * importing and changing the mask are built from these two. Layers are tied to a state by name and
 * not by object id, which lets a state pass to another drawing or through text. Nothing is cached
 * between calls, so each call sees what the database holds at that moment.
 */
#include "OdDbLayerStateManager.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTables.h"
#include "OdError.h"
#include "OdGi.h"
#include <QStringList>
#include <QTextStream>

namespace od_layer_states {

// Key under the named-object dictionary; states in drawings already saved are no longer found if
// it changes.
const char* const kStatesKey = "KR_LAYERSTATES";
// Stands among the layer names in a state's dictionary; readState takes the entry with this key as
// the mask, not as a layer.
const char* const kMaskKey = "*MASK";
// First line of an exported text, and required by importData, so a changed wording refuses texts
// exported before.
const char* const kHeader = "VELMC LAYER STATE 1";

// What a state keeps of one layer.
struct LayerProperties
{
    QString layer;
    bool on = true;
    bool frozen = false;
    bool locked = false;
    bool plot = true;
    int color = 7;
    int lineWeight = -3;
    QString linetype;

    // The line type comes last because its name may hold spaces, which read() joins again. Filling
    // it in last also keeps a percent sign in the name from being taken as a placeholder.
    QString text() const
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(int(on))
            .arg(int(frozen))
            .arg(int(locked))
            .arg(int(plot))
            .arg(color)
            .arg(lineWeight)
            .arg(linetype);
    }
    // "<on> <frozen> <locked> <plot> <colour> <weight> <line type>".
    bool read(const QString& value)
    {
        // Empty parts are kept, so a text ending in a space after the weight still gives seven
        // parts, with a line type of no characters.
        const QStringList parts = value.split(QLatin1Char(' '));
        if (parts.size() < 7)
            return false;
        bool ok = true;
        int numbers[6];
        for (int i = 0; i < 6 && ok; ++i)
            numbers[i] = parts[i].toInt(&ok);
        // The fields are assigned only after all six numbers were read, so a refused text leaves
        // them as they were.
        if (!ok)
            return false;
        on = numbers[0] != 0;
        frozen = numbers[1] != 0;
        locked = numbers[2] != 0;
        plot = numbers[3] != 0;
        color = numbers[4];
        lineWeight = numbers[5];
        // Everything from the seventh part on is the line type: "1 0 0 1 7 -3 My Line" gives the
        // parts "My" and "Line", joined to "My Line".
        linetype = parts.mid(6).join(QLatin1Char(' '));
        return true;
    }
};

// One state in memory, free of any database object, so it stays usable after its dictionary is
// erased or when it came from another drawing.
struct State
{
    QString name;
    OdUInt32 mask = 0;
    QList<LayerProperties> layers;
};

// Null for a null id and for an object that is no dictionary; callers test the result instead of
// the id.
OdSmartPtr<OdDbDictionary> openDictionary(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    const OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject(mode);
    return OdSmartPtr<OdDbDictionary>(OdDbDictionary::cast(object.get()));
}

// The drawing's dictionary of states; with create, made when missing.
OdSmartPtr<OdDbDictionary> statesDictionary(OdDbDatabase* database, bool create)
{
    // Opened for writing when create is set, since a missing states dictionary is then added to
    // it.
    const OdSmartPtr<OdDbDictionary> named =
        openDictionary(database->getNamedObjectsDictionaryId(), create ? OdDb::kForWrite : OdDb::kForRead);
    if (!named)
        return OdSmartPtr<OdDbDictionary>();
    // A null id without create falls through to openDictionary, which answers null: the drawing
    // has no states.
    const OdDbObjectId id = named->getAt(OdString(kStatesKey));
    if (!id.isNull() || !create)
        return openDictionary(id, create ? OdDb::kForWrite : OdDb::kForRead);
    auto made = OdRxObjectImpl<OdDbDictionary>::createObject();
    // The new dictionary is opened again through the id that setAt gives, so callers work on the
    // one that belongs to the drawing.
    return openDictionary(named->setAt(OdString(kStatesKey), made.get()), OdDb::kForWrite);
}

// Fills the state from its dictionary; false, with the state untouched, when there is none of that
// name. Entries that are not dictionary variables, or whose text LayerProperties::read refuses,
// are passed over.
bool readState(OdDbDatabase* database, const QString& name, State& state)
{
    const OdSmartPtr<OdDbDictionary> states = statesDictionary(database, false);
    const OdSmartPtr<OdDbDictionary> entry =
        states ? openDictionary(states->getAt(OdString(name)), OdDb::kForRead) : OdSmartPtr<OdDbDictionary>();
    if (!entry)
        return false;
    // Clears layers and mask of an earlier use, as the loop below only adds layers.
    state = State();
    // Takes the name as the dictionary spells it, not as the caller typed it: asked for "walls", a
    // state stored as "Walls" keeps its spelling when setLayerStateMask writes it back.
    for (const OdDbDictionary::Entry& item : states->entries())
        if (QString(item.name).compare(name, Qt::CaseInsensitive) == 0)
            state.name = item.name;
    for (const OdDbDictionary::Entry& item : entry->entries()) {
        const OdDbObjectPtr object = item.id.openObject();
        const auto* variable = OdDbDictionaryVar::cast(object.get());
        if (!variable)
            continue;
        if (item.name == OdString(kMaskKey)) {
            int mask = 0;
            variable->valueAs(mask);
            state.mask = OdUInt32(mask);
            continue;
        }
        LayerProperties layer;
        if (layer.read(variable->value())) {
            // The layer's name is the entry's key; the value holds only the properties.
            layer.layer = item.name;
            state.layers << layer;
        }
    }
    return true;
}

void writeVariable(OdDbDictionary* dictionary, const QString& key, const QString& value)
{
    auto variable = OdRxObjectImpl<OdDbDictionaryVar>::createObject();
    variable->setValue(OdString(value));
    dictionary->setAt(OdString(key), variable.get());
}

// Stores the state, replacing one of the same name.
void writeState(OdDbDatabase* database, const State& state)
{
    const OdSmartPtr<OdDbDictionary> states = statesDictionary(database, true);
    if (!states)
        throw OdError(eNullPtr);
    // The old dictionary is taken out and erased as a whole, so layers that only the former state
    // had do not linger in the new one.
    const OdDbObjectId old = states->getAt(OdString(state.name));
    if (!old.isNull()) {
        states->remove(OdString(state.name));
        if (const OdDbObjectPtr object = old.openObject(OdDb::kForWrite))
            object->erase(true);
    }
    auto entry = OdRxObjectImpl<OdDbDictionary>::createObject();
    const OdSmartPtr<OdDbDictionary> added =
        openDictionary(states->setAt(OdString(state.name), entry.get()), OdDb::kForWrite);
    writeVariable(added.get(), QString::fromLatin1(kMaskKey), QString::number(qint64(state.mask)));
    for (const LayerProperties& layer : state.layers)
        writeVariable(added.get(), layer.layer, layer.text());
}

OdSmartPtr<OdDbSymbolTable> layerTable(OdDbDatabase* database, OdDb::OpenMode mode)
{
    const OdDbObjectPtr object = database->getLayerTableId().openObject(mode);
    return OdSmartPtr<OdDbSymbolTable>(OdDbSymbolTable::cast(object.get()));
}
} // namespace od_layer_states

using namespace od_layer_states;

// Reads the whole state to answer, so a name counts only when its entry opens as a dictionary.
bool OdDbLayerStateManager::hasLayerState(const OdString& name) const
{
    State state;
    return !name.isEmpty() && readState(m_database, name, state);
}

OdArray<OdString> OdDbLayerStateManager::getLayerStateNames() const
{
    OdArray<OdString> names;
    // Without create, so that asking for the names adds no dictionary to a drawing that has no
    // states; the array is then empty.
    if (const OdSmartPtr<OdDbDictionary> states = statesDictionary(m_database, false))
        for (const OdDbDictionary::Entry& item : states->entries())
            names.push_back(item.name);
    return names;
}

// Takes down all properties of each layer whatever the mask says; the mask is merely stored beside
// them, so a later restore can ask for more than it names.
OdResult OdDbLayerStateManager::saveLayerState(const OdString& name, OdUInt32 mask)
{
    if (name.isEmpty())
        return eInvalidInput;
    State state;
    state.name = name;
    state.mask = mask;
    const OdSmartPtr<OdDbSymbolTable> layers = layerTable(m_database, OdDb::kForRead);
    if (!layers)
        return eNullPtr;
    for (const OdDbObjectId& id : layers->recordIds()) {
        // Holds the record while the plain pointer from the cast below is in use.
        const OdDbObjectPtr object = id.openObject();
        const auto* layer = OdDbLayerTableRecord::cast(object.get());
        if (!layer)
            continue;
        LayerProperties properties;
        properties.layer = layer->getName();
        properties.on = !layer->isOff();
        properties.frozen = layer->isFrozen();
        properties.locked = layer->isLocked();
        properties.plot = layer->isPlottable();
        // Only the index of the colour is kept, and restoreLayerState sets it again as an index
        // colour.
        properties.color = layer->colorIndex();
        properties.lineWeight = int(layer->lineWeight());
        properties.linetype = layer->linetypeName();
        state.layers << properties;
    }
    writeState(m_database, state);
    return eOk;
}

// The caller's mask decides what is put back, not the one stored with the state; getLayerStateMask
// gives the stored one. A mask of 33 (1 + 32) sets on/off and colour and leaves the rest of each
// layer alone.
OdResult OdDbLayerStateManager::restoreLayerState(const OdString& name, OdUInt32 mask)
{
    State state;
    if (!readState(m_database, name, state))
        return eKeyNotFound;
    const OdSmartPtr<OdDbSymbolTable> layers = layerTable(m_database, OdDb::kForRead);
    if (!layers)
        return eNullPtr;
    for (const LayerProperties& properties : state.layers) {
        // Layers deleted since the save give a null id and are skipped; layers added since are not
        // in the state and stay as they are.
        const OdDbObjectId id = layers->getAt(OdString(properties.layer));
        const OdDbObjectPtr object = id.isNull() ? OdDbObjectPtr() : id.openObject(OdDb::kForWrite);
        auto* layer = OdDbLayerTableRecord::cast(object.get());
        if (!layer)
            continue;
        // The state keeps "on" while the record keeps "off", hence the negation here and in
        // saveLayerState.
        if (mask & 1)
            layer->setIsOff(!properties.on);
        if (mask & 2)
            layer->setIsFrozen(properties.frozen);
        if (mask & 4)
            layer->setIsLocked(properties.locked);
        if (mask & 8)
            layer->setIsPlottable(properties.plot);
        if (mask & 32)
            layer->setColor(OdCmEntityColor::byACI(OdInt16(properties.color)));
        if (mask & 64)
            layer->setLinetypeName(OdString(properties.linetype));
        if (mask & 128)
            layer->setLineWeight(OdDb::LineWeight(properties.lineWeight));
    }
    return eOk;
}

OdResult OdDbLayerStateManager::getLayerStateMask(const OdString& name, OdUInt32& mask) const
{
    State state;
    if (!readState(m_database, name, state))
        return eKeyNotFound;
    mask = state.mask;
    return eOk;
}

// Reads the state and writes it back whole, so its layer entries are made anew with the same
// values.
OdResult OdDbLayerStateManager::setLayerStateMask(const OdString& name, OdUInt32 mask)
{
    State state;
    if (!readState(m_database, name, state))
        return eKeyNotFound;
    state.mask = mask;
    writeState(m_database, state);
    return eOk;
}

OdResult OdDbLayerStateManager::deleteLayerState(const OdString& name)
{
    // The create flag also makes the dictionary open for writing, which the removal below relies
    // on.
    const OdSmartPtr<OdDbDictionary> states = statesDictionary(m_database, true);
    const OdDbObjectId id = states ? states->getAt(name) : OdDbObjectId();
    if (id.isNull())
        return eKeyNotFound;
    states->remove(name);
    if (const OdDbObjectPtr object = id.openObject(OdDb::kForWrite))
        object->erase(true);
    return eOk;
}

OdResult OdDbLayerStateManager::renameLayerState(const OdString& name, const OdString& newName)
{
    State state;
    if (newName.isEmpty() || !readState(m_database, name, state))
        return eInvalidInput;
    // Names that differ only in letter case mean the same state, so "walls" to "Walls" skips the
    // test, which would otherwise find the state itself.
    if (name.compare(newName, Qt::CaseInsensitive) != 0 && hasLayerState(newName))
        return eDuplicateKey;
    // The state was read above and lives on in memory; deleting before that would lose it.
    deleteLayerState(name);
    state.name = newName;
    writeState(m_database, state);
    return eOk;
}

// Only names and numbers cross between the drawings, through State, so no object id of the source
// ends up in this one.
OdResult OdDbLayerStateManager::importLayerStateFromDb(const OdString& name, OdDbDatabase* source)
{
    State state;
    if (!source || !readState(source, name, state))
        return eKeyNotFound;
    writeState(m_database, state);
    return eOk;
}

OdResult OdDbLayerStateManager::exportData(const OdString& name, QByteArray& text) const
{
    State state;
    if (!readState(m_database, name, state))
        return eKeyNotFound;
    QString out = QString::fromLatin1(kHeader) + QLatin1Char('\n');
    out += QStringLiteral("NAME %1\nMASK %2\n").arg(state.name).arg(qint64(state.mask));
    // The layer's name follows the tab at the end of the line, so spaces in it need no quoting.
    // Both texts go in with one arg call, so a percent sign in the first is not replaced by the
    // second.
    for (const LayerProperties& layer : state.layers)
        out += QStringLiteral("LAYER %1\t%2\n").arg(layer.text(), layer.layer);
    text = out.toUtf8();
    return eOk;
}

// Parses the whole text before it writes, so a refused text changes neither the drawing nor the
// name given back.
OdResult OdDbLayerStateManager::importData(const QByteArray& text, OdString& name)
{
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines[0].trimmed() != QLatin1String(kHeader))
        return eInvalidInput;
    State state;
    bool maskRead = false;
    for (const QString& line : lines.mid(1)) {
        if (line.startsWith(QLatin1String("NAME "))) {
            state.name = line.mid(5);
        } else if (line.startsWith(QLatin1String("MASK "))) {
            // A mask that is no number leaves maskRead false, and the text is refused at the end
            // like one without a mask.
            state.mask = OdUInt32(line.mid(5).toLongLong(&maskRead));
        } else if (line.startsWith(QLatin1String("LAYER "))) {
            // In "LAYER 1 0 0 1 7 -3 Continuous\tWalls" the tab is at 29: the 23 characters from 6
            // on are the properties, and the layer's name starts at 30.
            const int tab = line.indexOf(QLatin1Char('\t'));
            LayerProperties layer;
            if (tab < 0 || !layer.read(line.mid(6, tab - 6)))
                return eInvalidInput;
            layer.layer = line.mid(tab + 1);
            // Blank lines are let through below, as the newline that ends an exported text leaves
            // an empty last piece after the split.
            state.layers << layer;
        } else if (!line.trimmed().isEmpty()) {
            return eInvalidInput;
        }
    }
    if (state.name.isEmpty() || !maskRead)
        return eInvalidInput;
    writeState(m_database, state);
    name = state.name;
    return eOk;
}
