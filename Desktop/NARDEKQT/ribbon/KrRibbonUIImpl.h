#pragma once
// The ribbon builder the system services register with the kernel: it
// makes and deletes the ribbon's widgets by family and kind for every
// module, and finds the main window's ribbon bar. It keeps no ribbon state
// but the bar it found.
#include "KrUI.h"
#include <QPointer>

class CKrRibbonUIImpl : public CKrRibbonUI
{
public:
    CKrRibbonBar* CreateRibbonBar(QMainWindow* window) override;
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override;
    void CreateBEditUIReactor() override;
    void DestroyBEditUIReactor() override;
    CKrTracker* CreateRibbonTracker(CKrDocument* document) override;
    void InitRibbonButtonStyle() override;
    void InitRibbonLargeIconMenuStyle() override;

    // The bar found is kept while it lives: a bar made again (the ribbon
    // frame rebuilt) is looked up afresh.
    CKrRibbonBar* GetRibbonBar() override;
    CKrRibbonTab* CreateTab(CKrString id) override;
    CKrRibbonPanel* CreatePanel(CKrString id) override;
    CKrRibbonPanelBreak* CreatePanelBreak(CKrString id) override;
    CKrRibbonRow* CreateRow(CKrString id) override;
    CKrRibbonSplitButtonItem* CreateSplitButtonItem(CKrString id) override;
    CKrRibbonItem* CreateRowItem(uint32_t kind, CKrString id) override;
    void DeleteTab(CKrRibbonTab* tab) override;
    void DeletePanel(CKrRibbonPanel* panel) override;
    void DeleteRow(CKrRibbonRow* row) override;
    void DeleteSplitButtonItem(CKrRibbonSplitButtonItem* item) override;
    void DeleteRowItem(CKrRibbonItem* item) override;
    QWidget* CreatePanelPreview(CKrUIRibbonPanel* panel, QWidget* parent, QObject* treeOwner,
                                const CKrString& selectedId) override;

private:
    QPointer<QWidget> m_barWidget;
    CKrRibbonBar* m_bar = nullptr;
};
