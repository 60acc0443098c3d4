#pragma once
// The hatch command's settings, one object for the process: whether the
// hatch controls act on existing hatches (edit mode) or on the settings of
// a new hatch, the hatches being edited, the ribbon's hatch controls by
// number, and each document's data of the next hatch.
#include "KrString.h"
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
    // The pattern type of the next hatch (OdDbHatch::HatchPatternType).
    int patternType = 1;
    // Whether the origin is set by the user (HPORIGINMODE other than 0).
    bool originMode = false;
    // Whether the next hatch's properties become the drawing's defaults.
    bool setAsDefault = false;
    // Whether boundaries inside the picked area are found as islands.
    bool findInternalRegions = true;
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

    // The pattern of the next hatch: its type (0 user-defined, 1
    // predefined, 2 custom, as OdDbHatch::HatchPatternType) and name.
    int m_patternType = 1;
    CKrString m_patternName = CKrString("ANSI31");
    // The draw-order choice of the display list.
    int m_displayIndex = 0;
    // Whether new hatches are associative (0 or 1).
    int m_associativeDefault = 1;
    bool m_separateHatches = false;
    // Whether a user-defined pattern has a second set of lines at 90 degrees.
    bool m_doubleHatch = false;
    bool m_annotative = false;
    // Whether the pattern scale is taken in paper units (in a layout).
    bool m_scaleToSheetUnits = false;

    // Whether a pattern of that type and name has lines that an angle and a
    // scale apply to: a user-defined pattern always has; "SOLID" and an
    // empty name have none; other names when the drawing kit's pattern
    // manager (reached through the host services when one is set up) knows
    // them, any name when there is no manager to ask.
    static bool hasPatternDefinition(int patternType, const CKrString& patternName);

    // The ribbon's hatch controls by number. An entry whose widget went
    // answers null; registering a number replaces what it held.
    void RegisterControl(int number, QObject* control) { m_controls[number] = control; }
    // The control of the number; null when none is registered or it went.
    QObject* GetControl(int number) const { return m_controls.value(number); }
    // The numbers whose widgets still exist.
    QList<int> GetControlNumbers() const;
    void ClearControls() { m_controls.clear(); }

    // The document's data of the next hatch, made on first use with the
    // settings' pattern type.
    HATCH_COMMAND_DATA& initSettings(CKrDocument* document);
    // Copies the settings' pattern into the document's data (the hatch
    // command calls it when the user changes the pattern).
    void Fill(CKrDocument* document);
    // Forgets the document's data (the document goes).
    void removeSettings(CKrDocument* document);
    bool hasSettings(CKrDocument* document) const { return m_data.count(document) != 0; }

private:
    bool m_editMode = false;
    bool m_useCurrent = false;
    QMap<int, QPointer<QObject>> m_controls;
    std::map<CKrDocument*, HATCH_COMMAND_DATA> m_data;
};
