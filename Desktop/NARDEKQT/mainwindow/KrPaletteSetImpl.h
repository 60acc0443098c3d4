/*
 * Declares the set both as a QObject, for the slots that the tab widget and the dock call, and as
 * a dockable item, whose base supplies the dock and content that the methods work on. The
 * palettes, the remembered index and the listeners are the state those slots share.
 */
#pragma once
// A palette set: a dock of the main window holding a tab widget, one tab
// per palette, with listeners told of hiding, tab clicks and the active
// palette.
#include "KrDockableItemImpl.h"
#include <QObject>
#include <vector>

class QGraphicsOpacityEffect;
class QTabWidget;

class CKrPaletteSetImpl : public QObject, public CKrDockableItemImpl<CKrPaletteSet>
{
    Q_OBJECT
public:
    CKrPaletteSetImpl() = default;
    ~CKrPaletteSetImpl() override;

    CKrString GetName() const override { return m_setName; }
    bool Create(const CKrString& name, int area, int allowedAreas, int width, int height) override;
    void AddPalette(CKrPalette* palette) override;
    void RemovePalette(CKrPalette* palette) override;
    void InsertPalette(int index, CKrPalette* palette) override;
    size_t GetPaletteCount() const override { return m_palettes.size(); }
    CKrPalette* GetPalette(int index) const override;
    // Gives -1 for a palette that is not in the set; the index is also that of its tab.
    int IndexOfPalette(CKrPalette* palette) const override;
    CKrPalette* GetActivePalette() const override;
    void SetActivePalette(CKrPalette* palette) override;
    void SetMinimumSize(const QSize& size) override;
    QSize GetMinimumSize() const override;
    QSize GetMaximumSize() const override;
    bool IsCollapsed() const override;
    void SetCollapsed(bool collapse, bool showDelayed) override;
    bool IsAutohideOn() const override;
    void SetAutohide(bool on) override;
    void SetOpacity(int percent) override;
    double GetOpacity() const override;
    int GetTabBarWidth() const override;
    void AddListener(CKrPaletteSetListener* listener) override;
    void RemoveListener(CKrPaletteSetListener* listener) override;

    QTabWidget* GetTabWidget() const;
    int GetCurrentIndex() const { return m_currentIndex; }

public slots:
    void OnIndexChanged(int index);
    void OnTabBarClicked(int index);
    void OnDockLocationChanged(Qt::DockWidgetArea area);
    void OnVisibilityChanged(bool bVisible);

private:
    // In tab order; not owned, so a palette must be removed from the set before it is deleted.
    std::vector<CKrPalette*> m_palettes;
    CKrString m_setName;
    // A child of the dock, and so null before there is one.
    QGraphicsOpacityEffect* m_opacityEffect = nullptr;
    // The opacity asked for, applied by Create when asked before.
    double m_opacity = 1.0;
    // Tells an opacity that was asked for from the initial 1.0, so an untouched dock gets no
    // effect.
    bool m_opacityAsked = false;
    // Not owned; a listener has to be removed before it goes away.
    std::vector<CKrPaletteSetListener*> m_listeners;
    // The tab last reported as active, -1 for none; it can differ from the tab widget's own index
    // while a switch is under way.
    int m_currentIndex = -1;
};
