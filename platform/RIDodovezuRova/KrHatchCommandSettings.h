#pragma once
// The hatch command's settings, one object for the process: whether the
// hatch controls act on existing hatches (edit mode) or on the settings of
// a new hatch.
// TODO(ribbon): the hatch controls complete the settings (pattern, flags,
// edited hatches and the control table).
class HatchCommandSettings
{
public:
    static HatchCommandSettings* getHCS();

    // True while existing hatches are edited; the ribbon sets it back to
    // false when its contextual tabs go.
    bool IsEditMode() const { return m_editMode; }
    void SetEditMode(bool editMode) { m_editMode = editMode; }

private:
    bool m_editMode = false;
};
