#pragma once
// The main window's layout record: the state of every named dock widget,
// the place of every toolbar and the window's geometry (see
// CKrMainWindowLayout). Made through the kernel's factory, which
// KrRegisterMainWindowLayouts registers.
#include "KrMainWindowModule.h"
#include "KrUI.h"
#include <QByteArray>
#include <QDataStream>
#include <map>

class CKrMainWindowLayoutImpl : public CKrMainWindowLayout
{
public:
    explicit CKrMainWindowLayoutImpl(int kind) : m_kind(kind) {}

    int GetKind() const override { return m_kind; }
    // Always true.
    bool Restore(QWidget* window, int parts, CKrDockWidget* onlyDock = nullptr) override;
    void Save(QWidget* window, int parts, bool all) override;
    void LoadFromWorkspace(int parts, bool reset = false) override;
    DockWidgetData* FindDockWidgetData(const CKrString& name) override;
    ToolBarData* GetToolBarData(const CKrString& name, bool create) override;
    int GetDockWidgetCount() const override { return int(m_docks.size()); }
    bool IsGeometryEmpty() const override { return m_geometry.isEmpty(); }
    const QByteArray& GetGeometry() const override { return m_geometry; }
    void SetGeometry(const QByteArray& geometry) override { m_geometry = geometry; }
    int GetScreenIndex() const override { return m_screenIndex; }
    void LoadSettings(CKrSettings& store, int parts, CKrString layoutName) override;
    void SaveSettings(CKrSettings& store, int parts) override;

    // The records, keyed by the lower-cased names.
    const std::map<QString, DockWidgetData>& GetDockRecords() const { return m_docks; }
    const std::map<QString, ToolBarData>& GetToolBarRecords() const { return m_toolBars; }
    // The toolbar registry records and applies the toolbars' places here.
    std::map<QString, ToolBarData>& ToolBarRecords() { return m_toolBars; }

private:
    // The older form: a main-window state as QMainWindow::saveState writes
    // it; false at the first thing that is not that (records changed before
    // stay changed).
    bool ReadLegacyState(const QByteArray& bytes);
    bool ReadLegacyDockArea(QDataStream& stream, int area, int depth = 0);
    void ConvertLegacySettings(CKrSettings& store, const CKrString& layoutName);
    // Rewrites the loaded dock records so that the drawing recovery dock is
    // the first thing seen while recovery data waits.
    void ApplyRecoveryLayout(const std::map<QString, OdInt32>& collected);

    int m_kind;
    QByteArray m_geometry;
    int m_screenIndex = -1;
    std::map<QString, DockWidgetData> m_docks;
    std::map<QString, ToolBarData> m_toolBars;
};
