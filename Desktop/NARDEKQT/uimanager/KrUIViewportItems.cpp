// The viewport toolbar's items follow the active layout: tiled viewports
// are made in the model layout only, and the scale list serves paper
// layouts only.
#include "KrUIImpl.h"
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrToolBars.h"
#include "KrUIActions.h"
#include <QAction>
#include <QToolBar>
#include <memory>

namespace {
// Whether a loaded group's toolbar still holds the collection.
bool uiViewportItemsLoaded(CKrUIImpl& ui, const CKrUIToolbarItemCollection* items)
{
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(ui.GetGroups(false));
    for (; !it->IsDone(); it->Next()) {
        CKrUIToolbarItemCollection* toolbars = it->Current()->GetToolbars();
        for (unsigned i = 0; toolbars && i < toolbars->GetCount(); ++i)
            if (toolbars->GetAt(i) && toolbars->GetAt(i)->GetItems() == items)
                return true;
    }
    return false;
}
} // namespace

void CKrUIImpl::UpdateToolBarViewportItems()
{
    CKrToolBars* toolBars = krToolBars();
    if (!toolBars || !m_viewportToolBarItems)
        return;
    if (!uiViewportItemsLoaded(*this, m_viewportToolBarItems)) {
        // The groups were read again: the builder hands the new list over.
        m_viewportToolBarItems = nullptr;
        return;
    }
    QList<QToolBar*> visible;
    for (QToolBar* bar : toolBars->GetToolBarWidgets())
        if (bar && bar->isVisible())
            visible << bar;
    CKrDocument* document = ACTIVE_DOCUMENT();
    if (visible.isEmpty() || !document)
        return;
    OdDbDatabasePtr database = document->GetDatabase();
    const bool model = KrIsModelLayoutActive(database.get());
    static const char* const tiled[] = {"ID_-VIEWTILES_P_II", "ID_-VIEWTILES_O_II", "ID_-VIEWPORT_AH",
                                        "ID_-VIEWPORT_AV"};
    for (unsigned i = 0; i < m_viewportToolBarItems->GetCount(); ++i) {
        CKrUIToolbarItem* item = m_viewportToolBarItems->GetAt(i);
        CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
        if (!definition)
            continue;
        const QString id = QString(definition->GetId());
        bool isTiled = false;
        for (const char* name : tiled)
            isTiled = isTiled || id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        const bool isScaleList = id.compare(QLatin1String("control_scalelist_combo"), Qt::CaseInsensitive) == 0;
        if (!isTiled && !isScaleList)
            continue;
        // The definition's actions (and controls) on the visible toolbars.
        for (QToolBar* bar : visible)
            for (QAction* action : bar->actions()) {
                if (KrUIActionData(action) != quint64(quintptr(definition)))
                    continue;
                if (isTiled)
                    action->setEnabled(!model);
                else if (QWidget* control = bar->widgetForAction(action))
                    control->setEnabled(!model);
                else
                    action->setEnabled(!model);
            }
    }
}
