#pragma once
// Named layer states of a drawing: for each layer whether it is on,
// frozen, locked and plotted, its colour, line type and line weight, with a
// mask of the properties a restore puts back (1 on/off, 2 frozen, 4
// locked, 8 plot, 32 colour, 64 line type, 128 line weight; other bits are
// kept and ignored). The states live in the drawing's named-object
// dictionary ("KR_LAYERSTATES": a dictionary per state holding the mask
// ("*MASK") and one dictionary variable per layer), so that the drawing's
// file keeps them. Names ignore letter case.
//
// A state's own text form (the ".las" files of this program):
//   VELMC LAYER STATE 1
//   NAME <name>
//   MASK <mask>
//   LAYER <on> <frozen> <locked> <plot> <colour> <line weight> <line type>\t<layer>
#include "OdDbDatabase.h"
#include <QByteArray>

class OdDbLayerStateManager
{
public:
    explicit OdDbLayerStateManager(OdDbDatabase* database) : m_database(database) {}

    bool hasLayerState(const OdString& name) const;
    // The names in the order saved.
    OdArray<OdString> getLayerStateNames() const;
    // Saves (or replaces) the state of the drawing's layers now.
    OdResult saveLayerState(const OdString& name, OdUInt32 mask);
    // Puts back what the mask names for each layer the state has and the
    // drawing still has; eKeyNotFound for a state it does not have.
    OdResult restoreLayerState(const OdString& name, OdUInt32 mask);
    OdResult getLayerStateMask(const OdString& name, OdUInt32& mask) const;
    OdResult setLayerStateMask(const OdString& name, OdUInt32 mask);
    OdResult deleteLayerState(const OdString& name);
    // eDuplicateKey when the new name is taken by another state.
    OdResult renameLayerState(const OdString& name, const OdString& newName);
    // Copies the source drawing's state of that name into this drawing
    // (replacing one of the same name).
    OdResult importLayerStateFromDb(const OdString& name, OdDbDatabase* source);

    // The text form of a state; eKeyNotFound without it.
    OdResult exportData(const OdString& name, QByteArray& text) const;
    // Reads a state's text form into the drawing (replacing one of the same
    // name) and gives its name; eInvalidInput for text of another form.
    OdResult importData(const QByteArray& text, OdString& name);

private:
    OdDbDatabase* m_database;
};
