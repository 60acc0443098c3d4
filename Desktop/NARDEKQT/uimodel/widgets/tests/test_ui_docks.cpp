// Dock records of workspaces bound to real dock widgets of a window.
#include "KrUIDockableWindowImpl.h"
#include "KrUIModelTestSupport.h"
#include "KrXmlTree.h"
#include <QDockWidget>
#include <QMainWindow>

namespace {
// A dock of the window: a real QDockWidget with the kernel's face.
struct TestDock : CKrDockWidget
{
    // Owned by the main window as its parent; this struct does not delete it.
    QDockWidget* widget;
    // Reported as the default visibility, which decides whether a dock without a record stays
    // shown when the collection is synchronised.
    bool keepVisible = false;
    bool onTop = false;
    TestDock(QMainWindow& window, const QString& objectName, const QString& title,
             Qt::DockWidgetAreas areas = Qt::AllDockWidgetAreas)
        : widget(new QDockWidget(title, &window))
    {
        widget->setObjectName(objectName);
        widget->setAllowedAreas(areas);
        window.addDockWidget(Qt::LeftDockWidgetArea, widget);
    }
    // Lower case, so "PropertyWindow" is known as "propertywindow". The records are expected to
    // find it whatever the case used in the file.
    CKrString GetName() const override { return CKrString(widget->objectName().toLower()); }
    QObject* GetDockWidget() const override { return widget; }
    QObject* GetContentWidget() const override { return nullptr; }
    CKrString GetDescription() const override { return CKrString(widget->windowTitle() + QStringLiteral(" tip")); }
    QString GetIconPath() const override { return QStringLiteral(":/icons/") + widget->objectName(); }
    bool IsOnTop() const override { return onTop; }
    bool IsDefaultVisible() const override { return keepVisible; }
    // Fixed figures that a record must pass on unchanged. The two flags are left alone here, since
    // the record supplies them.
    DockWidgetData GetData() const override
    {
        DockWidgetData data;
        data.w = 120;
        data.h = 300;
        data.docktabindex = 2;
        return data;
    }
};

// The main window with its docks, registered while it lives.
struct DockWindow : CKrMainWindowState
{
    QMainWindow window;
    // Declared after the window, so these go first and the window then deletes the dock widgets.
    // Holding pointers keeps the references returned by add() valid when the vector grows.
    std::vector<std::unique_ptr<TestDock>> docks;
    DockWindow() { SetKrMainWindowState(this); }
    // Clears the registration before the members are destroyed. It leaves none in place and does
    // not restore an earlier one, so two of these must not overlap.
    ~DockWindow() override { SetKrMainWindowState(nullptr); }
    TestDock& add(const QString& objectName, const QString& title,
                  Qt::DockWidgetAreas areas = Qt::AllDockWidgetAreas)
    {
        docks.push_back(std::make_unique<TestDock>(window, objectName, title, areas));
        return *docks.back();
    }
    // isVisible() is true only when the parents are shown as well, so the window has to be shown
    // before a case checks a dock's visibility.
    void show()
    {
        window.show();
        for (auto& dock : docks)
            dock->widget->show();
    }
    QList<CKrDockWidget*> GetDockWidgets() const override
    {
        QList<CKrDockWidget*> list;
        for (const auto& dock : docks)
            list << dock.get();
        return list;
    }
    QObject* GetPropertiesWindow() const override { return nullptr; }
    QObject* GetCommandWindow() const override { return nullptr; }
    bool HasRibbonMenuBarControls() const override { return false; }
    void SetSystemMenuBarVisible(bool) override {}
    void SetMenuBarActionText(const QString&) override {}
};

std::unique_ptr<CKrXmlElement> dockParse(const QString& text)
{
    CKrXmlDocument document;
    // Malformed XML ends the case here, so callers can use the returned element without a check.
    REQUIRE(KrReadXml(text.toUtf8(), document));
    return std::move(document.root);
}

QString dockWrite(const CKrXmlElement& element)
{
    CKrXmlDocument document;
    // The document owns its root, so it gets a copy and the caller's element stays where it is.
    document.root = element.clone();
    // Without the declaration and the line breaks.
    QStringList lines = QString::fromUtf8(KrWriteXml(document, 0)).split(QLatin1Char('\n'));
    lines.removeFirst();
    return lines.join(QString()).trimmed();
}
} // namespace

TEST_CASE("a dock record reads its window element against the bound dock")
{
    UIModelWorld world;
    DockWindow window;
    // Left is 1 and right is 2 in Qt's flags, which makes the allowed areas 3 in the checks below.
    TestDock& properties = window.add(QStringLiteral("PropertyWindow"), QStringLiteral("Properties"),
                                      Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    window.show();

    struct Case
    {
        const char* window;
        bool visible, dockable, top;
        int orientation;
    };
    // An orientation is kept only if the dock allows it: 2 is part of 3 and stays. Where it is
    // missing or unreadable the result is 16, floating. Of the flags, "1" reads as true and "yes"
    // as false.
    const Case cases[] = {
        // Missing flags read as false; a missing "visible" hides the dock.
        {"<window object_name='PROPERTYwindow'/>", false, false, false, 16},
        {"<window object_name='propertywindow' orientation='2' dockable='1' visible='1' top='1'/>", true, true, true, 2},
        // Floating (16) and "not a number" are not among the dock's areas.
        {"<window object_name='propertywindow' orientation='16' visible='1'/>", true, false, false, 16},
        {"<window object_name='propertywindow' orientation='x' visible='yes'/>", false, false, false, 16},
    };
    for (const Case& c : cases) {
        CAPTURE(c.window);
        // Shown again for each row, since reading a record can hide the real dock and that would
        // carry over to the next row.
        properties.widget->show();
        // Starts without a name, so the binding to the dock must come from the object name given
        // to ReadXML.
        CKrUIDockableWindowImpl record{CKrString()};
        const auto element = dockParse(QString::fromLatin1(c.window));
        record.ReadXML(*element, CKrString(element->attribute(QStringLiteral("object_name"))));
        CHECK(record.HasDockWidget());
        CHECK(record.GetObjectName() == CKrString("propertywindow"));
        // The elements have no name attribute; the name is the bound dock's title.
        CHECK(record.GetName() == CKrString("Properties"));
        CHECK(record.GetDescription() == CKrString("Properties tip"));
        CHECK(record.IsVisible() == c.visible);
        CHECK(properties.widget->isVisible() == c.visible);
        CHECK(record.IsDockable() == c.dockable);
        CHECK(record.IsOnTop() == c.top);
        CHECK(record.GetOrientation() == c.orientation);
        CHECK(record.GetAllowedAreas() == 3);
    }

    // Unbound, the name comes from the file and any area of the 31 goes.
    CKrUIDockableWindowImpl loose{CKrString("Gone")};
    const auto element = dockParse(QStringLiteral("<window object_name='Gone' name='Old' orientation='16' visible='1'/>"));
    loose.ReadXML(*element, CKrString("Gone"));
    CHECK_FALSE(loose.HasDockWidget());
    CHECK(loose.GetName() == CKrString("Old"));
    CHECK(loose.GetAllowedAreas() == 31);
    CHECK(loose.GetOrientation() == 16);
    // 31 is 1 + 2 + 4 + 8 + 16, so 8 is accepted. 32 lies outside, is refused and leaves the 8 in
    // place.
    CHECK(loose.SetOrientation(8));
    CHECK_FALSE(loose.SetOrientation(32));
    CHECK(loose.GetOrientation() == 8);

    // The layout record is the dock's own with the record's two flags.
    CKrUIDockableWindowImpl bound{CKrString("propertywindow")};
    bound.SetOnTop(false);
    const DockWidgetData data = bound.GetDockWidgetData();
    CHECK(data.w == 120);
    CHECK(data.h == 300);
    CHECK(data.docktabindex == 2);
    // The last row above left the real dock hidden, yet this is true: the flag is the record's and
    // not the widget's present state.
    CHECK(data.visible);
    CHECK_FALSE(data.ontop);
    CHECK_FALSE(loose.GetDockWidgetData().ontop);
    CHECK(loose.GetDockWidgetData().visible);
}

TEST_CASE("the collection follows the window's docks and keeps records by object name")
{
    UIModelWorld world;
    DockWindow window;
    TestDock& palette = window.add(QStringLiteral("Palette"), QStringLiteral("Tools"));
    TestDock& command = window.add(QStringLiteral("CommandLine"), QStringLiteral("Command"));
    command.keepVisible = true;
    TestDock& layers = window.add(QStringLiteral("Layers"), QStringLiteral("Tools"));
    window.show();

    CKrUIDockableWindowCollectionImpl docks;
    // The false asks for a plain read and not a merge. "gone" matches no dock of the window but
    // still gets a record, hence a count of 2.
    docks.ReadXML(*dockParse(QStringLiteral("<dockable_windows>"
                                        "<window object_name='palette' name='Tools' visible='1'/>"
                                        "<window object_name='gone' name='Gone' visible='1'/>"
                                        "</dockable_windows>")),
                  false);
    REQUIRE(docks.GetCount() == 2);

    // doctest runs the case from the top for each subcase, so each starts with a fresh window and
    // these two records.
    SUBCASE("docks the workspace does not know get hidden records, unless kept visible")
    {
        docks.SyncWithDockWidgets();
        // The two records read plus new ones for the command line and the layers. Valid positions
        // are 0 to 3, so asking for 4 below gives null.
        REQUIRE(docks.GetCount() == 4);
        CHECK(palette.widget->isVisible());
        CHECK(docks.FindByObjectName(CKrString("COMMANDLINE"))->IsVisible());
        CHECK(command.widget->isVisible());
        CHECK_FALSE(docks.FindByObjectName(CKrString("layers"))->IsVisible());
        CHECK_FALSE(layers.widget->isVisible());
        CHECK_FALSE(docks.FindByObjectName(CKrString("gone"))->HasDockWidget());
        CHECK(docks.GetAt(4) == nullptr);
    }
    SUBCASE("merging a window of another dock with the same title adds its record")
    {
        // "PALETTE" finds the existing record despite its case and hides it. "layers" shares the
        // title "Tools" but not the object name, so it is appended at position 2 and the count
        // becomes 3.
        docks.ReadXML(*dockParse(QStringLiteral("<dockable_windows>"
                                            "<window object_name='layers' name='Tools' visible='0'/>"
                                            "<window object_name='PALETTE' name='Tools' visible='0'/>"
                                            "</dockable_windows>")),
                      true);
        REQUIRE(docks.GetCount() == 3);
        CHECK_FALSE(docks.FindByObjectName(CKrString("palette"))->IsVisible());
        CHECK(docks.Records()[2]->GetObjectName() == CKrString("layers"));
    }
    SUBCASE("the live states are taken only while the preference is on")
    {
        // The dock now differs from its record in both flags. The first update must leave the
        // record visible; the second, with the preference on, copies both.
        palette.widget->hide();
        palette.onTop = true;
        docks.UpdateFromDockWidgets();
        CHECK(docks.FindByObjectName(CKrString("palette"))->IsVisible());
        world.profile.preferences.GetUser()->SetAutoSaveOnSwitchingWorksapces(true);
        docks.UpdateFromDockWidgets();
        CHECK_FALSE(docks.FindByObjectName(CKrString("palette"))->IsVisible());
        CHECK(docks.FindByObjectName(CKrString("palette"))->IsOnTop());
    }
}

TEST_CASE("dock override records turn one collection into another")
{
    UIModelWorld world;
    // Wraps the given window elements in the section's root, so each collection below lists only
    // its records.
    const auto section = [](const char* windows) {
        return dockParse(QStringLiteral("<dockable_windows>%1</dockable_windows>").arg(QString::fromLatin1(windows)));
    };
    CKrUIDockableWindowCollectionImpl base;
    base.ReadXML(*section("<window object_name='a' name='A' orientation='1' dockable='1' visible='1' top='1'/>"
                          "<window object_name='b' name='B' orientation='2' dockable='1' visible='1' top='0'/>"),
                 false);
    CKrUIDockableWindowCollectionImpl same;
    same.ReadXML(*section("<window object_name='a' name='A' orientation='1' dockable='1' visible='1' top='1'/>"
                          "<window object_name='b' name='B' orientation='2' dockable='1' visible='1' top='0'/>"),
                 false);
    CKrXmlElement nothing(QStringLiteral("windows"));
    // Equal collections return false and leave the element without children.
    CHECK_FALSE(same.WriteOverrides(nothing, base));
    CHECK(nothing.childCount() == 0);

    CKrUIDockableWindowCollectionImpl user;
    // Compared with the base, "c" is new, "a" differs and "b" is absent, so each kind of override
    // record appears once.
    user.ReadXML(*section("<window object_name='c' name='C' orientation='4' dockable='1' visible='1' top='1'/>"
                          "<window object_name='a' name='A' orientation='8' dockable='1' visible='0' top='1'/>"),
                 false);
    CKrXmlElement windows(QStringLiteral("windows"));
    CHECK(user.WriteOverrides(windows, base));
    // An added record holds the whole window element, a changed one only the attributes that
    // differ. For "a" the orientation goes from 1 to 8 and visible from 1 to 0; its name, dockable
    // and top are equal and left out.
    CHECK(dockWrite(windows) ==
          QStringLiteral("<windows><added objectname=\"c\"><window object_name=\"c\" name=\"C\" orientation=\"4\" "
                         "dockable=\"1\" visible=\"1\" top=\"1\"/></added>"
                         "<changed objectname=\"a\" orientation=\"8\" visible=\"0\"/>"
                         "<removed objectname=\"b\"/></windows>"));

    // Applied to the base, the records give the user's collection; an
    // "added" record of a known object name replaces its record.
    base.ApplyOverrides(windows);
    CKrXmlElement applied(QStringLiteral("dockable_windows"));
    base.WriteXML(applied);
    // The searched text would also match a "<windows" tag, but the root here is
    // "dockable_windows", so the count is that of the records, "a" and "c".
    CHECK(dockWrite(applied).count(QStringLiteral("<window")) == 2);
    CHECK(base.FindByObjectName(CKrString("a"))->GetOrientation() == 8);
    CHECK_FALSE(base.FindByObjectName(CKrString("a"))->IsVisible());
    CHECK(base.FindByObjectName(CKrString("b")) == nullptr);

    // "A" matches the existing "a" and replaces it, while "d" is new, so "a", "c" and "d" make 3.
    // The record for "d" has no window element inside and ends up with its flags false.
    base.ApplyOverrides(*dockParse(QStringLiteral("<windows><added objectname='A'><window object_name='a' name='New'/>"
                                              "</added><added objectname='d'/></windows>")));
    REQUIRE(base.GetCount() == 3);
    CHECK(base.FindByObjectName(CKrString("a"))->GetName() == CKrString("New"));
    const CKrUIDockableWindowImpl* d = base.FindByObjectName(CKrString("d"));
    CHECK_FALSE(d->IsDockable());
    CHECK_FALSE(d->IsVisible());
    CHECK_FALSE(d->IsOnTop());
}
