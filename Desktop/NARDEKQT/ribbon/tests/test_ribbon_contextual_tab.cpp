// The contextual tab's dispatcher: the control family chosen by the title
// of the current page, and the rows that ask it for their items.
#include "KrRibbonContextualTab.h"
#include "KrRibbonRowImpl.h"
#include "KrRibbonTestSupport.h"
#include "QtnRibbonPage.h"
#include <QCoreApplication>
#include <QLabel>
#include <QTranslator>
#include <doctest/doctest.h>

using namespace KrRibbonTest;

namespace KrRibbonContextualTabTest {
// A toggle item with just enough behaviour for the dispatcher: a fixed style and setters that
// store the tip or do nothing. GetDefinitionRef returns a reference, so it needs a string that
// outlives the call and borrows the tip member.
class ContextualToggleItem : public RowItem<CKrUIRibbonToggleButton, CKrUIRibbonItem::kToggleButton>
{
public:
    using RowItem::RowItem;
    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    int GetButtonStyle() const override { return 3; }
    void SetButtonStyle(int) override {}
    const CKrString& GetDefinitionRef() const override { return m_tip; }

private:
    CKrString m_tip;
};

class ContextualGalleryItem : public RowItem<CKrUIRibbonGalleryControl, CKrUIRibbonItem::kGallery>
{
public:
    using RowItem::RowItem;
    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    int GetDisplayMode() const override { return 1; }
    void SetDisplayMode(int) override {}

private:
    CKrString m_tip;
};

// A translation of the tab titles into another language.
class ContextualTitleTranslator : public QTranslator
{
public:
    // Matches one exact pair of context and source text. Any other request gets a null QString,
    // which Qt takes as "no translation here", so the source text is used and the other titles
    // keep their English names.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QLatin1String(context) == QLatin1String("Id_MainGroup_ID_DGNUnderlaySelectedTab_text") &&
            QLatin1String(source) == QLatin1String("DGN Underlay"))
            return QStringLiteral("Calque DGN");
        return QString();
    }
    // QTranslator counts as empty while no file is loaded, and installTranslator returns false for
    // an empty translator without announcing a language change. This one answers from code, so it
    // has to say it is not empty.
    bool isEmpty() const override { return false; }
};

// Every family answers with a label that names it and what was asked; the
// families the case had are given back at its end.
struct ContextualFamilies
{
    // Indexed by the same number that Family() takes, so the destructor can put each saved family
    // back in its own slot.
    KrRibbonContextualFamily previous[CKrRibbonContextualTab::kFamilyCount];
    QStringList asked;
    // The factories registered here capture this, so the object must stay at its address and
    // outlive any call through the tab. The destructor replaces them before the asked list is
    // gone.
    ContextualFamilies()
    {
        CKrRibbonContextualTab& tab = CKrRibbonContextualTab::Get();
        for (int f = 0; f < CKrRibbonContextualTab::kFamilyCount; ++f) {
            const auto family = CKrRibbonContextualTab::Family(f);
            previous[f] = tab.GetFamily(family);
            KrRibbonContextualFamily made;
            const QString name = QString::number(f);
            // The name is captured by value because it belongs to one pass of the loop, while the
            // factory is called long after it.
            made.commandButton = [this, name](CKrUIRibbonCommandButton* item) -> QWidget* {
                return Made(name + "/button/" + QString(item->GetId()));
            };
            made.propertyControl = [this, name](CKrUIRibbonRowItem* item, QWidget* parent) -> QWidget* {
                QWidget* widget = Made(name + "/control/" + QString(item->GetId()));
                // The parent is recorded as a property and not given to the label. The label stays
                // unowned, so Take can delete it, and the case can still compare the pointer.
                widget->setProperty("parentGiven", QVariant::fromValue<void*>(parent));
                return widget;
            };
            made.toggleButton = [this, name](CKrUIRibbonToggleButton* item) -> QWidget* {
                return Made(name + "/toggle/" + QString(item->GetId()));
            };
            made.galleryItem = [this, name](const CKrString& id, const CKrString&) -> QWidget* {
                return Made(name + "/gallery/" + QString(id));
            };
            made.definitionLookup = [this, name](CKrUIGroup*, const CKrString& id) -> CKrUIItemDefinition* {
                // The lookup makes no widget, so the log entry is the one sign of which family was
                // reached.
                asked << name + "/definition/" + QString(id);
                return nullptr;
            };
            tab.RegisterFamily(family, made);
        }
    }
    ~ContextualFamilies()
    {
        for (int f = 0; f < CKrRibbonContextualTab::kFamilyCount; ++f)
            CKrRibbonContextualTab::Get().RegisterFamily(CKrRibbonContextualTab::Family(f), previous[f]);
    }
    // Logs the request and returns a parentless label with the same text, which lets a case check
    // either the log or the widget. The caller owns the label.
    QWidget* Made(const QString& what)
    {
        asked << what;
        return new QLabel(what);
    }
    // What the last answer was, the widget deleted.
    QString Take(QWidget* widget)
    {
        // The text is read before the widget is deleted. A missing widget becomes the word "null",
        // so the tables can hold refusals and answers in the same columns. It expects a label from
        // Made.
        const QString what = widget ? qobject_cast<QLabel*>(widget)->text() : QStringLiteral("null");
        delete widget;
        return what;
    }
};

// The main window's ribbon bar with one page, current.
struct ContextualPage
{
    // Declared before the window, so it is destroyed after it.
    Scope scope;
    Qtitan::RibbonMainWindow window;
    Qtitan::RibbonBar* bar = new Qtitan::RibbonBar;
    ContextualPage()
    {
        window.setRibbonBar(bar);
        scope.application.window = &window;
    }
    // Leaves the bar with exactly one page, which is current, or with none when the title is a
    // null QString. An empty but non-null title would still add a page.
    void Show(const QString& title)
    {
        // The count shrinks with each removal, so index 0 is removed until nothing is left.
        while (bar->getPageCount() > 0)
            bar->removePage(0);
        if (!title.isNull()) {
            bar->addPage(title);
            bar->setCurrentPageIndex(0);
        }
    }
};
} // namespace KrRibbonContextualTabTest

using namespace KrRibbonContextualTabTest;

// For each title the three kinds of item are asked in turn and the label's text tells which family
// answered. The later steps take away the item, the page, the window and the factories to reach
// the cases where nothing is made.
TEST_CASE("contextual tab: the family by the current page's title, for each kind of item")
{
    ContextualPage page;
    ContextualFamilies families;
    CKrRibbonContextualTab& tab = CKrRibbonContextualTab::Get();
    Definition clipDefinition(QStringLiteral("ID_CLIP"), QStringLiteral("Clip"), QStringLiteral("^C^C_CLIP"));
    CommandButton clip(QStringLiteral("ID_Clip"), &clipDefinition);
    Control fade(QStringLiteral("KrFadeEdit"));
    ContextualToggleItem snap(QStringLiteral("KrSnapToggle"));
    // Never shown; it serves only as a parent whose address can be recognised.
    QWidget row;

    // Family numbers: 0 image, 1 leader, 2 tolerance, 3 dimension, 4 DGN,
    // 5 multileader, 6 PDF, 7 reference.
    struct Expect
    {
        const char* title;
        const char* button;
        const char* control;
        const char* toggle;
    };
    // Families 0, 4 and 6 answer for all three kinds, families 1, 2, 3 and 5 for property controls
    // only, and family 7 for buttons and toggles but not for controls. "image selection" still
    // matches because case is ignored, while "Image Selection " with a trailing space matches
    // nothing because titles are not trimmed.
    const Expect cases[] = {
        {"Image Selection", "0/button/ID_Clip", "0/control/KrFadeEdit", "0/toggle/KrSnapToggle"},
        {"image selection", "0/button/ID_Clip", "0/control/KrFadeEdit", "0/toggle/KrSnapToggle"},
        {"Leader Selection", "null", "1/control/KrFadeEdit", "null"},
        {"TOLERANCE", "null", "2/control/KrFadeEdit", "null"},
        {"Rotated Dimension", "null", "3/control/KrFadeEdit", "null"},
        {"3point angular dimension", "null", "3/control/KrFadeEdit", "null"},
        {"Radial Dimension Large", "null", "3/control/KrFadeEdit", "null"},
        {"dgn underlay", "4/button/ID_Clip", "4/control/KrFadeEdit", "4/toggle/KrSnapToggle"},
        {"Multileader Selection", "null", "5/control/KrFadeEdit", "null"},
        {"PDF Underlay", "6/button/ID_Clip", "6/control/KrFadeEdit", "6/toggle/KrSnapToggle"},
        {"Reference", "7/button/ID_Clip", "null", "7/toggle/KrSnapToggle"},
        {"Home", "null", "null", "null"},
        {"Image Selection ", "null", "null", "null"},
    };
    for (const Expect& e : cases) {
        CAPTURE(e.title);
        page.Show(QString::fromLatin1(e.title));
        CHECK(families.Take(tab.CreateCommandButton(&clip)) == QLatin1String(e.button));
        // Held in a variable because the parent property must be read before Take deletes the
        // widget.
        QWidget* control = tab.CreatePropertyControl(&fade, &row);
        if (control)
            CHECK(control->property("parentGiven").value<void*>() == &row);
        CHECK(families.Take(control) == QLatin1String(e.control));
        CHECK(families.Take(tab.CreateToggleButton(&snap)) == QLatin1String(e.toggle));
        // The gallery item and the definition lookup go to the image family
        // on every page.
        CHECK(families.Take(tab.CreateGalleryItem(CKrString("KrClipControl"), CKrString("Clip"))) ==
              QLatin1String("0/gallery/KrClipControl"));
        // The widget requests above have filled the log. Without clearing it, the comparison with
        // a one-entry list would fail.
        families.asked.clear();
        CHECK(tab.FindDefinition(nullptr, CKrString("KrClipControl")) == nullptr);
        CHECK(families.asked == QStringList{QStringLiteral("0/definition/KrClipControl")});
    }

    // A hidden command button and a missing item get nothing, and the family
    // is not asked.
    page.Show(QStringLiteral("Image Selection"));
    // Under this same title the button answered "0/button/ID_Clip" in the table, so the null below
    // comes from the hidden flag alone.
    clip.hidden = true;
    families.asked.clear();
    CHECK(tab.CreateCommandButton(&clip) == nullptr);
    CHECK(tab.CreateCommandButton(nullptr) == nullptr);
    CHECK(tab.CreatePropertyControl(nullptr, &row) == nullptr);
    // An empty log shows that the items were turned away before any factory was called, not that a
    // factory returned null.
    CHECK(families.asked.isEmpty());

    // Without a page, a ribbon bar or a main window nothing matches.
    page.Show(QString());
    CHECK(tab.CreatePropertyControl(&fade, &row) == nullptr);
    page.scope.application.window = nullptr;
    CHECK(tab.CreatePropertyControl(&fade, &row) == nullptr);

    // A family without factories makes nothing.
    page.scope.application.window = &page.window;
    page.Show(QStringLiteral("Tolerance"));
    // This title gave "2/control/KrFadeEdit" in the table. Replacing the recording family with a
    // default one leaves the match in place but no factory to call. The destructor of families
    // restores the slot afterwards.
    tab.RegisterFamily(CKrRibbonContextualTab::kTolerance, KrRibbonContextualFamily());
    CHECK(tab.CreatePropertyControl(&fade, &row) == nullptr);
}

TEST_CASE("contextual tab: the titles compare with their translation")
{
    ContextualPage page;
    ContextualFamilies families;
    ContextualTitleTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Differs from the translated title "Calque DGN" only in case, so a match needs both the
    // translation and the comparison that ignores case.
    page.Show(QStringLiteral("CALQUE dgn"));
    Control contrast(QStringLiteral("KrDGNContrastEdit"));
    CHECK(families.Take(CKrRibbonContextualTab::Get().CreatePropertyControl(&contrast, nullptr)) ==
          QLatin1String("4/control/KrDGNContrastEdit"));
    // The source text no longer names the family.
    page.Show(QStringLiteral("DGN Underlay"));
    CHECK(CKrRibbonContextualTab::Get().CreatePropertyControl(&contrast, nullptr) == nullptr);
    QCoreApplication::removeTranslator(&translator);
    // The page is the one that was refused just above and has not been rebuilt. The answer changes
    // with the translator, so the comparison uses the language in force at the time of the call.
    CHECK(families.Take(CKrRibbonContextualTab::Get().CreatePropertyControl(&contrast, nullptr)) ==
          QLatin1String("4/control/KrDGNContrastEdit"));
}

TEST_CASE("contextual tab: a row takes the families' widgets for the items it does not make itself")
{
    ContextualPage page;
    ContextualFamilies families;
    page.Show(QStringLiteral("Leader Selection"));
    Row definition;
    Control size(QStringLiteral("KrLeaderArrowSize"));
    ContextualGalleryItem gallery(QStringLiteral("KrClipControl"), QStringLiteral("Clip"));
    ContextualToggleItem snap(QStringLiteral("KrSnapToggle"));
    // The definition is given the addresses of local items, which are declared before the row and
    // so outlive it.
    definition.items.Add(&size);
    definition.items.Add(&gallery);
    definition.items.Add(&snap);
    // Declared before the row, so the row is destroyed first. Qt needs that order for stack
    // widgets if the row has become a child of the group.
    Qtitan::RibbonGroup group;
    CKrRibbonRowImpl row;
    REQUIRE(row.Build(&definition, &group));
    // The leader family makes the control with the row as parent, the image
    // family the gallery (the definition lookups come first); the leader
    // family has no toggles: a plain toggle.
    CHECK(families.asked.contains(QStringLiteral("1/control/KrLeaderArrowSize")));
    CHECK(families.asked.contains(QStringLiteral("0/gallery/KrClipControl")));
    // The row holds them under the items' names.
    const auto held = [&](const char* name) {
        const QString id = QString::fromLatin1(name);
        // Searches the row first and the group second, so the case does not depend on which of the
        // two holds the widget.
        QLabel* label = row.findChild<QLabel*>(id);
        return label ? label : group.findChild<QLabel*>(id);
    };
    QLabel* control = held("KrLeaderArrowSize");
    REQUIRE(control);
    CHECK(control->property("parentGiven").value<void*>() == &row);
    CHECK(held("KrClipControl"));
    // The recording families do register a toggle factory for the leader family, so a request
    // would have been logged. Its absence shows that the dispatcher never forwards toggles there.
    CHECK_FALSE(families.asked.contains(QStringLiteral("1/toggle/KrSnapToggle")));
}
