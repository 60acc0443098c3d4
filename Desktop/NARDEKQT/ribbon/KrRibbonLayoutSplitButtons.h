#pragma once
// Split buttons that follow the drawing's layout: the sheet buttons,
// enabled only while a layout sheet is current, and the viewport-layout
// button, whose entries for sheet viewports are off in model space.
#include "KrRibbonSplitButtonImpl.h"
#include "KrUIControls.h"
#include <QAction>

class CKrUIRibbonSplitButton;

// Enabled while a layout sheet is current (TILEMODE 0).
class CKrRibbonSheetSplitButtonImpl : public CKrRibbonSplitButtonImpl, public CKrUIControl
{
    Q_OBJECT
public:
    explicit CKrRibbonSheetSplitButtonImpl(QWidget* parent = nullptr);

    QObject* GetQObject() const override { return const_cast<CKrRibbonSheetSplitButtonImpl*>(this); }
    void Update() override;
    void UpdateInternal() override { Update(); }
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;

protected:
    void showEvent(QShowEvent* event) override;
};

// A sheet button made from its definition: its text, style, type and icon.
class CKrRibbonSheetViewportSplitButtonImpl : public CKrRibbonSheetSplitButtonImpl
{
    Q_OBJECT
public:
    CKrRibbonSheetViewportSplitButtonImpl(QWidget* parent, CKrUIRibbonSplitButton* definition);
};

// An entry of the viewport-layout button: 0 the model-space layouts
// ("ID_-VIEWTILES_SI_II"), 1 the sheet viewports ("ID_-VIEWTILES_P"), 2
// any other.
class CKrRibbonViewportTypesAction : public QAction
{
    Q_OBJECT
public:
    CKrRibbonViewportTypesAction(const QString& text, int kind, QObject* parent)
        : QAction(text, parent), m_kind(kind)
    {
    }
    int GetKind() const { return m_kind; }

private:
    int m_kind;
};

class CKrRibbonViewportTypesSplitButtonImpl : public CKrRibbonSplitButtonImpl
{
    Q_OBJECT
public:
    explicit CKrRibbonViewportTypesSplitButtonImpl(QWidget* parent = nullptr) : CKrRibbonSplitButtonImpl(parent) {}
    QAction* CreateItem(CKrUIRibbonRowItem* item) override;

public slots:
    // Entries of kinds 1 and 2 are off while model space is current.
    void OnShow() override;
};

// Whether the drawing shows model space (TILEMODE 1, or unreadable).
bool KrRibbonModelLayoutActive(OdDbDatabase* database);
