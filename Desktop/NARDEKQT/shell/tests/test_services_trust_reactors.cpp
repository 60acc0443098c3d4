/*
 * Checks how the services tie their security object and two reactors to the editor and the
 * process. The security object is there as soon as the services are made, while the reactors sit
 * on the editor only between start and stop. Attach events travel from the editor through its
 * reactor to the file search, and add-ins are judged by the host variables. The global security
 * pointer stays with the services that registered first, so a case that changes it must put it
 * back.
 */
#include "KrCommandContextImpl.h"
#include "KrDatabaseImpl.h"
#include "KrDocumentManagerImpl.h"
#include "KrHostAppServicesImpl.h"
#include "KrSecurityImpl.h"
#include "KrSecurityTestScope.h"
#include "KrServices.h"
#include "KrServicesTestKit.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

TEST_CASE("the services hold the security and the reactors, added and removed with the kit" * kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    CKrSystemServicesImpl& services = run.services();
    REQUIRE(services.GetSecurity());
    CHECK(GetKrSecurity() == services.GetSecurity());

    run.start();
    // Holds the editor beyond the stop, so that it can still be asked for its reactors after the
    // services have let go of it.
    OdSmartPtr<OdRxEventImpl> programEditor(odedEditor());
    REQUIRE(programEditor);
    CHECK(programEditor->hasReactor(services.GetEditorReactor()));
    CHECK(programEditor->hasReactor(services.GetGripUpdateReactor()));

    // The file search follows the editor reactor's attach target.
    CKrDatabaseImplPtr target = CKrDatabaseImpl::createObject();
    odedEditor()->fire_beginAttach(target.get(), OdString("x.dwg"), nullptr);
    CHECK(services.GetFindFileAttachTarget() == target.get());
    odedEditor()->fire_endAttach(target.get());
    CHECK(services.GetFindFileAttachTarget() == nullptr);

    // Add-ins pass the trusted-folder check; the kit's host variables decide.
    QTemporaryDir dir;
    const QString module = dir.filePath(QStringLiteral("addin.so"));
    QFile(module).open(QIODevice::WriteOnly);
    CKrHostAppServices* host = services.GetHostAppServices();
    REQUIRE(host);
    // The security settings change only on an explicit request, here in a
    // private machine-wide store.
    const CKrSecurityTestScope security;
    // With SECURELOAD at 2 the add-in is refused until its folder is listed in TRUSTEDPATHS.
    host->setSECURELOAD(2);
    CHECK_FALSE(services.GetApplications().CanLoad(CKrString(module)));
    host->setTRUSTEDPATHS(OdString(dir.path()));
    CHECK(services.GetApplications().CanLoad(CKrString(module)));
    // The folder is taken off the list first, so that the next success comes from SECURELOAD 0
    // alone.
    host->setTRUSTEDPATHS(OdString());
    host->setSECURELOAD(0);
    CHECK(services.GetApplications().CanLoad(CKrString(module)));

    run.stop();
    CHECK_FALSE(programEditor->hasReactor(services.GetEditorReactor()));
    CHECK_FALSE(programEditor->hasReactor(services.GetGripUpdateReactor()));
    // After the stop there may be another editor or none. If there is one, it must not carry the
    // reactors either.
    if (OdSmartPtr<OdRxEventImpl> kitEditor = OdSmartPtr<OdRxEventImpl>(odedEditor())) {
        CHECK_FALSE(kitEditor->hasReactor(services.GetEditorReactor()));
        CHECK_FALSE(kitEditor->hasReactor(services.GetGripUpdateReactor()));
    }
}

TEST_CASE("only the first services made register the security, and without one nothing loads")
{
    ServicesTestAppHolder first;
    CKrSecurity* registered = GetKrSecurity();
    {
        ServicesTestAppHolder second;
        CHECK(GetKrSecurity() == registered);
        CHECK(registered != second.services().GetSecurity());
    }
    // The end of the second services must not clear a registration that they never owned.
    CHECK(GetKrSecurity() == registered);
    SetKrSecurity(nullptr);
    CHECK_FALSE(first.services().GetApplications().CanLoad(CKrString(QCoreApplication::applicationFilePath())));
    // Put back while the first services still exist, so that they end with the registration they
    // made.
    SetKrSecurity(registered);
}

namespace {
class TrustNamedCommand : public OdEdCommand
{
public:
    explicit TrustNamedCommand(const char* name) : m_name(name) {}
    const OdString groupName() const override { return OdString("TRUST_TEST"); }
    const OdString globalName() const override { return m_name; }
    void execute(OdEdCommandContext*) override {}

private:
    OdString m_name;
};
} // namespace

TEST_CASE("a command started in a document is recorded in its drawing under the typed variable name" * kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    run.start();
    CKrDatabaseImplPtr database = CKrDatabaseImpl::createObject();
    auto document = std::make_unique<CKrDocumentImpl>();
    document->SetDatabase(database);
    CKrCommandContext* context = document->GetCommandContext();
    REQUIRE(context);
    // The token is what a user may type, with prefixes and a closing blank; "'_.OSMODE " must be
    // recorded as plain "OSMODE".
    context->PushToken(CKrCommandToken(CKrString("'_.OSMODE ")));
    // Lives on the stack, so it must outlast the executeCommand() call that uses its address.
    OdStaticRxObject<TrustNamedCommand> command("OSMODE");
    // The command stack tells the editor's reactors with the document's context.
    odedRegCmds()->executeCommand(&command, context);
    context->PopToken();
    CHECK(QString(database->GetCommandName()) == QStringLiteral("OSMODE"));
}
