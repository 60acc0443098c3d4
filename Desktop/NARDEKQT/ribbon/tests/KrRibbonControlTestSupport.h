#pragma once
// A drawing for the cases of the command-button controls and the special
// toggles: services that keep the posted commands with their parser data,
// the break flag and the alerts (answered as the case says), host
// variables a case may pin, a command context that may hold a command, and
// a customization group "MAIN" with the definitions a case adds.
#include "KrCommandToken.h"
#include "KrRibbonPropertyTestSupport.h"
#include "KrVSTAHost.h"
#include <QMap>
#include <QStringList>

namespace KrRibbonControlTest {

struct Posted
{
    CKrExpressionParserData data;
    QStringList strings;
    std::vector<int> codes;
};

// Host variables read as pinned by the case (the others as stored).
class PinnedHost : public CKrHostAppServicesImpl
{
public:
    OdResBufPtr GetVariable(const OdString& name) const override
    {
        const auto found = pinned.find(QString(CKrString(name)));
        return found != pinned.end() ? found.value() : CKrHostAppServicesImpl::GetVariable(name);
    }
    void Pin(const char* name, const QString& text)
    {
        pinned[QString::fromLatin1(name)] = OdResBuf::newRb(kRtString, OdString(CKrString(text)));
    }
    void Pin(const char* name, int value)
    {
        pinned[QString::fromLatin1(name)] = OdResBuf::newRb(kRtShort, OdInt16(value));
    }
    QMap<QString, OdResBufPtr> pinned;
};

class MainUI : public KrRibbonTest::UI
{
public:
    CKrUIGroup* GetGroup(const CKrString& name) const override
    {
        return QString(name) == QLatin1String("MAIN") ? const_cast<KrRibbonTest::Group*>(&main) : nullptr;
    }
    KrRibbonTest::Group main;
};

class RecordingServices : public KrRibbonPropertyTest::PropertyServices
{
public:
    void PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        Posted post;
        if (data)
            post.data = *data;
        for (OdResBufPtr rb = chain; rb.get(); rb = rb->next()) {
            post.codes.push_back(rb->restype());
            if (rb->restype() == 5005)
                post.strings << QString(CKrString(rb->getString()));
        }
        commands.push_back(post);
    }
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override
    {
        PropertyServices::ShowAlert(text, title, flags);
        return answer;
    }
    void SetUserBreak(bool pending) override { userBreak = pending; }
    // The macro host that a case installs.
    void* InvokeHostCallback() override { return KrGetVSTAHost(); }
    CKrUI* GetUI() override { return &mainUI; }
    std::vector<Posted> commands;
    bool userBreak = false;
    int answer = 1;
    MainUI mainUI;
};

// Just enough of a command context: a command on its stack or none.
class Context : public CKrCommandContext
{
public:
    bool running = false;
    CKrUserIO* userIO() override { return nullptr; }
    CKrDocument* GetDocument() override { return nullptr; }
    int GetTokenCount() const override { return running ? 1 : 0; }
    const CKrCommandToken* GetTopToken() const override { return nullptr; }
    const CKrCommandToken* GetTokenAt(int) const override { return nullptr; }
    void PushToken(const CKrCommandToken&) override {}
    void PopToken() override {}
    void MarkTopTokenStarted() override {}
    bool IsEmpty() const override { return !running; }
    bool IsQuiescent() const override { return !running; }
    bool IsCommandActive() const override { return running; }
    bool IsLISPActive() const override { return false; }
    void SetLISPActive(bool) override {}
    bool IsTransparentCommandActive() const override { return false; }
    bool HasSetVarCommand() const override { return false; }
    CKrString GetCommandName() const override { return {}; }
    CKrString GetCommandNames() const override { return {}; }
    int GetStateValue() const override { return 0; }
    void SetStateValue(int) override {}
    bool IsRepeatActive() const override { return false; }
    void SetRepeatActive(bool) override {}
    OdResBufPtr GetRepeatExpression() const override { return {}; }
    void SetRepeatExpression(const OdResBufPtr&) override {}
    bool GetSecondLISPFlag() const override { return false; }
    void SetSecondLISPFlag(bool) override {}
    OdRxObject* baseDatabase() override { return nullptr; }
};

class ContextDocument : public KrRibbonPropertyTest::PropertyDocument
{
public:
    CKrCommandContext* GetCommandContext() const override { return &context; }
    mutable OdStaticRxObject<Context> context;
};

// The property drawing (two selected lines) with the recording services
// in force; pinned host variables when asked for.
struct ControlScope
{
    KrRibbonPropertyTest::PropertyScope scope;
    OdStaticRxObject<PinnedHost> pinnedHost;
    RecordingServices services;
    std::shared_ptr<ContextDocument> document = std::make_shared<ContextDocument>();

    explicit ControlScope(bool pinHost = false)
    {
        document->db = scope.document->db;
        document->selection = std::make_unique<CKrSelectionSetImplPrivate>(document.get(), false, false);
        document->selection->SetIdArray(scope.lines);
        services.host = pinHost ? static_cast<CKrHostAppServices*>(&pinnedHost) : &scope.host;
        services.documents.document = document;
        SetKrSystemServices(&services);
    }
    ~ControlScope() { SetKrSystemServices(&scope.services); }
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;

    KrRibbonTest::Definition* Define(const char* id, const char* name = nullptr, const char* command = "^C^C_X")
    {
        definitions.push_back(std::make_unique<KrRibbonTest::Definition>(
            QString::fromLatin1(id), QString::fromLatin1(name ? name : id), QString::fromLatin1(command)));
        services.mainUI.main.definitions.Add(definitions.back().get());
        return definitions.back().get();
    }
    std::vector<std::unique_ptr<KrRibbonTest::Definition>> definitions;
};
} // namespace KrRibbonControlTest
