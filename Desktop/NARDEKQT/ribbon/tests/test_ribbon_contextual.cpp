// The ribbon bar's contextual pages: opened, joined to existing pages and
// taken away again.
#include "KrRibbonBarImpl.h"
#include <QMainWindow>
#include <doctest/doctest.h>
#include <memory>
#include <vector>

namespace {
// Feeds the ribbon bar with tab and panel definitions held in memory, then checks which pages
// exist, which one is current and which panels each page holds. ContextualItem gives both kinds of
// definition their id and fixed answers for the rest, and a tab lists its panels by pointer. The
// single case is one running sequence, so each check depends on the pages that the earlier steps
// left behind.
template <class Face>
class ContextualItem : public Face
{
public:
    explicit ContextualItem(const QString& uid) : m_uid(uid) {}
    const CKrString& GetUID() const override { return m_uid; }
    void SetUID(const CKrString& uid) override { m_uid = uid; }
    bool IsObsolete() const override { return false; }
    void SetObsolete(bool) override {}
    bool IsRuntime() const override { return false; }
    void SetGroup(CKrUIGroup*) override {}
    CKrUIGroup* GetGroup() const override { return nullptr; }

private:
    CKrString m_uid;
};

class ContextualPanel : public ContextualItem<CKrUIRibbonPanel>
{
public:
    using ContextualItem::ContextualItem;
    int GetType() const override { return kPanel; }
    bool IsHidden() const override { return hidden; }
    void SetHidden(bool h) override { hidden = h; }
    bool hidden = false;
};

// Keeps plain pointers and owns none of them, so the panels must outlive the collection's use.
// Remove always refuses.
class ContextualPanels : public CKrUIRibbonPanelCollection
{
public:
    bool Add(CKrUIRibbonPanel* panel) override
    {
        items.push_back(panel);
        return true;
    }
    bool Remove(CKrUIRibbonPanel*) override { return false; }
    unsigned GetCount() const override { return unsigned(items.size()); }
    // An index past the end gives null, not a read outside the vector.
    CKrUIRibbonPanel* GetAt(unsigned i) const override { return i < items.size() ? items[i] : nullptr; }
    void SetGroup(CKrUIGroup*) override {}
    CKrString GetUidPrefix() const override { return CKrString(); }
    std::vector<CKrUIRibbonPanel*> items;
};

class ContextualTab : public ContextualItem<CKrUIRibbonTab>
{
public:
    using ContextualItem::ContextualItem;
    int GetType() const override { return kTab; }
    CKrUIRibbonPanelCollection* GetPanels() override { return &panels; }
    // When true, the bar puts the tab's panels on the pages already there and opens no page for
    // the tab.
    bool JoinsExistingPages() const override { return joins; }
    void SetJoinsExistingPages(bool join) override { joins = join; }
    ContextualPanels panels;
    bool joins = false;
};

// Lists the object names of the direct children only, in child order. A panel's widget bears the
// panel's id, so the list shows which panels a page has and in what order.
QStringList contextualChildren(QWidget* page)
{
    QStringList names;
    for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        names << child->objectName();
    return names;
}
} // namespace

TEST_CASE("Ribbon bar: contextual pages open, join existing pages and go again")
{
    // Declared before the bar, so it outlives the bar that is given its address.
    QMainWindow window;
    CKrRibbonBarImpl bar(&window);
    ContextualPanel edit(QStringLiteral("P_EDIT")), hidden(QStringLiteral("P_HIDDEN")),
        close(QStringLiteral("P_CLOSE"));
    hidden.hidden = true;
    ContextualTab tools(QStringLiteral("T_TOOLS")), component(QStringLiteral("T_EDIT")),
        closing(QStringLiteral("T_CLOSE"));
    component.panels.Add(&edit);
    component.panels.Add(&hidden);
    closing.panels.Add(&close);
    closing.joins = true;

    CHECK(bar.GetPageCount() == 0);
    bar.AddContextualTab(&tools, 1, false, false);
    REQUIRE(bar.GetPageCount() == 1);
    CHECK(bar.IsContextualTabShown(1));
    CHECK_FALSE(bar.IsContextualTabShown(2));
    // Without force a second tab of a shown kind changes nothing.
    bar.AddContextualTab(&component, 1, false, false);
    CHECK(bar.GetPageCount() == 1);

    bar.AddContextualTab(&component, 2, false, false);
    REQUIRE(bar.GetPageCount() == 2);
    // The new page goes to the end, index 1, and becomes current.
    CHECK(bar.GetCurrentPageIndex() == 1);
    CHECK(bar.GetPageKind(1) == 2);
    CHECK(bar.GetPage(1)->objectName() == QLatin1String("T_EDIT"));
    CHECK(bar.GetCurrentPageTitle() == QLatin1String("T_EDIT"));
    // Hidden panels are left out.
    CHECK(contextualChildren(bar.GetPage(1)) == QStringList{QStringLiteral("P_EDIT")});
    // A joining tab adds its panels to every page, forced past the shown kind.
    bar.AddContextualTab(&closing, 2, true, true);
    // Still two pages: T_CLOSE got none of its own. Its panel is on the kind 1 page as well, and
    // behind P_EDIT on the other.
    CHECK(bar.GetPageCount() == 2);
    CHECK(contextualChildren(bar.GetPage(0)) == QStringList{QStringLiteral("P_CLOSE")});
    CHECK(contextualChildren(bar.GetPage(1)) == QStringList{QStringLiteral("P_EDIT"), QStringLiteral("P_CLOSE")});

    // Takes away the T_EDIT page and also the P_CLOSE panel on the kind 1 page, because T_CLOSE
    // was added as kind 2.
    bar.RemoveContextualPages(2);
    CHECK(bar.GetPageCount() == 1);
    CHECK_FALSE(bar.IsContextualTabShown(2));
    CHECK(contextualChildren(bar.GetPage(0)).isEmpty());
    // The page current before the component tabs came is current again.
    CHECK(bar.GetCurrentPageIndex() == 0);
    bar.RemoveContextualPages(1);
    CHECK(bar.GetPageCount() == 0);
    CHECK(bar.GetCurrentPageIndex() == -1);
    CHECK(bar.GetCurrentPageTitle().isEmpty());
    bar.AddContextualTab(nullptr, 1, true, false);
    // Neither a null tab nor kind 3 opens a page, even with force.
    bar.AddContextualTab(&tools, 3, true, false);
    CHECK(bar.GetPageCount() == 0);
}
