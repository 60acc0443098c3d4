/*
 * Turns the argument list behind a DOCINIT expression into one call of NewDocument or
 * OpenDocument. The request code is read first and decides which further arguments are taken and
 * in what order, so whoever posts the command must keep to exactly that order. The arguments come
 * token by token from the shared expression parser. A failure leaves Run as an exception, and
 * execute passes it on after clearing the rest of this document's expression. The functions at the
 * end keep the command in the command stack, with a registration count behind one mutex.
 */
#include "KrDocInitCommand.h"
#include "KrCommandToken.h"
#include "KrDocumentManager.h"
#include "KrExpressionParser.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <QCoreApplication>
#include <mutex>

const char* const kKrDocInitGroup = "KRDOCUMENTS";

namespace {
// The arguments that follow the command in its expression.
class DocInitArguments
{
public:
    explicit DocInitArguments(CKrExpressionParser* parser) : m_parser(parser) {}
    // Takes no token, so an optional argument can be tested for before Int or Text would throw
    // over its absence. No parser counts as the end.
    bool AtEnd() const
    {
        return !m_parser || !m_parser->GetExpression() || m_parser->GetExpression()->IsEmpty();
    }
    // A text passes as a number when the whole of it converts: "41" gives 41, "41a" throws. Wider
    // integers are narrowed to 32 bits.
    OdInt32 Int()
    {
        const OdResBufPtr value = Next();
        switch (value->restype()) {
        case kRtShort:
        case kRtLong:
        case kRtInt64:
            return OdInt32(value->getInt64());
        case kRtString: {
            bool ok = false;
            const int number = QString(value->getString()).toInt(&ok);
            if (ok)
                return number;
            break;
        }
        default:
            break;
        }
        throw OdError(eInvalidInput, OdString("DOCINIT: a number was expected"));
    }
    OdString Text()
    {
        const OdResBufPtr value = Next();
        if (value->restype() != kRtString)
            throw OdError(eInvalidInput, OdString("DOCINIT: a text was expected"));
        return value->getString();
    }

private:
    // Each call uses up a token, so the order of the calls is the order of the arguments. It
    // throws rather than answer null, which lets Int and Text use the value unchecked.
    OdResBufPtr Next()
    {
        OdResBufPtr value = m_parser ? m_parser->GetToken() : OdResBufPtr();
        if (!value)
            throw OdError(eInvalidInput, OdString("DOCINIT: an argument is missing"));
        return value;
    }
    CKrExpressionParser* m_parser;
};

QString docInitTr(const char* text)
{
    return QCoreApplication::translate("CKrDocumentManagerImpl", text);
}

// An error of a load that the reader left to its caller: the user hears
// of it here.
void tellLoadError(const OdError& error, const QString& path)
{
    // Without services the alert is skipped; the caller still rethrows the error.
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    const QString text = error.code() == eFileNotFound
                             ? QCoreApplication::translate("CKrStartupSwitches", "Cannot find drawing %1.").arg(path)
                             : docInitTr("Cannot open drawing %1.").arg(path) + QLatin1Char('\n') + QString(error.description());
    services->ShowAlert(CKrString(text), CKrString(docInitTr("Error")), 0x10);
}

class CKrDocInitCommand : public OdEdCommand
{
public:
    const OdString groupName() const override { return OdString(kKrDocInitGroup); }
    const OdString globalName() const override { return OdString("DOCINIT"); }
    // Without its caller's arguments the command cannot run: an empty entry
    // never repeats it.
    // Once the drawing is in, the document's start-up applications load.
    OdInt32 flags() const override { return OdInt32(OdUInt32(kKrCommandNoRepeat) | kKrCommandLoadsStartupApplications); }

    void execute(OdEdCommandContext* ctx) override
    {
        try {
            Run(ctx);
        } catch (...) {
            // What is left of the arguments (a password among them) is
            // never taken as further commands.
            auto* context = dynamic_cast<CKrCommandContext*>(ctx);
            CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
            // The parser is shared, so its expression is cleared only while it serves this
            // command's document; input pending for another document stays.
            if (context && parser && parser->GetDocument() == context->GetDocument() && parser->GetExpression())
                parser->GetExpression()->ClearBuffer();
            throw;
        }
    }

private:
    void Run(OdEdCommandContext* ctx)
    {
        auto* context = dynamic_cast<CKrCommandContext*>(ctx);
        CKrDocument* document = context ? context->GetDocument() : nullptr;
        CKrSystemServices* services = GetKrSystemServices();
        if (!document || !services)
            throw OdError(eNullPtr, OdString("DOCINIT runs in a document"));
        CKrExpressionParser* parser = CKrExpressionParser::GetStaticExpressionParser();
        // Tokens of another document are not this command's arguments: the parser then counts as
        // none, and the first Int below throws.
        if (parser && parser->GetDocument() != document)
            parser = nullptr;
        DocInitArguments args(parser);
        CKrDocumentManager& documents = services->GetDocumentManager();
        const OdInt32 code = args.Int();
        CKrDocument* result = nullptr;
        if (code == 42) {
            // Values that are not used are still read: each must be there, and one left behind
            // would shift the arguments after it or stay in the expression.
            args.Int(); // the active document's number
            args.Int();
            args.Int();
            const OdInt32 kind = args.Int();
            const OdString extra = args.Text();
            const OdString name = args.Text();
            const OdString templatePath = args.Text();
            args.Int();
            CKrNewDocumentRequest request;
            request.kind = 44;
            // Only the lowest bit of the kind counts: 1 gives 1, 0 gives 0.
            request.unitsFlag = kind & 1;
            request.document = document;
            result = documents.NewDocument(CKrString(templatePath), request, extra, CKrString(name));
        } else if (code == 38 || code == 39 || code == 40) {
            args.Int();
            args.Int();
            CKrNewDocumentRequest request;
            request.kind = 44;
            request.document = document;
            result = documents.NewDocument(CKrString(), request, OdString(), CKrString());
        } else if (code == 41) {
            args.Int();
            CKrOpenDocumentRequest request;
            request.flags = CKrOpenDocumentRequest::kOpenDocEnd;
            request.document = document;
            // Every argument gets a statement of its own, because reading has a side effect:
            // moving one of these lines would hand its token to another field.
            request.openMode = args.Int();
            const OdInt32 codePage = args.Int();
            request.openFlags = args.Int();
            const OdString password = args.Text();
            args.Text();
            const OdString path = args.Text();
            request.cloudStorage = args.Int() != 0;
            // A negative code page, such as -1, is passed on as null. The pointer is to a local
            // and holds only within this branch.
            const OdCodePageId page = OdCodePageId(codePage);
            result = Open(documents, path, codePage >= 0 ? &page : nullptr, request, password);
        } else if ((code >= 32 && code <= 37) || code == 45) {
            args.Int();
            CKrOpenDocumentRequest request;
            request.flags = CKrOpenDocumentRequest::kOpenDocEnd;
            request.document = document;
            request.openMode = args.Int();
            // Code 34 has bit 2 set and opens read-only; 36, 37 and 45 have bit 4 set and recover;
            // 32 and 33 have neither. Codes 38 and 39, which have both, were taken by an earlier
            // branch.
            request.openFlags = ((code & 4) ? CKrOpenDocumentRequest::kRecover : 0) |
                                ((code & 2) ? CKrOpenDocumentRequest::kReadOnly : 0);
            // Without a path this build has no file dialog to ask for one.
            if (args.AtEnd())
                throw OdError(eNoFileName, OdString("DOCINIT: no drawing to open"));
            const OdString path = args.Text();
            result = Open(documents, path, nullptr, request, OdString());
        } else {
            throw OdError(eInvalidInput, OdString("DOCINIT: unknown request %1").arg(code));
        }
        // A call back that answers null without throwing must not end as a success either.
        if (!result)
            throw OdError(eNullPtr, OdString("DOCINIT: the document has no drawing"));
    }

    // Both open requests pass through here, so an OdError of the load is shown before it goes on
    // to end the command. Other exceptions pass without an alert.
    static CKrDocument* Open(CKrDocumentManager& documents, const OdString& path, const OdCodePageId* codePage,
                             const CKrOpenDocumentRequest& request, const OdString& password)
    {
        try {
            return documents.OpenDocument(CKrString(path), codePage, request, password);
        } catch (const OdError& error) {
            tellLoadError(error, path);
            throw;
        }
    }
};

std::mutex g_docInitMutex;
OdEdCommandPtr g_docInitCommand;
// Counts registrations, not commands, and changes only under g_docInitMutex.
int g_docInitRegistrations = 0;

// The caller must hold g_docInitMutex; locking it here again would deadlock, as it is not
// recursive.
void ensureDocInitCommand()
{
    OdEdCommandStackPtr stack = odedRegCmds();
    if (!stack)
        return;
    // The stack of a kit started again knows nothing of an earlier one.
    if (stack->lookupCmd(OdString("DOCINIT"), OdEdCommandStack::kGlobalNames, OdString(kKrDocInitGroup)))
        return;
    g_docInitCommand = OdRxObjectImpl<CKrDocInitCommand>::createObject();
    stack->addCommand(g_docInitCommand.get());
}
} // namespace

void KrRegisterDocInitCommand()
{
    std::lock_guard<std::mutex> lock(g_docInitMutex);
    // Counted even while there is no command stack; a later KrEnsureDocInitCommand can then add
    // the command without changing the count.
    ++g_docInitRegistrations;
    ensureDocInitCommand();
}

void KrEnsureDocInitCommand()
{
    std::lock_guard<std::mutex> lock(g_docInitMutex);
    ensureDocInitCommand();
}

void KrUnregisterDocInitCommand()
{
    std::lock_guard<std::mutex> lock(g_docInitMutex);
    // With two registrations the first call goes from 2 to 1 and returns, the second from 1 to 0
    // and removes the command. At 0 nothing is subtracted, but a command that only
    // KrEnsureDocInitCommand added is still removed.
    if (g_docInitRegistrations > 0 && --g_docInitRegistrations > 0)
        return; // still registered by another part
    if (OdEdCommandStackPtr stack = odedRegCmds())
        stack->removeCmd(OdString(kKrDocInitGroup), OdString("DOCINIT"));
    g_docInitCommand.release();
}
