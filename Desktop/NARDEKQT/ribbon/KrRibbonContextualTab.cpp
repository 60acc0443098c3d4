/*
 * Chooses which control family builds a ribbon item by matching the title of the current ribbon
 * page against a table of translated tab titles. The create methods for command buttons, property
 * controls and toggle buttons each pass their own list of families to the match, then call that
 * family's factory. Gallery items and definition lookups skip the match and go straight to the
 * image family. The factories sit in one array indexed by family, filled once when the single
 * dispatcher is constructed.
 */
#include "KrRibbonContextualTab.h"
#include "KrApplication.h"
#include "KrUIRibbonItems.h"
#include "QtnRibbonBar.h"
#include <QCoreApplication>
#include <QMainWindow>
#include <QStringList>

namespace KrRibbonContextualTabLocal {
struct contextualTitle
{
    // Not unique in the table: a family has one row for each of its tab titles, so kDimension
    // appears nine times and kText twice.
    CKrRibbonContextualTab::Family family;
    const char* context;
    const char* source;
};

// The tab titles by family; each is translated in the context of its tab.
const contextualTitle contextualTitles[] = {
    {CKrRibbonContextualTab::kImage, "Id_MainGroup_ID_ImageSelectedTab_text", "Image Selection"},
    {CKrRibbonContextualTab::kLeader, "Id_MainGroup_ID_LeaderSelectedTab_text", "Leader Selection"},
    {CKrRibbonContextualTab::kTolerance, "Id_MainGroup_ID_ToleranceSelectedTab_text", "Tolerance"},
    {CKrRibbonContextualTab::kDimension, "Id_MainGroup_ID_RotatedDimensionSelectedTab_text", "Rotated Dimension"},
    {CKrRibbonContextualTab::kDimension, "Id_MainGroup_ID_AngularDimensionSelectedTab_text", "Angular Dimension"},
    {CKrRibbonContextualTab::kDimension, "Id_MainGroup_ID_ArcDimensionSelectedTab_text", "Arc Dimension"},
    {CKrRibbonContextualTab::kDimension, "Id_MainGroup_ID_DiametricDimensionSelectedTab_text", "Diametric Dimension"},
    {CKrRibbonContextualTab::kDimension, "Id_MainGroup_ID_RadialDimensionSelectedTab_text", "Radial Dimension"},
    {CKrRibbonContextualTab::kDimension, "Id_MainGroup_ID_OrdinateDimensionSelectedTab_text", "Ordinate Dimension"},
    {CKrRibbonContextualTab::kDimension, "Id_MainGroup_ID_AlignedDimensionSelectedTab_text", "Aligned Dimension"},
    {CKrRibbonContextualTab::kDimension, "Id_MainGroup_ID_RadialDimensionLargeDimensionSelectedTab_text",
     "Radial Dimension Large"},
    {CKrRibbonContextualTab::kDimension, "Id_MainGroup_ID_3PointAngularDimensionSelectedTab_text",
     "3Point Angular Dimension"},
    {CKrRibbonContextualTab::kDgnUnderlay, "Id_MainGroup_ID_DGNUnderlaySelectedTab_text", "DGN Underlay"},
    {CKrRibbonContextualTab::kMultileader, "Id_MainGroup_ID_MultileaderSelectedTab_text", "Multileader Selection"},
    {CKrRibbonContextualTab::kPdfUnderlay, "Id_MainGroup_ID_PDFUnderlaySelectedTab_text", "PDF Underlay"},
    {CKrRibbonContextualTab::kReference, "Id_MainGroup_ID_ReferenceSelectedTab_text", "Reference"},
    {CKrRibbonContextualTab::kText, "Id_MainGroup_ID_TextSelectedTab_text", "Text"},
    {CKrRibbonContextualTab::kText, "Id_MainGroup_ID_MTextSelectedTab_text", "Multiline Text"},
};

// The family of the current page among the list, or -1.
int contextualCurrentFamily(std::initializer_list<CKrRibbonContextualTab::Family> order)
{
    const QString title = CKrRibbonContextualTab::CurrentPageTitle();
    // Without a page title there is nothing to match, and stopping here keeps an empty title from
    // equalling an empty translation.
    if (title.isEmpty())
        return -1;
    return CKrRibbonContextualTab::FamilyOfTitle(title, order);
}
} // namespace KrRibbonContextualTabLocal

using namespace KrRibbonContextualTabLocal;

CKrRibbonContextualTab& CKrRibbonContextualTab::Get()
{
    // Constructed on the first call, which also registers the families; later calls return the
    // same object.
    static CKrRibbonContextualTab tab;
    return tab;
}

CKrRibbonContextualTab::CKrRibbonContextualTab()
{
    KrFillRibbonContextualFamilies(*this);
}

CKrRibbonContextualTab::~CKrRibbonContextualTab() = default;

void CKrRibbonContextualTab::RegisterFamily(Family family, KrRibbonContextualFamily factories)
{
    // The value indexes the array, so one outside 0 to kFamilyCount - 1, kFamilyCount itself
    // included, is ignored without notice.
    if (family >= 0 && family < kFamilyCount)
        m_families[family] = std::move(factories);
}

const KrRibbonContextualFamily& CKrRibbonContextualTab::GetFamily(Family family) const
{
    // Static because a reference to it is returned for an out-of-range family; its factories are
    // all empty.
    static const KrRibbonContextualFamily none;
    return family >= 0 && family < kFamilyCount ? m_families[family] : none;
}

QStringList CKrRibbonContextualTab::FamilyTitles(Family family)
{
    QStringList titles;
    // Translated anew on each call, so titles follow the translators installed at that moment.
    // They come out in table order.
    for (const contextualTitle& title : contextualTitles)
        if (title.family == family)
            titles << QCoreApplication::translate(title.context, title.source);
    return titles;
}

int CKrRibbonContextualTab::FamilyOfTitle(const QString& title, std::initializer_list<Family> order)
{
    // The caller's order decides when two families share a translated title: the earlier one wins.
    // For example, "image selection" matches the untranslated "Image Selection" and gives kImage,
    // which is 0, so callers must test for a negative result and not for zero.
    for (Family family : order)
        for (const QString& familyTitle : FamilyTitles(family))
            if (title.compare(familyTitle, Qt::CaseInsensitive) == 0)
                return family;
    return -1;
}

QString CKrRibbonContextualTab::CurrentPageTitle()
{
    CKrApplication* application = GetKrApplication();
    // Each step passes a null on to the next, so a missing application, a main window of another
    // class, or no current page all end in an empty title.
    auto* window = qobject_cast<Qtitan::RibbonMainWindow*>(application ? application->GetMainWindow() : nullptr);
    Qtitan::RibbonBar* bar = window ? window->ribbonBar() : nullptr;
    Qtitan::RibbonPage* page = bar ? bar->getPage(bar->currentPageIndex()) : nullptr;
    return page ? page->title() : QString();
}

QWidget* CKrRibbonContextualTab::CreateCommandButton(CKrUIRibbonCommandButton* item) const
{
    if (!item || item->IsHidden())
        return nullptr;
    // A page of a family outside this list, such as a leader's, gives -1 and so no button.
    const int family = contextualCurrentFamily({kImage, kDgnUnderlay, kPdfUnderlay, kReference});
    // The negative test must come first because the family is used as an index. Calling an empty
    // std::function would throw, so an unset factory gives null instead.
    if (family < 0 || !m_families[family].commandButton)
        return nullptr;
    return m_families[family].commandButton(item);
}

QWidget* CKrRibbonContextualTab::CreatePropertyControl(CKrUIRibbonRowItem* item, QWidget* parent) const
{
    if (!item)
        return nullptr;
    // kReference is not in this list, so a property control asked for on the "Reference" page is
    // null whatever that family has registered.
    const int family = contextualCurrentFamily(
        {kImage, kLeader, kTolerance, kDimension, kDgnUnderlay, kMultileader, kPdfUnderlay, kText});
    if (family < 0 || !m_families[family].propertyControl)
        return nullptr;
    return m_families[family].propertyControl(item, parent);
}

QWidget* CKrRibbonContextualTab::CreateToggleButton(CKrUIRibbonToggleButton* item) const
{
    if (!item)
        return nullptr;
    const int family = contextualCurrentFamily({kImage, kDgnUnderlay, kPdfUnderlay, kReference});
    // Dimension, leader and text pages already end here with -1, as their families are not asked
    // for toggle buttons.
    if (family < 0 || !m_families[family].toggleButton)
        return nullptr;
    return m_families[family].toggleButton(item);
}

QWidget* CKrRibbonContextualTab::CreateGalleryItem(const CKrString& controlId, const CKrString& text) const
{
    // The current page is not looked at, so the answer depends only on what the image family has
    // registered.
    const KrRibbonContextualFamily& image = m_families[kImage];
    return image.galleryItem ? image.galleryItem(controlId, text) : nullptr;
}

CKrUIItemDefinition* CKrRibbonContextualTab::FindDefinition(CKrUIGroup* group, const CKrString& controlId) const
{
    const KrRibbonContextualFamily& image = m_families[kImage];
    return image.definitionLookup ? image.definitionLookup(group, controlId) : nullptr;
}
