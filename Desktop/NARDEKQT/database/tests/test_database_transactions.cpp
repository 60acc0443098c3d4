// Transactions of the program database: on the GUI thread for a document's
// drawing, on the calling thread otherwise, and what an abort takes back.
#include "KrTestSupport.h"
#include "KrThreadUtils.h"
#include "KrUndoReplaySupport.h"
#include "OdDbDrawables.h"
#include "OdTestUndoMemory.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QThread>
#include <atomic>
#include <doctest/doctest.h>
#include <mutex>
#include <thread>

namespace {
// Keeps undo records in memory and notes whether each came on the GUI
// thread: the kit hands a transaction's records over on the thread that
// starts, ends or aborts it.
struct ThreadNotingController : OdTestUndoMemory
{
    std::mutex mutex;
    QList<bool> onGuiThread;

    void PushRecord(OdStreamBuf* source, OdUInt32 size, OdUInt32 tag) override
    {
        OdTestUndoMemory::PushRecord(source, size, tag);
        std::lock_guard<std::mutex> lock(mutex);
        onGuiThread << KrThreadUtils::IsMainThread();
    }
    QList<bool> threads()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return onGuiThread;
    }
};

void setUsers1(OdDbDatabase* db, const char* text)
{
    db->setHeaderVar(OdString("USERS1"), OdResBuf::newRb(kRtString, text).get());
}

// Runs work on a worker thread; the GUI thread processes its events only
// when asked to, else it just waits (up to ten seconds) for the worker.
bool runTransactionWorker(const std::function<void()>& work, bool serveGuiThread)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000) {
        if (serveGuiThread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        else
            QThread::msleep(5);
    }
    const bool finished = done;
    // A worker stuck waiting for the GUI thread is let go before it is joined.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    return finished;
}
} // namespace

TEST_CASE("a document's drawing runs its transactions on the GUI thread, any other drawing on the calling thread"
          * kKrRunnerOnly)
{
    REQUIRE(QCoreApplication::instance());
    KrUndoReplay::Services services;
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    auto controller = OdRxObjectImpl<ThreadNotingController>::createObject();
    db->setUndoController(controller.get());

    SUBCASE("with a document: on the GUI thread, done when the call returns")
    {
        services.documents.document->database = db;
        int openAfterStart = -1, openAfterEnd = -1, openAfterAbort = -1;
        REQUIRE(runTransactionWorker(
            [&] {
                setUsers1(db.get(), "before"); // a record still open when the transaction starts
                db->startTransaction();
                openAfterStart = db->numActiveTransactions();
                setUsers1(db.get(), "kept");
                db->endTransaction();
                openAfterEnd = db->numActiveTransactions();
                db->startTransaction();
                setUsers1(db.get(), "aborted");
                db->abortTransaction();
                openAfterAbort = db->numActiveTransactions();
            },
            true));
        CHECK(openAfterStart == 1);
        CHECK(openAfterEnd == 0);
        CHECK(openAfterAbort == 0);
        CHECK(db->headerVar(OdString("USERS1"))->getString() == "kept");
        // Every record reached the controller in a transaction operation,
        // each of which ran on the GUI thread.
        REQUIRE_FALSE(controller->threads().isEmpty());
        CHECK_FALSE(controller->threads().contains(false));
        services.documents.document->database = OdDbDatabasePtr();
    }
    SUBCASE("without a document: at once on the calling thread, the GUI thread not serving")
    {
        int openAfterStart = -1;
        CHECK(runTransactionWorker(
            [&] {
                setUsers1(db.get(), "before");
                db->startTransaction();
                openAfterStart = db->numActiveTransactions();
                setUsers1(db.get(), "aborted");
                db->abortTransaction();
            },
            false));
        CHECK(openAfterStart == 1);
        CHECK(db->headerVar(OdString("USERS1"))->getString() == "before");
        REQUIRE_FALSE(controller->threads().isEmpty());
        CHECK_FALSE(controller->threads().contains(true));
    }
}

TEST_CASE("an abort takes back objects and drawing variables; the running command keeps its name")
{
    KrUndoReplay::Services services;
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    services.documents.document->database = db; // a document on this, the GUI, thread: runs at once
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::createObject(db.get(), OdDbBlockTableRecord::modelSpaceName());
    OdSmartPtr<OdDbSplineImpl> spline = OdDbSplineImpl::createByControlPoints({OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)});
    model->appendEntity(spline.get());
    const double hpspace = db->getHPSPACE();
    db->SetCommandName(OdString("HATCH"));

    db->startTransaction();
    spline->setCvFrame(true);
    REQUIRE(db->setHPSPACE(hpspace + 2.0));
    const OdDbObjectId added = model->appendEntity(OdRxObjectImpl<OdDbCircle>::createObject().get());
    db->abortTransaction();

    CHECK_FALSE(spline->cvFrame());
    CHECK(db->getHPSPACE() == hpspace);
    CHECK(added.isErased());
    CHECK(db->GetCommandName() == "HATCH");
    CHECK(db->numActiveTransactions() == 0);
    CHECK_THROWS_AS(db->abortTransaction(), OdError);
    services.documents.document->database = OdDbDatabasePtr();
}
