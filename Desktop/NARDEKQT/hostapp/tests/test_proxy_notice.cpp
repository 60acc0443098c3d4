/*
 * Tests when the proxy notice comes up and how the answer to it changes PROXYSHOW. ProxyFixture
 * creates the notice and puts a function in place of its dialog, which records the preselected
 * value and replies from answer and choice, so no window opens. The cases then call the notice's
 * document events by hand. Order matters: activation shows the notice only for a document
 * announced by DocumentCreated before, while DatabaseAttached can show it without that.
 */
#include "KrHostTestSupport.h"
#include "KrProxyNotice.h"
#include "OdDbDrawables.h"
#include "OdDbProxy.h"
#include "OdDbSymbolTables.h"
#include <QDir>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
struct ProxyFixture
{
    // Declared first, so it is constructed before the members below and destroyed after them.
    KrHostTest::Fixture base;
    QTemporaryDir dir;
    OdDbHostAppServices2Ptr kitHost = OdRxObjectImpl<OdDbHostAppServices2>::createObject();
    KrHostTest::DocumentManager manager;
    CKrProxyNotice::DialogRunner previous;
    QList<int> shownWith; // PROXYSHOW preselected, per dialog shown
    // What the dialog returns: 1 accepts, 0 cancels.
    int answer = 1;
    // The PROXYSHOW value chosen in the dialog; -1 means that none was chosen.
    int choice = 2;

    ProxyFixture()
    {
        CKrProxyNotice::Create(manager);
        // The function captures this fixture, so it must not stay installed once the fixture is
        // gone; the runner it replaces is kept for the destructor.
        previous = CKrProxyNotice::SetDialogRunner([this](CKrDocument*, int proxyShow, int& chosen) {
            shownWith << proxyShow;
            chosen = choice;
            return answer;
        });
    }
    ~ProxyFixture()
    {
        CKrProxyNotice::SetDialogRunner(previous);
        CKrProxyNotice::Destroy();
    }
    CKrProxyNotice& notice() { return *CKrProxyNotice::Get(); }

    // A document whose drawing has a proxy entity in a block definition
    // (or, without `proxy`, an ordinary entity there).
    std::shared_ptr<KrHostTest::Document> document(bool proxy)
    {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("proxy.dxf"));
        kitHost->createDatabase(true)->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_CURRENT);
        OdDbDatabasePtr db = kitHost->readFile(OdString(file));
        // Each call uses the same file name, so the file is removed before another call writes it
        // again.
        QFile::remove(file);
        OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::createObject(nullptr, OdString("PART"));
        OdDbObjectPtr table = db->getBlockTableId().openObject(OdDb::kForWrite);
        const OdDbObjectId blockId = OdDbSymbolTable::cast(table.get())->add(block.get());
        // Releasing both pointers closes the new block and its table, so that the block can be
        // opened for writing through its id below.
        block.release();
        table.release();
        OdDbObjectPtr opened = blockId.openObject(OdDb::kForWrite);
        OdDbEntityPtr entity = proxy ? OdDbEntityPtr(OdRxObjectImpl<OdDbProxyEntity>::createObject())
                                     : OdDbEntityPtr(OdRxObjectImpl<OdDbUnknownEntity>::createObject());
        OdDbBlockTableRecord::cast(opened.get())->appendEntity(entity.get());
        auto doc = std::make_shared<KrHostTest::Document>();
        doc->database = db;
        return doc;
    }
};
} // namespace

TEST_CASE("the proxy notice: when it is due, and what the user's choice does" * kKrRunnerOnly)
{
    // doctest runs the case from the top for each SUBCASE, so each one gets a fresh fixture and an
    // empty shownWith.
    ProxyFixture f;
    SUBCASE("a new drawing with a proxy in a block definition, activated: shown; the bounding box sets 2")
    {
        f.base.host->setPROXYSHOW(OdDb::ProxyImage(1));
        const auto doc = f.document(true);
        f.notice().DocumentCreated(doc.get());
        f.notice().DocumentActivated(doc.get());
        // One dialog only, with the value from before the choice preselected.
        CHECK(f.shownWith == QList<int>{1});
        CHECK(f.base.host->getPROXYSHOW() == 2);
    }
    SUBCASE("switching back to an open drawing shows nothing; a database attached to the active one does")
    {
        const auto doc = f.document(true);
        // DocumentCreated was not called for this document, so its activation counts as a switch
        // back to it.
        f.notice().DocumentActivated(doc.get());
        CHECK(f.shownWith.isEmpty());
        f.notice().DatabaseAttached(doc.get());
        CHECK(f.shownWith.size() == 1);
    }
    SUBCASE("cancelled or no choice: PROXYSHOW stays")
    {
        f.base.host->setPROXYSHOW(OdDb::ProxyImage(0));
        const auto doc = f.document(true);
        // choice is still 2 here, so this also shows that a cancelled dialog's choice is ignored.
        f.answer = 0;
        f.notice().DocumentCreated(doc.get());
        f.notice().DocumentActivated(doc.get());
        f.answer = 1;
        f.choice = -1;
        f.notice().DatabaseAttached(doc.get());
        // Both dialogs were shown, so PROXYSHOW stayed at 0 because of the answers and not because
        // nothing ran.
        CHECK(f.shownWith.size() == 2);
        CHECK(f.base.host->getPROXYSHOW() == 0);
    }
    SUBCASE("no proxy entity, or PROXYNOTICE off: nothing shown")
    {
        const auto plain = f.document(false);
        f.notice().DocumentCreated(plain.get());
        f.notice().DocumentActivated(plain.get());
        CHECK(f.shownWith.isEmpty());

        f.base.host->setPROXYNOTICE(false);
        const auto withProxy = f.document(true);
        f.notice().DocumentCreated(withProxy.get());
        f.notice().DocumentActivated(withProxy.get());
        f.notice().DatabaseAttached(withProxy.get());
        CHECK(f.shownWith.isEmpty());
    }
    SUBCASE("a document that goes away leaves nothing behind")
    {
        auto doc = f.document(true);
        f.notice().DocumentCreated(doc.get());
        // This must drop what DocumentCreated noted. The object itself is still alive through doc,
        // so the activation after it has a valid pointer.
        f.notice().DocumentToBeDestroyed(doc.get());
        f.notice().DocumentActivated(doc.get());
        CHECK(f.shownWith.isEmpty());
    }
}

TEST_CASE("proxy entities are found in every block, proxy objects do not count" * kKrRunnerOnly)
{
    ProxyFixture f;
    // The temporary document lives until the call has returned, which keeps its raw database
    // pointer valid.
    CHECK(CKrProxyNotice::HasProxyEntities(f.document(true)->database.get()));
    CHECK_FALSE(CKrProxyNotice::HasProxyEntities(f.document(false)->database.get()));
    CHECK_FALSE(CKrProxyNotice::HasProxyEntities(nullptr));
}
