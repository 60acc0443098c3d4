#pragma once
// A small world for the command window's cases: documents with a history
// text, a real command context and an input buffer; services that record
// what the command line posts; a main frame and UI that the window reaches.
#include "KrCommandContextImpl.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrCommandsHistory.h"
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrInterfaces.h"
#include "KrMainFrameStub.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrUIStub.h"
#include <QCoreApplication>
#include <QTextDocument>
#include <memory>

namespace KrCommandWindowTest {

class WinDocument : public CKrDocumentStub
{
public:
    WinDocument() { history.setMaximumBlockCount(100); }
    CKrCommandContext* GetCommandContext() const override { return &context; }
    QTextDocument* GetCommandHistoryDocument() const override { return &history; }
    CKrString* GetInputBuffer() override { return &buffer; }
    CKrCommandsHistory* GetCommandsHistory() const override { return &commands; }
    CKrInputPointManager* GetInputPointManager() const override { return points; }
    CKrUserIO* GetUserIO() const override { return io; }
    // A command runs (its token is on the context) or none does.
    void SetBusy(bool busy)
    {
        while (!context.IsEmpty())
            context.PopToken();
        if (busy)
            context.PushToken(CKrCommandToken(CKrString("WINTESTCOMMAND")));
    }

    mutable OdStaticRxObject<CKrCommandContextImpl> context{this};
    mutable QTextDocument history;
    CKrString buffer;
    mutable CKrCommandsHistory commands;
    CKrInputPointManager* points = nullptr;
    CKrUserIO* io = nullptr;
};

// What the command line posted: the document (null: the active one) and
// the chain's first text or its type.
struct WinPost
{
    CKrDocument* document;
    int type;
    QString text;
};

class WinFrame : public CKrMainFrameStub
{
public:
    CKrCommandWindow* GetCommandWindow() const override { return window; }
    CKrCommandWindow* window = nullptr;
};

class WinUI : public CKrUIStub
{
public:
    void CreateShortcuts(QWidget* window) override { shortcutWindows.append(window); }
    QWidget* GetRibbonBar() const override { return ribbon; }
    QList<QWidget*> shortcutWindows;
    QWidget* ribbon = nullptr;
};

class WinServices : public CKrSystemServicesStub
{
public:
    CKrDocumentManager& GetDocumentManager() override { return manager; }
    CKrMainFrame* GetMainFrame() const override { return const_cast<WinFrame*>(&frame); }
    CKrUI* GetUI() override { return &ui; }
    CKrHostAppServices* GetHostAppServices() const override { return host; }
    OdResBufPtr SendStringToExecute(CKrDocument* document, const CKrExpressionParserData*,
                                    const OdResBufPtr& chain) override
    {
        record(document, chain);
        return {};
    }
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        record(nullptr, chain);
        return {};
    }
    void record(CKrDocument* document, const OdResBufPtr& chain)
    {
        OdResBufPtr last = chain;
        while (last && last->next())
            last = last->next();
        posts.append({document, chain ? chain->restype() : 0, last ? QString(last->getString()) : QString()});
    }

    CKrDocumentManagerStub manager;
    WinFrame frame;
    WinUI ui;
    CKrHostAppServices* host = nullptr;
    QList<WinPost> posts;
};

struct WinFixture
{
    WinFixture()
    {
        document = std::make_shared<WinDocument>();
        services.manager.document = document;
        SetKrSystemServices(&services);
    }
    ~WinFixture() { SetKrSystemServices(previous); }
    // The plain text of the document's history.
    QString History() const { return document->history.toPlainText(); }

    CKrSystemServices* previous = GetKrSystemServices();
    WinServices services;
    std::shared_ptr<WinDocument> document;
};

} // namespace KrCommandWindowTest
