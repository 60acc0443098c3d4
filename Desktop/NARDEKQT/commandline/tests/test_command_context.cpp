/*
 * Exercises the command context's token stack, the two LISP flags of a document and the asterisks
 * around a notice. Tokens are pushed as typed, with their quotes and underscores, and the context
 * derives the running command names from them, with an active add-in engine renaming them on the
 * way. The LISP helper reaches its flags through the document's command context, so CtxDocument
 * carries a real one. The test commands and the engine are registered globally and are taken out
 * again within the case.
 */
#include "KrARXEngine.h"
#include "KrCommandContextImpl.h"
#include "KrDocumentStub.h"
#include "KrLispHelperUtilsImpl.h"
#include "KrServices.h"
#include "KrUtils.h"
#include <doctest/doctest.h>

namespace {
// A command of its own group, named as given.
class CtxCommand : public OdEdCommand
{
public:
    explicit CtxCommand(const char* name) : m_name(name) {}
    const OdString groupName() const override { return OdString("KR_TEST_CONTEXT"); }
    const OdString globalName() const override { return m_name; }
    void execute(OdEdCommandContext*) override {}

private:
    OdString m_name;
};

// Registers the test commands for the scope.
struct CtxCommands
{
    CtxCommands()
    {
        // The underscore of "_CTXLINE" belongs to the registered name itself, so a token needs a
        // second one in front of it.
        for (const char* name : {"_CTXLINE", "CTXZOOM"})
            odedRegCmds()->addCommand(OdRxObjectImpl<CtxCommand>::createObject(name).get());
    }
    ~CtxCommands() { odedRegCmds()->removeGroup(OdString("KR_TEST_CONTEXT")); }
};

// A document whose command context is a real one.
class CtxDocument : public CKrDocumentStub
{
public:
    CKrCommandContext* GetCommandContext() const override { return &context; }
    // Mutable because the const getter hands out a pointer through which the context is changed.
    mutable OdStaticRxObject<CKrCommandContextImpl> context{this};
};

class CtxEngine : public CKrARXEngine
{
public:
    bool IsActive() const override { return active; }
    // The added prefix begins with an underscore, so the result shows whether the underscore is
    // stripped before or after the renaming.
    void TranslateCommandName(QString& name) const override { name = QStringLiteral("_ADDIN") + name; }
    bool active = false;
};
} // namespace

TEST_CASE("an empty token stack answers nothing and a single token never counts as transparent")
{
    OdStaticRxObject<CKrCommandContextImpl> context(nullptr);
    CHECK(context.IsEmpty());
    CHECK(context.GetCommandName().isEmpty());
    CHECK(context.GetTopToken() == nullptr);
    CHECK(context.GetTokenAt(0) == nullptr);
    CHECK(context.GetCommandNames().isEmpty());
    // Popping an empty stack is allowed and leaves the count at 0.
    context.PopToken();
    CHECK(context.GetTokenCount() == 0);

    context.PushToken(CKrCommandToken(CKrString("'CTXZOOM")));
    CHECK_FALSE(context.IsTransparentCommandActive());
    // The second token has no quote and still counts as transparent, because it runs on top of
    // another command; the quoted one alone did not.
    context.PushToken(CKrCommandToken(CKrString("CTXZOOM")));
    CHECK(context.IsTransparentCommandActive());
    // Index 0 is the bottom of the stack. With two tokens, 1 is the top and 2 is out of range,
    // which gives null.
    CHECK(context.GetTokenAt(1) == context.GetTopToken());
    CHECK(context.GetTokenAt(2) == nullptr);
}

TEST_CASE("the running command names: one underscore off, a quote before each transparent one")
{
    CtxCommands commands;
    OdStaticRxObject<CKrCommandContextImpl> context(nullptr);
    // "__" names the untranslated "_CTXLINE".
    context.PushToken(CKrCommandToken(CKrString("__CTXLINE")));
    context.PushToken(CKrCommandToken(CKrString("'CTXZOOM")));
    // A quoted LISP expression adds its quote only.
    context.PushToken(CKrCommandToken(CKrString("'(princ)")));
    // "__CTXLINE" loses both underscores, one as the typed mark and one from the name. The quotes
    // stand before CTXZOOM and for the expression, whose text is left out.
    CHECK(QString(context.GetCommandNames()) == QStringLiteral("CTXLINE'CTXZOOM'"));
    CHECK(QString(context.GetCommandName()) == QStringLiteral("(princ)"));

    // An active add-in engine may rename first; the underscore goes after.
    CtxEngine engine;
    SetKrARXEngine(&engine);
    CHECK(QString(context.GetCommandNames()) == QStringLiteral("CTXLINE'CTXZOOM'"));
    engine.active = true;
    // "_CTXLINE" becomes "_ADDIN_CTXLINE" and loses its first underscore only; "CTXZOOM" becomes
    // "_ADDINCTXZOOM" and then "ADDINCTXZOOM".
    CHECK(QString(context.GetCommandNames()) == QStringLiteral("ADDIN_CTXLINE'ADDINCTXZOOM'"));
    // The engine is a local object, so the global pointer is cleared before it goes.
    SetKrARXEngine(nullptr);
}

TEST_CASE("the LISP helper reads and sets a document's two LISP flags")
{
    CKrLispHelperUtilsImpl helper;
    CHECK(GetKrLispHelperUtils() == &helper);
    CtxDocument document;
    CKrDocumentStub bare; // without a command context
    CHECK_FALSE(helper.IsLISPActive(nullptr));
    CHECK_FALSE(helper.IsLISPActive(&bare));
    // Without a command context there is nowhere to keep a flag: the setters do nothing and the
    // getter answers false.
    helper.SetLISPActive(&bare, true);
    helper.SetSecondLISPFlag(&bare, true);
    CHECK_FALSE(helper.GetSecondLISPFlag(&bare));

    // While a LISP token runs, setting true leaves the flag alone; false clears it.
    document.context.PushToken(CKrCommandToken(CKrString("(setq a 1)")));
    CHECK(helper.IsLISPActive(&document));
    helper.SetLISPActive(&document, true);
    document.context.PopToken();
    // With the token gone only the flag could answer true, so this shows that the call above
    // stored nothing.
    CHECK_FALSE(helper.IsLISPActive(&document));

    // This time the flag is set before the token is pushed, so a false after the pop proves that
    // it was cleared meanwhile.
    helper.SetLISPActive(&document, true);
    document.context.PushToken(CKrCommandToken(CKrString("(setq a 1)")));
    helper.SetLISPActive(&document, false);
    document.context.PopToken();
    CHECK_FALSE(helper.IsLISPActive(&document));

    helper.SetSecondLISPFlag(&document, true);
    CHECK(helper.GetSecondLISPFlag(&document));
    CHECK(document.context.GetSecondLISPFlag());
}

TEST_CASE("a command-line notice is set off by asterisks, on its own line when asked")
{
    CHECK(QString(CKrUtils::quoteString(CKrString("Cancel"), true)) == QStringLiteral("*Cancel*\n"));
    CHECK(QString(CKrUtils::quoteString(CKrString("Error"), false)) == QStringLiteral("*Error*"));
}
