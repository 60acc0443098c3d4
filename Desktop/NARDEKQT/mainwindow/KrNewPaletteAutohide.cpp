// Auto-hide of the new-generation palettes: switching it for a palette or
// its tab group, moving the content into the wrapper and back, collapsing
// and expanding, the wrapper's size within the palette's limits and its
// place beside the strip.
#include "KrARXEngine.h"
#include "KrNewPaletteWidget.h"
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace {
// The add-in engine is told before and after palettes expand.
void newPalNotifyEngine(bool expanding)
{
    if (CKrARXEngine* engine = GetKrARXEngine())
        engine->NotifyPalettesExpanding(expanding);
}

// A widget without a layout and a layout with a negative spacing both give 0, so callers can add
// the result to a width directly.
int newPalSpacing(QWidget* widget)
{
    QLayout* layout = widget ? widget->layout() : nullptr;
    return layout ? qMax(0, layout->spacing()) : 0;
}

// Old and new size are the same, so the palette's resize handling runs even where the geometry
// calls before it left the size alone. sendEvent delivers at once and does not take the event
// over, hence the event on the stack.
void newPalSendResize(QWidget* widget)
{
    QResizeEvent event(widget->size(), widget->size());
    QCoreApplication::sendEvent(widget, &event);
}
} // namespace

// The pin button belongs to the vertical title bar; without that bar the answer is false.
bool NewCKrPaletteWidget::IsAutohideButtonEnabled() const
{
    return m_verticalTitleBar && m_verticalTitleBar->PinButton()->isEnabled();
}

// Switches the whole tab group. This palette is tested first, then the group with the same test,
// so a palette already in the wanted state ends the call before anything changes.
void NewCKrPaletteWidget::SetAutohide(bool on)
{
    const auto test = [on](NewCKrPaletteWidget* p) { return p->Matches(MaskVertical) && p->IsAutohideOn() != on; };
    if (!test(this))
        return;
    const QList<NewCKrPaletteWidget*> group = Group();
    if (!GroupPasses(group, test))
        return;
    ApplyAutohideState(group, false, on);
}

// Leaves the tab group out of it: neither tests nor switches the other tabs. SetDockWidgetData
// needs this, since it applies one palette's record at a time.
void NewCKrPaletteWidget::SetAutohideSingle(bool on)
{
    if (!Matches(MaskVertical) || IsAutohideOn() == on)
        return;
    ApplyAutohideState({this}, true, on);
}

// Works in three passes: flags, buttons and signals for the whole list, then the content move,
// then the autohide handlers. The last palette of the list stands for the group when the content
// moves. A slot on autohideStateChanged runs during the first pass, when later palettes of the
// list still have their old flag and no content has moved.
void NewCKrPaletteWidget::ApplyAutohideState(const QList<NewCKrPaletteWidget*>& list, bool single, bool on)
{
    if (list.isEmpty())
        return;
    for (NewCKrPaletteWidget* palette : list) {
        if (on)
            palette->m_flags |= NewPalAutohide;
        else
            palette->m_flags &= ~quint32(NewPalAutohide);
        palette->m_verticalTitleBar->UpdateAutohideButton(on);
        emit palette->autohideStateChanged(on);
    }
    NewCKrPaletteWidget* last = list.last();
    // A floating palette keeps its content inside. CollapsePalettes and ExpandPalettes then resize
    // the palette itself instead of hiding and showing the wrapper.
    if (!last->isFloating()) {
        if (single && on)
            last->MoveContentToWrapper();
        else if (single)
            last->RestoreContentFromWrapper();
        else if (on)
            last->MoveGroupContentToWrapper();
        else
            last->RestoreGroupContentFromWrapper();
    }
    // The handlers are switched last, once the content is where the new state wants it.
    for (NewCKrPaletteWidget* palette : list)
        palette->m_autohideHandler->SetActive(on);
}

// Marks this palette and those of its group that pass the mask and still differ, then greys or
// frees their pin buttons. Allowing auto-hide again does not switch it back on.
void NewCKrPaletteWidget::SetAutohideDisabled(bool disabled)
{
    if (!Matches(MaskDisable) || bool(m_flags & NewPalAutohideDisabled) == disabled)
        return;
    QList<NewCKrPaletteWidget*> list;
    for (NewCKrPaletteWidget* palette : Group())
        if (palette == this ||
            (palette->Matches(MaskDisable) && bool(palette->m_flags & NewPalAutohideDisabled) != disabled))
            list << palette;
    for (NewCKrPaletteWidget* palette : list) {
        if (disabled)
            palette->m_flags |= NewPalAutohideDisabled;
        else
            palette->m_flags &= ~quint32(NewPalAutohideDisabled);
        if (palette->Matches(MaskPinButton))
            palette->m_verticalTitleBar->PinButton()->setEnabled(!disabled);
    }
    // Expand has to come before SetAutohide(false): restoring the content from the wrapper does
    // not clear NewPalCollapsed, so the palette would stay marked as collapsed with its content
    // back inside.
    if (disabled && (m_flags & NewPalShown)) {
        if (IsCollapsed())
            Expand();
        if (IsAutohideOn())
            SetAutohide(false);
    }
}

// Touches the buttons alone. NewPalAutohideDisabled stays as it is, so this does not stop
// SetAutohide from being called in code.
void NewCKrPaletteWidget::SetAutohideButtonEnabled(bool enabled)
{
    if (!Matches(MaskPinButton))
        return;
    const QList<NewCKrPaletteWidget*> group = Group();
    if (!GroupPasses(group, [](NewCKrPaletteWidget* p) { return p->Matches(MaskPinButton); }))
        return;
    for (NewCKrPaletteWidget* palette : group)
        palette->m_verticalTitleBar->PinButton()->setEnabled(enabled);
}

void NewCKrPaletteWidget::MoveContentToWrapper()
{
    if (!Matches(MaskMoveToWrapper) || IsContentInWrapper())
        return;
    MoveContentToWrappers({this}, true);
}

// Both this palette and the group must pass the test that the content is not yet in a wrapper; a
// second move would measure and reparent content that has already left the dock.
void NewCKrPaletteWidget::MoveGroupContentToWrapper()
{
    const auto test = [](NewCKrPaletteWidget* p) { return p->Matches(MaskMoveToWrapper) && !p->IsContentInWrapper(); };
    if (!test(this))
        return;
    const QList<NewCKrPaletteWidget*> group = Group();
    if (GroupPasses(group, test))
        MoveContentToWrappers(group, false);
}

void NewCKrPaletteWidget::RestoreContentFromWrapper()
{
    if (IsContentInWrapper())
        RestoreContentFromWrappers({this});
}

void NewCKrPaletteWidget::RestoreGroupContentFromWrapper()
{
    const auto test = [](NewCKrPaletteWidget* p) { return p->IsContentInWrapper(); };
    if (!test(this))
        return;
    const QList<NewCKrPaletteWidget*> group = Group();
    if (GroupPasses(group, test))
        RestoreContentFromWrappers(group);
}

// Collapses the tab group together, since its palettes share one place in the dock area. A palette
// that is already collapsed ends the call, which keeps its saved content width from being
// overwritten.
void NewCKrPaletteWidget::Collapse()
{
    const auto test = [](NewCKrPaletteWidget* p) { return p->Matches(MaskCollapse) && !p->IsCollapsed(); };
    if (!test(this))
        return;
    const QList<NewCKrPaletteWidget*> group = Group();
    if (GroupPasses(group, test))
        CollapsePalettes(group);
}

void NewCKrPaletteWidget::Expand()
{
    const auto test = [](NewCKrPaletteWidget* p) { return p->IsCollapsed(); };
    if (!test(this))
        return;
    const QList<NewCKrPaletteWidget*> group = Group();
    if (GroupPasses(group, test))
        ExpandPalettes(group);
}

// Expands this palette without testing or touching the rest of its group.
void NewCKrPaletteWidget::ExpandSingle()
{
    if (IsCollapsed())
        ExpandPalettes({this});
}

void NewCKrPaletteWidget::SetWrapperSize(const QSize& size)
{
    if (Matches(MaskWrapperSize))
        ResizeWrappers({this}, size);
}

// Gives the group's wrappers one common size, cut to the limits in ResizeWrappers. The resize
// handler calls this during a drag and follows it with PlaceGroupWrappers, because a new size
// alone leaves the position unchanged.
void NewCKrPaletteWidget::SetGroupWrapperSize(const QSize& size)
{
    const auto test = [](NewCKrPaletteWidget* p) { return p->Matches(MaskWrapperSize); };
    if (!test(this))
        return;
    const QList<NewCKrPaletteWidget*> group = Group();
    if (GroupPasses(group, test))
        ResizeWrappers(group, size);
}

void NewCKrPaletteWidget::PlaceWrapper()
{
    if (Matches(MaskPlaceWrapper))
        PlaceWrappers({this});
}

void NewCKrPaletteWidget::PlaceGroupWrappers()
{
    const auto test = [](NewCKrPaletteWidget* p) { return p->Matches(MaskPlaceWrapper); };
    if (!test(this))
        return;
    const QList<NewCKrPaletteWidget*> group = Group();
    if (GroupPasses(group, test))
        PlaceWrappers(group);
}

// The position stays and the size changes; Qt still cuts the result to the widget's own minimum
// and maximum.
void NewCKrPaletteWidget::SetWidgetSize(QWidget* widget, const QSize& size)
{
    if (widget)
        widget->setGeometry(QRect(widget->pos(), size));
}

void NewCKrPaletteWidget::SetWidgetWidth(QWidget* widget, int width)
{
    if (widget)
        widget->setGeometry(QRect(widget->pos(), QSize(width, widget->height())));
}

// Takes the content out of each dock, narrows the dock to its title strip and shows the content in
// the wrapper beside it. The list must not be empty, as its last palette supplies the measures.
// With single set, that palette's wrapper alone is sized, otherwise its group's.
void NewCKrPaletteWidget::MoveContentToWrappers(const QList<NewCKrPaletteWidget*>& list, bool single)
{
    NewCKrPaletteWidget* last = list.last();
    // Measured before anything moves, because narrowing the dock and reparenting the content would
    // change both widths.
    const int c = last->m_content ? last->m_content->width() : 0;
    const int g = last->tabBarWidth();
    for (NewCKrPaletteWidget* palette : list) {
        palette->m_flags |= NewPalInWrapper;
        // The limits are stored before setFixedWidth below; stored later, the strip's fixed width
        // would be taken for the palette's own limits.
        palette->StoreSizeLimits();
    }
    for (NewCKrPaletteWidget* palette : list) {
        palette->SetInner(palette->m_placeholder);
        palette->m_placeholder->show();
        palette->setExtraFeature(ContentInWrapper1 | ContentInWrapper2, true);
        // The dock holds the strip alone and keeps that width.
        palette->setFixedWidth(palette->TitleStripWidth());
    }
    QMainWindow* window = last->MainWindow();
    if (window) {
        QList<QDockWidget*> docks;
        QList<int> sizes;
        for (NewCKrPaletteWidget* palette : list) {
            docks << palette;
            // The dock area also has to hold the tab bar: a strip of 24 and a tab bar of 22 ask
            // for 46.
            sizes << last->TitleStripWidth() + g;
        }
        window->resizeDocks(docks, sizes, Qt::Horizontal);
    }
    for (NewCKrPaletteWidget* palette : list) {
        NewCKrWrapperWidget* wrapper = palette->m_wrapper;
        QWidget* content = palette->m_content;
        // A change of parent hides a widget, so the content needs its own show() further down.
        if (content)
            content->setParent(wrapper);
        // With the strip on the right the wrapper lies to its left, so the edge to drag is the
        // wrapper's left one. Otherwise the separator is on the right.
        const bool left = palette->m_flags & NewPalStripRight;
        wrapper->SetSeparatorOnLeft(left);
        auto* layout = static_cast<QHBoxLayout*>(wrapper->layout());
        layout->setSpacing(left ? 1 : 0);
        const int s =
            window ? window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window) : 0;
        wrapper->SetSeparatorWidth(s);
        wrapper->Separator()->setFixedWidth(s);
        // The layout is emptied so that content and separator can be added in the order this side
        // needs. takeAt hands over the layout item, and deleting it leaves the widget alive.
        while (layout->count() > 0)
            delete layout->takeAt(0);
        if (left) {
            layout->addWidget(wrapper->Separator());
            if (content)
                layout->addWidget(content);
        } else {
            if (content)
                layout->addWidget(content);
            layout->addWidget(wrapper->Separator());
        }
        if (window) {
            QPalette colours = wrapper->palette();
            colours.setColor(QPalette::Window, window->palette().color(QPalette::Window));
            wrapper->setPalette(colours);
        }
        wrapper->ResizeHandler()->SetLeftEdge(left);
        wrapper->ResizeHandler()->SetEnabled(true);
    }
    NewCKrWrapperWidget* wrapper = last->m_wrapper;
    const int spacing = (last->m_flags & NewPalStripRight) ? wrapper->layout()->spacing() : 0;
    // The wrapper is made wide enough for the content to keep its width. Strip on the right,
    // separator 4 and content 276 give 1 + 4 + 276 = 281.
    const QSize size(spacing + wrapper->SeparatorWidth() + c, last->height());
    if (single)
        last->SetWrapperSize(size);
    else
        last->SetGroupWrapperSize(size);
    // Shown after sizing. PlaceWrapper needs the final width, since a wrapper left of its strip is
    // placed by subtracting it.
    for (NewCKrPaletteWidget* palette : list) {
        palette->m_wrapper->show();
        if (palette->m_content)
            palette->m_content->show();
        palette->PlaceWrapper();
    }
    // Wrappers of a tab group can cover one another; the last palette's comes to the front.
    wrapper->raise();
}

// The way back from MoveContentToWrappers: docks are widened first, then the content returns and
// the stored limits apply again. The list must not be empty.
void NewCKrPaletteWidget::RestoreContentFromWrappers(const QList<NewCKrPaletteWidget*>& list)
{
    NewCKrPaletteWidget* last = list.last();
    const int c = last->m_content ? last->m_content->width() : 0;
    const int r = (last->m_flags & NewPalStripRight) ? 1 : 0;
    // Strip 24, content 276, 1 for a strip on the right and a tab bar of 22 give 323.
    const int width = last->TitleStripWidth() + c + r + last->tabBarWidth();
    for (NewCKrPaletteWidget* palette : list) {
        palette->m_flags &= ~quint32(NewPalInWrapper);
        // The fixed strip width has to go first, or Qt would cut the new width back to it.
        palette->setMinimumWidth(0);
        palette->setMaximumWidth(QWIDGETSIZE_MAX);
        SetWidgetWidth(palette, width);
    }
    QMainWindow* window = last->MainWindow();
    const bool floating = last->isFloating();
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (NewCKrPaletteWidget* palette : list) {
        docks << palette;
        sizes << width;
    }
    if (!floating && window)
        window->resizeDocks(docks, sizes, Qt::Horizontal);
    else if (floating && list.size() == 1)
        SetWidgetWidth(last, width);
    for (NewCKrPaletteWidget* palette : list) {
        NewCKrWrapperWidget* wrapper = palette->m_wrapper;
        wrapper->hide();
        wrapper->ResizeHandler()->SetEnabled(false);
        wrapper->ResizeHandler()->SetDragging(false);
        QLayout* layout = wrapper->layout();
        while (layout->count() > 0)
            delete layout->takeAt(0);
        // Detached from the wrapper so that SetInner below can put it back into the palette in
        // place of the placeholder.
        if (palette->m_content)
            palette->m_content->setParent(nullptr);
        palette->setExtraFeature(ContentInWrapper1 | ContentInWrapper2, false);
        palette->ApplyStoredSizeLimits();
        palette->SetInner(palette->m_content);
    }
    // The width is asked for a second time because the limits and the inner widget have changed
    // since the first request.
    if (floating && list.size() == 1)
        last->setGeometry(last->x(), last->y(), width, last->height());
    else if (!floating && window)
        window->resizeDocks(docks, sizes, Qt::Horizontal);
    newPalNotifyEngine(false);
}

// Content in a wrapper is simply hidden with it. Otherwise the palette itself shrinks to its
// strip, and the content width is kept for ExpandPalettes and for GetDockWidgetData.
void NewCKrPaletteWidget::CollapsePalettes(const QList<NewCKrPaletteWidget*>& list)
{
    for (NewCKrPaletteWidget* palette : list) {
        palette->m_flags |= NewPalCollapsed;
        if (palette->IsContentInWrapper()) {
            palette->m_wrapper->hide();
            palette->repaint();
            continue;
        }
        QPoint pos = palette->pos();
        palette->m_savedContentWidth = palette->m_content ? palette->m_content->width() : 0;
        // This also lifts the minimum size, which would otherwise stop the palette from shrinking
        // to the strip.
        palette->StoreSizeLimits();
        if (palette->m_content)
            palette->m_content->hide();
        palette->repaint();
        palette->SetInner(palette->m_placeholder);
        palette->m_placeholder->show();
        const int r = (palette->m_flags & NewPalStripRight) ? 1 : 0;
        palette->setGeometry(palette->x(), palette->y(),
                             r + palette->TitleStripWidth() + newPalSpacing(palette), palette->height());
        // Keeps a strip on the right where it was. A palette at x 100 with content 276 wide moves
        // to x 376, so its right edge does not shift.
        if (palette->m_flags & NewPalStripRight)
            pos.rx() += palette->m_savedContentWidth;
        palette->move(pos);
        newPalSendResize(palette);
    }
}

// Undoes CollapsePalettes, with the engine told before the first palette and after the last.
void NewCKrPaletteWidget::ExpandPalettes(const QList<NewCKrPaletteWidget*>& list)
{
    newPalNotifyEngine(true);
    for (NewCKrPaletteWidget* palette : list) {
        palette->m_flags &= ~quint32(NewPalCollapsed);
        if (palette->IsContentInWrapper()) {
            palette->m_wrapper->show();
            // The palette may have moved or changed its height while the wrapper was hidden.
            palette->PlaceWrapper();
            palette->repaint();
            continue;
        }
        QPoint pos = palette->pos();
        palette->SetInner(palette->m_content);
        if (palette->m_content)
            palette->m_content->show();
        const int r = (palette->m_flags & NewPalStripRight) ? 1 : 0;
        palette->setGeometry(palette->x(), palette->y(),
                             r + palette->TitleStripWidth() + newPalSpacing(palette) + palette->m_savedContentWidth,
                             palette->height());
        // The palette grows to the left here: from x 376 with 276 saved, back to x 100.
        if (palette->m_flags & NewPalStripRight)
            pos.rx() -= palette->m_savedContentWidth;
        palette->move(pos);
        newPalSendResize(palette);
        // Comes last, since a minimum put back earlier would widen the palette before the steps
        // above had placed it.
        palette->ApplyStoredSizeLimits();
    }
    newPalNotifyEngine(false);
}

// Cuts one size to the limits of each palette in turn and gives it to all the wrappers. Where
// limits conflict, a later palette overrules an earlier one, and a maximum overrules a minimum.
void NewCKrPaletteWidget::ResizeWrappers(const QList<NewCKrPaletteWidget*>& list, QSize size)
{
    int w = size.width();
    int h = size.height();
    for (NewCKrPaletteWidget* palette : list) {
        const int t = palette->TitleStripWidth();
        const int s = palette->m_wrapper->SeparatorWidth();
        // The limits count strip and content, while the wrapper holds content and separator. A
        // minimum of 200 with strip 24 and separator 4 becomes 200 - 24 + 4 = 180.
        w = qMax(w, palette->m_minW - t + s);
        // QWIDGETSIZE_MAX means no limit, so the strip and separator must not be reckoned into it.
        // The height has no such offset and needs no check.
        if (palette->m_maxW != QWIDGETSIZE_MAX)
            w = qMin(w, palette->m_maxW - t + s);
        h = qMax(h, palette->m_minH);
        h = qMin(h, palette->m_maxH);
    }
    for (NewCKrPaletteWidget* palette : list)
        SetWidgetSize(palette->m_wrapper, QSize(w, h));
}

// Puts the wrapper against the strip and gives it the palette's height. For a strip on the right
// at x 1000, a wrapper 280 wide goes to x 720; for a strip on the left at x 0 and 24 wide, it goes
// to x 24.
void NewCKrPaletteWidget::PlaceWrappers(const QList<NewCKrPaletteWidget*>& list)
{
    for (NewCKrPaletteWidget* palette : list) {
        NewCKrWrapperWidget* wrapper = palette->m_wrapper;
        const int x = (palette->m_flags & NewPalStripRight) ? palette->x() - wrapper->width()
                                                             : palette->x() + palette->width();
        const QPoint pos(x, palette->y());
        wrapper->move(pos);
        wrapper->setGeometry(QRect(pos, QSize(wrapper->width(), palette->height())));
    }
}

// Saves the size limits and lifts them so that the palette can shrink to its strip.
// NewPalLimitsStored makes a second call do nothing; without it the lifted limits would overwrite
// the saved ones.
void NewCKrPaletteWidget::StoreSizeLimits()
{
    if ((!Matches(MaskStoreInWrapper) && !Matches(MaskStoreCollapsed)) || (m_flags & NewPalLimitsStored))
        return;
    m_flags |= NewPalLimitsStored;
    SetStoredLimits(minimumSize(), maximumSize());
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Emptied so that ApplyStoredSizeLimits does not pick up values from an earlier round.
    for (const char* name : {"KrMinSizeW", "KrMinSizeH", "KrMaxSizeW", "KrMaxSizeH"})
        setProperty(name, QVariant());
    setProperty("KrStoreMinMaxSize", true);
    // Without this the layout could set its own minimum on the palette again.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

// Ends what StoreSizeLimits began; without stored limits it does nothing.
void NewCKrPaletteWidget::ApplyStoredSizeLimits()
{
    if (!(m_flags & NewPalLimitsStored))
        return;
    m_flags &= ~quint32(NewPalLimitsStored);
    const char* names[] = {"KrMinSizeW", "KrMinSizeH", "KrMaxSizeW", "KrMaxSizeH"};
    int* limits[] = {&m_minW, &m_minH, &m_maxW, &m_maxH};
    for (int i = 0; i < 4; ++i) {
        const QVariant value = property(names[i]);
        // An integer in the property overrides the saved limit. With 200 by 100 saved as minimum
        // and KrMinSizeW at 250, the palette gets 250 by 100. Values of another type are passed
        // over.
        if (value.isValid() && value.type() == QVariant::Int)
            *limits[i] = value.toInt();
    }
    for (const char* name : names)
        setProperty(name, QVariant());
    setProperty("KrStoreMinMaxSize", QVariant());
    if (layout())
        layout()->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // A negative minimum counts as 0 and a negative maximum as unlimited.
    setMinimumSize(qMax(0, m_minW), qMax(0, m_minH));
    setMaximumSize(m_maxW < 0 ? QWIDGETSIZE_MAX : m_maxW, m_maxH < 0 ? QWIDGETSIZE_MAX : m_maxH);
    SetStoredLimits(QSize(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}
