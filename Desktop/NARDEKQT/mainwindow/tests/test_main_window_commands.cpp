// The main window's own commands: the entries of its context menu send
// their command lists to the active document, and the style switch changes
// COLORTHEME for the next start.
#include "KrHostAppServicesImpl.h"
#include "KrMainWindowImpl.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "OdSysVarDict.h"
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <doctest/doctest.h>

namespace {
// These cases replace the system services, which the running program's own
// window and documents use.
const KrRunnerOnly kCommandsTestRunnerOnly{
    "it replaces the system services, which the running program's own window and documents use"};

class CommandsTestHost : public CKrHostAppServicesImpl
{
public:
    OdInt16 getCOLORTHEME() const override { return colorTheme; }
    void setCOLORTHEME(OdHostVarParam<OdInt16> value) override { colorTheme = value; }
    OdString product() override { return OdString("Test Product"); }
    OdInt16 colorTheme = 1;
};

// Records each command list sent, as "type:value" items joined by blanks.
class CommandsTestServices : public CKrSystemServicesStub
{
public:
    CKrHostAppServices* GetHostAppServices() const override { return &host; }
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        QStringList items;
        for (OdResBufPtr item = chain; item; item = item->next()) {
            QString text = QString::number(item->restype());
            if (item->restype() == kRtString)
                text += QLatin1Char(':') + QString(item->getString());
            else if (item->restype() == kRtLong)
                text += QLatin1Char(':') + QString::number(item->getInt32());
            items << text;
        }
        sent << items.join(QLatin1Char(' '));
        return {};
    }
    mutable CommandsTestHost host;
    QStringList sent;
};

struct CommandsTestWorld
{
    CommandsTestServices services;
    CKrSystemServices* previousServices = GetKrSystemServices();
    OdString variable{"LOCKUI"};
    OdSysVarInfoPtr previousVariable = odSysVarDictionary()->getInfo(variable);
    qint32 lockUI = 5;

    CommandsTestWorld()
    {
        SetKrSystemServices(&services);
        odSysVarDictionary()->putInfo(
            variable, OdSysVarInfo::createObject(
                          variable, [this](OdDbDatabase*) { return OdResBuf::newRb(kRtLong, lockUI); },
                          [this](OdDbDatabase*, const OdResBuf* v) { lockUI = v->getInt32(); }));
    }
    ~CommandsTestWorld()
    {
        if (previousVariable)
            odSysVarDictionary()->putInfo(variable, previousVariable);
        else
            odSysVarDictionary()->remove(variable);
        SetKrSystemServices(previousServices);
    }
};
} // namespace

TEST_CASE("main window commands: toolbars, customize and the two toolbar locks" * kCommandsTestRunnerOnly)
{
    CommandsTestWorld world;
    CKrMainWindowImpl window;
    QAction docking;
    QAction floating;
    QObject::connect(&docking, &QAction::triggered, &window, &CKrMainWindowImpl::OnLockDockingToolbar);
    QObject::connect(&floating, &QAction::triggered, &window, &CKrMainWindowImpl::OnLockFloatingToolbar);

    // Called directly, without a menu action behind them, the locks send
    // nothing.
    window.OnLockDockingToolbar();
    window.OnLockFloatingToolbar();
    CHECK(world.services.sent.isEmpty());

    docking.trigger();
    floating.trigger();
    window.OnToolBars();
    window.OnCustomize();
    CHECK(world.services.sent == QStringList({
                                     QStringLiteral("5005:'_LOCKUI 5010:4 5000"),
                                     QStringLiteral("5005:'_LOCKUI 5010:1 5000"),
                                     QStringLiteral("5005:_TOOLBARS 5000"),
                                     QStringLiteral("-5002 -5002 5005:_CUSTOMIZE 5000"),
                                 }));
}

TEST_CASE("main window commands: the style switch takes effect at the next start" * kCommandsTestRunnerOnly)
{
    CommandsTestWorld world;
    CKrMainWindowImpl window;
    struct Case
    {
        OdInt16 before;
        OdInt16 after;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{0, 1}}) {
        CAPTURE(c.before);
        world.services.host.colorTheme = c.before;
        QString title;
        QString text;
        bool closeOnly = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            REQUIRE(box);
            title = box->windowTitle();
            text = box->text();
            closeOnly = box->buttons().size() == 1 && box->button(QMessageBox::Close);
            box->button(QMessageBox::Close)->click();
        });
        window.OnSwitchUserInterfaceStyle();
        CHECK(world.services.host.colorTheme == c.after);
        CHECK(title == QStringLiteral("Test Product"));
        CHECK(text == QStringLiteral("The user interface style will be updated after the program is restarted."));
        CHECK(closeOnly);
    }
}
