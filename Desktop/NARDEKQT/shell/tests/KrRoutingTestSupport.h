#pragma once
// A private application object for the event-routing cases: registered as
// the application and its services for the scope, its event filter
// installed, a command execution context made and one document open.
// Commands added with AddCommand leave the kit's command stack with it.
#include "KrApplicationImpl.h"
#include "KrDocumentManagerImpl.h"
#include "KrDrawingHostTestSupport.h"
#include "KrExecutionContextImpl.h"
#include "KrServices.h"
#include "KrShellTestSupport.h"
#include "KrSystemServicesImpl.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <functional>

namespace KrRoutingTest {

using RoutingApp = KrShellTest::BareApplication;

// A command of the test group that runs a function.
class TestCommand : public OdEdCommand
{
public:
    TestCommand(const QString& name, std::function<void(OdEdCommandContext*)> body, OdInt32 flags = kNoFlags)
        : m_name(name), m_body(std::move(body)), m_flags(flags) {}
    const OdString groupName() const override { return OdString("KR_TEST_ROUTING"); }
    const OdString globalName() const override { return m_name; }
    OdInt32 flags() const override { return m_flags; }
    void execute(OdEdCommandContext* ctx) override { m_body(ctx); }

private:
    OdString m_name;
    std::function<void(OdEdCommandContext*)> m_body;
    OdInt32 m_flags;
};

// Counts the events of one type that reach the application object.
class EventCounter : public QObject
{
public:
    explicit EventCounter(int type, std::function<void()> onEvent = {}) : m_type(type), m_onEvent(std::move(onEvent))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (int(event->type()) == m_type && receiver == QCoreApplication::instance()) {
            ++count;
            if (m_onEvent)
                m_onEvent();
        }
        return false;
    }
    int count = 0;

private:
    int m_type;
    std::function<void()> m_onEvent;
};

struct RoutingFixture
{
    RoutingFixture()
    {
        SetKrApplication(&app);
        SetKrSystemServices(&app.GetSystemServices());
        QCoreApplication::instance()->installEventFilter(&app.GetEventFilter());
        services().CreateCommandExecutionContext();
        document = documents().NewDocument(CKrString());
        REQUIRE(document);
    }
    ~RoutingFixture()
    {
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), 1512);
        app.GetDeferredQueue().clear();
        QCoreApplication::instance()->removeEventFilter(&app.GetEventFilter());
        documents().CloseAllDocuments();
        services().DestroyCommandExecutionContext();
        odedRegCmds()->removeGroup(OdString("KR_TEST_ROUTING"));
        SetKrSystemServices(oldServices);
        SetKrApplication(oldApp);
    }
    CKrSystemServicesImpl& services() { return static_cast<CKrSystemServicesImpl&>(app.GetSystemServices()); }
    CKrDocumentManager& documents() { return services().GetDocumentManager(); }
    void AddCommand(const QString& name, std::function<void(OdEdCommandContext*)> body,
                    OdInt32 flags = OdEdCommand::kNoFlags)
    {
        odedRegCmds()->addCommand(OdRxObjectImpl<TestCommand>::createObject(name, std::move(body), flags).get());
    }
    // Typed command-line text for a document.
    OdResBufPtr Type(CKrDocument* target, const QString& text)
    {
        CKrExpressionParserData data;
        data.SetCommandLineText(true);
        return services().SendStringToExecute(target, &data, OdResBuf::newRb(kDxfText, OdString(text)));
    }
    static void Drain()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    char arg0[6] = "velmc";
    char* argv[2] = {arg0, nullptr};
    int argc = 1;
    CKrApplication* oldApp = GetKrApplication();
    CKrSystemServices* oldServices = GetKrSystemServices();
    RoutingApp app{argc, argv};
    // New documents get their drawings from these host services.
    KrShellTest::DrawingHost host{static_cast<CKrSystemServicesImpl&>(app.GetSystemServices())};
    CKrDocument* document = nullptr;
};

} // namespace KrRoutingTest
