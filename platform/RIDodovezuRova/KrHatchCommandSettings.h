#pragma once
// The hatch command's settings, one object for the process: whether the
// hatch controls act on existing hatches (edit mode) or on the settings of
// a new hatch, the hatches being edited, the ribbon's hatch controls by
// number, and each document's data of the next hatch.
// TODO(ribbon): the hatch controls complete the settings (pattern, flags,
// initSettings from the drawing, Fill).
#include "OdDbObject.h"
#include <QMap>
#include <QPointer>
#include <map>

class CKrDocument;

// What the hatch command keeps per document for the next hatch.
struct HATCH_COMMAND_DATA
{
    // The transparency of the next hatch (the 32-bit stored form).
    OdUInt32 transparency = 0;
};

class HatchCommandSettings
{
public:
    static HatchCommandSettings* getHCS();

    // True while existing hatches are edited; the ribbon sets it back to
    // false when its contextual tabs go.
    bool IsEditMode() const { return m_editMode; }
    void SetEditMode(bool editMode) { m_editMode = editMode; }

    // Whether new hatches take the objects' current transparency
    // (CETRANSPARENCY) rather than their own (HPTRANSPARENCY).
    bool IsUseCurrent() const { return m_useCurrent; }
    void SetUseCurrent(bool on) { m_useCurrent = on; }

    // The hatches being edited.
    OdArray<OdDbObjectId> m_editedHatches;

    // The ribbon's hatch controls by number. An entry whose widget went
    // answers null; registering a number replaces what it held.
    void RegisterControl(int number, QObject* control) { m_controls[number] = control; }
    // The control of the number; null when none is registered or it went.
    QObject* GetControl(int number) const { return m_controls.value(number); }
    // The numbers whose widgets still exist.
    QList<int> GetControlNumbers() const;
    void ClearControls() { m_controls.clear(); }

    // The document's data of the next hatch, made on first use.
    HATCH_COMMAND_DATA& initSettings(CKrDocument* document);
    // Forgets the document's data (the document goes).
    void removeSettings(CKrDocument* document);
    bool hasSettings(CKrDocument* document) const { return m_data.count(document) != 0; }

private:
    bool m_editMode = false;
    bool m_useCurrent = false;
    QMap<int, QPointer<QObject>> m_controls;
    std::map<CKrDocument*, HATCH_COMMAND_DATA> m_data;
};
