#pragma once
// The world of the documents' cases: the drawing kit with the program's
// database class, host services that read drawings, the program's editor,
// the "._DOCINIT" command, a document manager, and system services whose
// string execution runs a posted expression at once in its document, as
// the command processor does when no command runs. What the services show
// and write is kept.
#include "KrCommandParser.h"
#include "KrDatabaseModule.h"
#include "KrDocInitCommand.h"
#include "KrDocumentManagerImpl.h"
#include "KrEditor.h"
#include "KrHostAppServicesImpl.h"
#include "KrMacroParser.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "OdaKit.h"
#include <QFile>
#include <QStringList>
#include <memory>
#include <vector>

class KrDocumentsWorld : public CKrSystemServicesStub
{
public:
    struct Post
    {
        CKrDocument* target = nullptr;
        CKrExpressionParserData data;
        OdResBufPtr chain;
    };

    KrDocumentsWorld()
    {
        if (ownKit)
            odInitialize(&kitServices);
        if (ownClasses)
            KrRegisterDatabaseClasses();
        OdDbDatabase::desc()->setConstructor(odrxFindClass(OdString("CKrDatabaseImpl"))->constructor());
        host = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
        editor = CKrEditor::createObject();
        previousEditor = odedSetEditor(OdEditorPtr(editor));
        KrRegisterDocInitCommand();
        manager = std::make_unique<CKrDocumentManagerImpl>();
        SetKrSystemServices(this);
    }
    ~KrDocumentsWorld() override
    {
        if (manager)
            manager->CloseAllDocuments();
        SetKrSystemServices(previousServices);
        manager.reset();
        KrUnregisterDocInitCommand();
        odedSetEditor(previousEditor);
        host.release();
        OdDbDatabase::desc()->setConstructor(previousConstructor);
        if (ownClasses)
            KrUnregisterDatabaseClasses();
        if (ownKit)
            odUninitialize();
    }
    KrDocumentsWorld(const KrDocumentsWorld&) = delete;
    KrDocumentsWorld& operator=(const KrDocumentsWorld&) = delete;

    CKrDocumentManager& GetDocumentManager() override { return *manager; }
    CKrHostAppServices* GetHostAppServices() const override { return host.get(); }
    CKrMainFrame* GetMainFrame() const override { return frame; }
    CKrUI* GetUI() override { return ui; }
    CKrProfileManager& GetProfileManager() override
    {
        if (!profiles)
            throw OdError(eNotImplemented);
        return *profiles;
    }
    void WriteToCommandLine(const CKrString& text, CKrDocument*) override { output << text; }
    void PrintString(const CKrString& text) override { output << text; }
    void WriteMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    void WriteToCommandWindow(const CKrString& text, CKrDocument*, bool) override { echo << text; }
    // Alerts are kept with their flags; the answer is the next scripted
    // one, else 1 (OK).
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override
    {
        alerts << text;
        alertTitles << title;
        alertFlags << flags;
        return alertAnswers.isEmpty() ? 1 : alertAnswers.takeFirst();
    }

    OdResBufPtr SendStringToExecute(CKrDocument* document, const CKrExpressionParserData* data,
                                    const OdResBufPtr& chain) override
    {
        const CKrExpressionParserData parserData = data ? *data : CKrExpressionParserData();
        posts.push_back(Post{document, parserData, chain});
        if (failPosts > 0) {
            --failPosts;
            return OdResBuf::newRb(kRtError);
        }
        // Every token of the expression in turn, as the command processor
        // takes them (a prompt that waits takes the next ones); the last
        // result is the answer.
        auto expression = std::make_shared<CKrCommandExpression>(chain, parserData);
        std::unique_ptr<CKrCommandParser> parser;
        if (parserData.IsCommandLineText())
            parser = std::make_unique<CKrCommandParser>(document, expression);
        else
            parser = std::make_unique<CKrMacroParser>(document, expression);
        Runner runner(parser.get());
        const OdResBufPtr result = runner.Start();
        return result ? result : OdResBuf::newRb(kRtNone);
    }

    // Posts to the active document run there.
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        return SendStringToExecute(manager ? manager->GetActiveDocument() : nullptr, data, chain);
    }

    // Runs the tokens of one parser's expression.
    class Runner : public CKrExecutionContext
    {
    public:
        explicit Runner(CKrCommandParser* parser) : m_parser(parser) {}
        CKrExpressionParser* GetExpressionParser() override { return m_parser; }
        int GetKind() const override { return 0; }
        void SetKind(int) override {}
        OdResBufPtr Execute() override
        {
            OdResBufPtr result = OdResBuf::newRb(kRtNone);
            for (;;) {
                CKrCommandExpression next;
                GetNextExpression(next);
                if (next.IsEmpty())
                    return result;
                result = next.GetBuffer();
            }
        }
        void GetNextExpression(CKrCommandExpression& out) override
        {
            out.ClearBuffer();
            while (out.IsEmpty()) {
                const OdResBufPtr token = m_parser->GetToken();
                if (!token)
                    return;
                CKrExpressionParser* previous = CKrExpressionParser::GetStaticExpressionParser();
                CKrExpressionParser::SetStaticExpressionParser(m_parser);
                OdResBufPtr processed;
                try {
                    processed = m_parser->ProcessToken(token);
                } catch (...) {
                    CKrExpressionParser::SetStaticExpressionParser(previous);
                    throw;
                }
                CKrExpressionParser::SetStaticExpressionParser(previous);
                out.SetBuffer(processed);
            }
        }

    private:
        CKrCommandParser* m_parser;
    };

    // A new drawing of kind 0 as the program's document object.
    CKrDocumentImpl* newDocument(const CKrString& templatePath = CKrString())
    {
        return static_cast<CKrDocumentImpl*>(manager->NewDocument(templatePath));
    }
    static CKrDatabase* drawing(CKrDocument* document) { return CKrDatabase::cast(document->GetDatabase().get()); }
    // A new drawing of the host services written as DXF to the path.
    QString writeDrawing(const QString& path)
    {
        OdDbDatabasePtr made = host->createDatabase();
        made->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032);
        return path;
    }
    // A file of those bytes.
    static QString writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    OdStaticRxObject<OdRxSystemServices> kitServices;
    const bool ownKit = !odIsInitialized();
    const bool ownClasses = odrxFindClass(OdString("CKrDatabaseImpl")) == nullptr;
    OdRxClass::Constructor previousConstructor = OdDbDatabase::desc()->constructor();
    CKrSystemServices* previousServices = GetKrSystemServices();
    OdSmartPtr<CKrHostAppServicesImpl> host;
    OdSmartPtr<CKrEditor> editor;
    OdEditorPtr previousEditor;
    std::unique_ptr<CKrDocumentManagerImpl> manager;
    CKrMainFrame* frame = nullptr;
    CKrUI* ui = nullptr;
    CKrProfileManager* profiles = nullptr;

    std::vector<Post> posts;
    // Posts answered with an error without running them.
    int failPosts = 0;
    QStringList output;
    QList<unsigned> alertFlags;
    QList<int> alertAnswers;
    QStringList messages;
    QStringList echo;
    QStringList alerts;
    QStringList alertTitles;
};
