// The local usage-data service: recorders are started once and report when
// asked, events stay on this machine, a file that cannot be written is
// reported while the events are still kept.
#include "KrCIP.h"
#include <QDir>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
class CountingRecorder : public CKrCIPRecorder
{
public:
    explicit CountingRecorder(CKrCIPLocalService& service) : m_service(service) {}
    void Start() override { ++starts; }
    void Report() override
    {
        ++reports;
        if (CKrCIPEventSink* sink = m_service.GetEventSink())
            sink->SendEvent(CKrString("Drawings"), {{CKrString("Documents"), CKrString("2")},
                                                    {CKrString("Large_Coordinates"), CKrString("No")}});
        // Leaving while reporting does not disturb the others.
        m_service.UnregisterRecorder(this);
    }
    int starts = 0;
    int reports = 0;

private:
    CKrCIPLocalService& m_service;
};
} // namespace

TEST_CASE("the local usage-data service starts recorders once, collects, and keeps the events")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrCIPLocalService service(dir.filePath(QStringLiteral("missing/usage.jsonl")));
    CHECK(GetKrCIP() == nullptr);
    CountingRecorder first(service), second(service);
    service.RegisterRecorder(&first);
    service.RegisterRecorder(&first);
    service.RegisterRecorder(&second);
    service.RegisterRecorder(nullptr);
    CHECK(first.starts == 1);
    CHECK(second.starts == 1);

    service.SetCollecting(false);
    CHECK(service.GetEventSink() == nullptr);
    service.SetCollecting(true);
    service.Collect();
    CHECK(first.reports == 1);
    CHECK(second.reports == 1);
    CHECK_FALSE(service.IsRegistered(&first));
    CHECK_FALSE(service.IsRegistered(&second));
    REQUIRE(service.Events().size() == 2);
    CHECK(service.Events()[0].name == QLatin1String("Drawings"));
    CHECK(service.Events()[0].pairs.size() == 2);
    CHECK(service.Events()[0].count == 0);
    // The file's folder does not exist: reported, nothing made elsewhere.
    CHECK_FALSE(service.FileOk());
    CHECK_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
    service.Collect();
    CHECK(first.reports == 1);
}
