#pragma once
// Split buttons bound to the drawing: the transparency method of the
// selection (or of new objects), the transparency of new or edited
// hatches, and the list of the open drawings.
#include "KrRibbonSplitButtonImpl.h"
#include "KrUIMenuActions.h"
#include "KrUIControls.h"
#include <QAction>

class CKrDocument;

// How the frames of the underlay first in the selection show: PDFFRAME for
// a PDF underlay, DGNFRAME for a DGN one (hide, display and plot, display
// without plotting).
class CKrRibbonFrameModeSplitButtonImpl : public CKrRibbonSplitButtonImpl, public CKrUIControl
{
    Q_OBJECT
public:
    explicit CKrRibbonFrameModeSplitButtonImpl(QWidget* parent = nullptr);

    void ApplyValue(int value) override;
    QObject* GetQObject() const override { return const_cast<CKrRibbonFrameModeSplitButtonImpl*>(this); }
    void Update() override;
    void UpdateInternal() override { update(); }
    void UpdateToolTip() override;
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;

public slots:
    void OnTriggered(QAction* action) override;
    void OnClick() override;

private:
    // The frame variable of the first selected object's underlay kind;
    // null when it is no underlay (or nothing is selected).
    const char* SelectionFrameVariable() const;
    void CancelOnMinimizedRibbon();
};

// The transparency method (by layer, by block, by alpha) of the selected
// entities, or of new objects (CETRANSPARENCY) while nothing is selected.
class CKrRibbonTransparencyMethodSplitButtonImpl : public CKrRibbonSplitButtonImpl, public CKrUIControl
{
    Q_OBJECT
public:
    // buttonStyle 3 or 4: small entry icons, else large.
    CKrRibbonTransparencyMethodSplitButtonImpl(QWidget* parent, int buttonStyle);

    void ApplyValue(int value) override;
    QObject* GetQObject() const override { return const_cast<CKrRibbonTransparencyMethodSplitButtonImpl*>(this); }
    void Update() override;
    void UpdateInternal() override { update(); }
    void UpdateToolTip() override;
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;

public slots:
    void OnTriggered(QAction* action) override;
    void OnClick() override;

protected:
    // Entries are added by the subclass itself.
    struct NoEntries
    {
    };
    CKrRibbonTransparencyMethodSplitButtonImpl(QWidget* parent, NoEntries);
    void CloseMinimizedRibbon();
};

// The transparency of new hatches (HPTRANSPARENCY), or of the hatches
// edited from the hatch tab: use current, by layer, by block, a value.
class CKrRibbonHPTransparencySplitButtonImpl : public CKrRibbonTransparencyMethodSplitButtonImpl
{
    Q_OBJECT
public:
    explicit CKrRibbonHPTransparencySplitButtonImpl(QWidget* parent = nullptr);

    void ApplyValue(int value) override;
    void Update() override;
    void ValueModified() override;
    void headerSysVarChanged(const OdDbDatabase* database, const OdString& name) override;
    void objectModified(const OdDbDatabase* database, const OdDbObject* object) override;
};

// The open drawings, the active one checked.
class CKrRibbonSwitchDocumentSplitButtonImpl : public CKrRibbonSplitButtonImpl, public CKrUIControl
{
    Q_OBJECT
public:
    explicit CKrRibbonSwitchDocumentSplitButtonImpl(QWidget* parent = nullptr);

    QObject* GetQObject() const override { return const_cast<CKrRibbonSwitchDocumentSplitButtonImpl*>(this); }
    void Update() override { SetValid(true); }
    // Builds the menu anew from the open documents.
    void UpdateInternal() override;
    void DocumentDestroyed(CKrDocument* document, const CKrString& fileName) override;
};
