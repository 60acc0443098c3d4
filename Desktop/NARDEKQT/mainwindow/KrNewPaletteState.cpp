// The new-generation palette's state record and its showing and hiding.
#include "KrNewPaletteWidget.h"
#include "KrUtils.h"
#include <QLayout>
#include <QMainWindow>
#include <QMoveEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

// Gives the live state of a palette that is visible and has been shown since its last record was
// applied; otherwise the stored record answers, with small corrections. If the first test fails,
// data stays untouched.
void NewCKrPaletteWidget::GetDockWidgetData(DockWidgetData& data) const
{
    if (!Matches(MaskContent))
        return;
    QMainWindow* window = MainWindow();
    // QMainWindow's dock queries take a non-const pointer; nothing is changed through it here.
    auto* self = const_cast<NewCKrPaletteWidget*>(this);
    if (m_flags & NewPalAutohideDisabled) {
        data = m_storedState;
        data.dockpos = window ? int(window->dockWidgetArea(self)) : 0;
        return;
    }
    // Until the first show after SetDockWidgetData the widget does not yet have the recorded
    // geometry, so the record itself is the better answer.
    if (!m_shownSinceApplied) {
        data = m_storedState;
        return;
    }
    if (!isVisible()) {
        data = m_storedState;
        data.visible = false;
        return;
    }
    DockWidgetData record;
    record.w = width();
    record.h = height();
    if (isFloating()) {
        record.x = x();
        record.y = y();
        // A collapsed floating palette is recorded as if expanded. With the strip on the right at
        // x 376, strip 24, spacing 0 and saved content 276, the record says x 100 and width 300.
        if (Matches(NewPalAutohide | NewPalCollapsed)) {
            if (m_flags & NewPalStripRight)
                record.x -= m_savedContentWidth;
            record.w = (layout() ? qMax(0, layout()->spacing()) : 0) + m_savedContentWidth + TitleStripWidth();
        }
    } else if (IsAutohideOn()) {
        // The dock is as narrow as its strip in this state, so the wrapper's size is kept too.
        // RestoreDockWidgetData hands it to SetGroupWrapperSize.
        record.widW = m_wrapper->width();
        record.widH = m_wrapper->height();
    } else {
        if (window) {
            // A tab behind another may not have the current width, so the visible tab on top
            // supplies it.
            for (QDockWidget* dock : window->tabifiedDockWidgets(self)) {
                auto* other = qobject_cast<NewCKrPaletteWidget*>(dock);
                if (other && other != this && other->isVisible() && other->Matches(NewPalOnTop) &&
                    !(other->m_flags & NewPalFloating)) {
                    record.w = other->width();
                    break;
                }
            }
        }
        // The tab bar stands beside the palette and takes part of the dock area's width.
        record.w += tabBarWidth();
    }
    record.visible = isVisible();
    record.ontop = m_flags & NewPalOnTop;
    const NewCKrPaletteTabManager::TabInfo info = NewCKrPaletteTabManager::Instance()->Info(self);
    record.docktabindex = info.valid ? info.index : -1;
    record.floating = isFloating();
    record.dockpos = window ? int(window->dockWidgetArea(self)) : 0;
    record.isautohideenabled = IsAutohideOn();
    // The record was built afresh, so fields not set above, such as pending, have their defaults.
    data = record;
}

// Applies area, floating, visibility and auto-hide. Position and size are not set here: setVisible
// passes them to RestoreDockWidgetData when a pending record is shown for the first time.
void NewCKrPaletteWidget::SetDockWidgetData(const DockWidgetData& data)
{
    if (!Matches(MaskContent))
        return;
    m_storedState = data;
    // Must be reset before setVisible below, which reads it to recognise the first show of this
    // record.
    m_shownSinceApplied = false;
    // Docking and floating below would otherwise call the palette's own handlers as if the user
    // had moved it.
    disconnect(this, &QDockWidget::dockLocationChanged, this, &NewCKrPaletteWidget::onDockLocationChanged);
    disconnect(this, &QDockWidget::topLevelChanged, this, &NewCKrPaletteWidget::onTopLevelChanged);
    QMainWindow* window = MainWindow();
    // Skipped when the palette is already in that area, because adding a dock anew loses its size.
    if (window && data.dockpos != 0 && window->dockWidgetArea(this) != Qt::DockWidgetArea(data.dockpos))
        window->addDockWidget(Qt::DockWidgetArea(data.dockpos), this);
    // Floating again a palette that floats would make its window anew while
    // it shows; a window manager may then leave it unmapped.
    if (isFloating() != data.floating)
        setFloating(data.floating);
    connect(this, &QDockWidget::dockLocationChanged, this, &NewCKrPaletteWidget::onDockLocationChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &NewCKrPaletteWidget::onTopLevelChanged);
    setVisible(data.visible);
    // Switches auto-hide on but not off; RestoreDockWidgetData does the latter.
    if (data.isautohideenabled && Matches(MaskVertical) && !IsAutohideOn())
        SetAutohideSingle(true);
    UpdateCustomIcon();
}

// Brings the palette to a recorded geometry in one of three ways: floating, docked with auto-hide,
// or plainly docked. Auto-hide is settled before the final size, because switching it changes the
// width.
void NewCKrPaletteWidget::RestoreDockWidgetData(const DockWidgetData& data)
{
    QMainWindow* window = MainWindow();
    if (data.floating) {
        if (!data.isautohideenabled && IsAutohideOn()) {
            // Expanded first, since switching auto-hide off does not clear the collapsed flag.
            if (IsCollapsed())
                Expand();
            SetAutohide(false);
        }
        if (QWindow* handle = windowHandle()) {
            QMoveEvent event(pos(), pos());
            QCoreApplication::sendEvent(handle, &event);
        }
        if (data.isautohideenabled) {
            if (!IsAutohideOn())
                SetAutohide(true);
            else if (IsCollapsed())
                Expand();
        }
        // Last, because expanding and auto-hide may have moved or resized the palette.
        move(data.x, data.y);
        resize(data.w, data.h);
        return;
    }
    if (data.isautohideenabled) {
        if (!data.pending) {
            if (!IsAutohideOn())
                SetAutohide(true);
            SetGroupWrapperSize(QSize(data.widW, data.widH));
            PlaceGroupWrappers();
            return;
        }
        // A pending record gives the dock's width, not the wrapper's. The dock therefore gets that
        // width without auto-hide, and the layout runs at once so that the content has its real
        // width when SetAutohide(true) measures it for the wrapper.
        if (IsAutohideOn())
            SetAutohide(false);
        if (window) {
            window->resizeDocks({this}, {data.w}, Qt::Horizontal);
            if (window->layout())
                window->layout()->activate();
        }
        SetAutohide(true);
        PlaceGroupWrappers();
        // Cleared so that a later show does not repeat this.
        m_storedState.pending = false;
        return;
    }
    if (IsAutohideOn())
        SetAutohide(false);
    if (!window)
        return;
    // A dock just placed has no size in its area until the layout ran.
    if (QLayout* layout = window->layout()) {
        layout->invalidate();
        layout->activate();
    }
    // A vertical title strip goes with a dock sized by width, a horizontal one with a dock sized
    // by height.
    if (m_flags & NewPalVerticalTitle)
        window->resizeDocks({this}, {data.w}, Qt::Horizontal);
    else if (m_flags & NewPalHorizontalTitle)
        window->resizeDocks({this}, {data.h}, Qt::Vertical);
}

// Wraps Qt's show and hide: records the state before hiding, restores it on a first or reopened
// show, and keeps the wrapper in step.
void NewCKrPaletteWidget::setVisible(bool visible)
{
    // Docking, floating and restoring below can show or hide the palette again; such nested calls
    // go straight to Qt.
    if (m_insideSetVisible) {
        QWidget::setVisible(visible);
        return;
    }
    const bool previousGuard = m_insideSetVisible;
    m_insideSetVisible = true;
    const bool wasVisible = isVisible();
    const bool shownBefore = m_shownSinceApplied;
    if (visible) {
        m_flags |= NewPalShown;
        m_shownSinceApplied = true;
    } else {
        m_flags &= ~quint32(NewPalShown);
        if (wasVisible) {
            DockWidgetData record;
            // Taken while the palette is still visible. Once hidden, GetDockWidgetData would
            // return the old stored record instead of the live geometry.
            GetDockWidgetData(record);
            m_storedState = record;
            QWidget::setVisible(false);
        }
    }
    if (visible || !wasVisible)
        QWidget::setVisible(visible);
    // Without a real change the wrapper, the record and the timer are left alone.
    if (visible == wasVisible) {
        m_insideSetVisible = previousGuard;
        return;
    }
    // The wrapper is a widget of its own and does not hide with the palette; a collapsed palette
    // keeps it hidden even when shown.
    if (IsContentInWrapper())
        m_wrapper->setVisible(visible && !IsCollapsed());
    QMainWindow* window = MainWindow();
    if (visible) {
        const bool wasClosed = m_flags & NewPalClosed;
        m_flags &= ~quint32(NewPalClosed);
            if (wasClosed || (!shownBefore && m_storedState.pending)) {
            bool restored = false;
            // A closed palette that was already shown since its record was applied skips the
            // restore and is added to its area again below.
            if (!wasClosed || !shownBefore) {
                const DockWidgetData record = m_storedState;
                const Qt::DockWidgetArea area = Qt::DockWidgetArea(record.dockpos);
                bool apply = record.floating;
                // A docked record applies when no other shown palette is docked in that area;
                // otherwise its size would change the width they already share.
                if (!apply) {
                    apply = true;
                    if (window)
                        for (NewCKrPaletteWidget* other : window->findChildren<NewCKrPaletteWidget*>())
                            if (other != this && window->dockWidgetArea(other) == area &&
                                other->Matches(MaskDockedShown))
                                apply = false;
                }
                if (apply) {
                    onDockLocationChanged(area);
                    RestoreDockWidgetData(record);
                    restored = record.floating || record.dockpos != 0;
                }
            }
            // Adding it again would drop the size just restored: Qt places a
            // dock added anew at its default size.
            if (window && !restored) {
                const Qt::DockWidgetArea area = window->dockWidgetArea(this);
                if (area != Qt::NoDockWidgetArea && !isFloating())
                    window->addDockWidget(area, this);
            }
            UpdateCustomIcon();
        }
        // A floating palette whose corner is on no visible screen is centred on the main window's
        // screen. On a 1920 by 1080 screen at 0, 0 a palette of 300 by 400 goes to 810, 340.
        // dragFinished then lets the geometry support record the new position.
        if (isFloating() && !CKrUtils::isPointOnVisibleScreen(pos()) && window) {
            const QRect screen = window->screen() ? window->screen()->geometry() : window->geometry();
            QRect frame = geometry();
            frame.moveCenter(screen.center());
            move(frame.topLeft());
            emit dragFinished();
        }
    } else {
        // Checked from the event loop, when the hide under way has finished.
        QTimer::singleShot(0, this, &NewCKrPaletteWidget::onCheckIfReallyInvisible);
    }
    m_insideSetVisible = previousGuard;
}
