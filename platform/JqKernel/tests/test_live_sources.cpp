// Sources that the information variables read from outside: the machine's
// settings store, kept while its files stay as they are, and the memory the
// process has in use, read afresh at every call.
#include "KrMachineSettings.h"
#include "KrResources.h"
#include "KrVariableSources.h"
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <doctest/doctest.h>
#include <unistd.h>
#include <vector>

namespace {
// The machine's store in a folder of the case's own.
struct MachineStore
{
    QTemporaryDir dir;
    QString file;
    MachineStore()
    {
        const CKrResources& r = KrResourcesOrDefault();
        file = dir.path() + QLatin1Char('/') + r.appManufacturer() + QLatin1Char('/') + r.appProgramNamePretty() +
               QStringLiteral(".conf");
        KrMachineSettings::SetFolderForTests(dir.path());
    }
    ~MachineStore() { KrMachineSettings::SetFolderForTests(QString()); }
    // Another process's write: straight into the file.
    void write(const QString& key, const QVariant& value)
    {
        QDir().mkpath(QFileInfo(file).path());
        QSettings store(file, QSettings::IniFormat);
        store.setValue(key, value);
    }
};

// Waits until what was written last counts as settled (a second old).
void settle()
{
    QThread::msleep(1100);
}

int readInt(const char* key)
{
    const std::optional<QVariant> value = KrMachineSettings::Read(QString::fromLatin1(key));
    return value ? value->toInt() : -1;
}
} // namespace

TEST_CASE("machine-wide settings are read again whenever the store's file has changed")
{
    MachineStore machine;
    CHECK(readInt("security/a") == -1);

    // Changes of another process, one right after the other and of the
    // same size, each seen at the next read.
    machine.write(QStringLiteral("security/a"), 1);
    CHECK(readInt("security/a") == 1);
    machine.write(QStringLiteral("security/a"), 2);
    CHECK(readInt("security/a") == 2);

    // A settled file: read once and answered from what was read while it
    // stays; read again once it changes, also within the same second.
    settle();
    CHECK(readInt("security/a") == 2);
    CHECK(readInt("security/a") == 2);
    machine.write(QStringLiteral("security/a"), 3);
    CHECK(readInt("security/a") == 3);
    CHECK(readInt("security/b") == -1);

    // This process's own write, then the file gone.
    REQUIRE(KrMachineSettings::Write(QStringLiteral("security/b"), 7));
    CHECK(readInt("security/b") == 7);
    REQUIRE(QFile::remove(machine.file));
    CHECK(readInt("security/a") == -1);
    CHECK(readInt("security/b") == -1);

    // Another store is another store.
    machine.write(QStringLiteral("security/a"), 4);
    CHECK(readInt("security/a") == 4);
    MachineStore other;
    CHECK(readInt("security/a") == -1);
}

TEST_CASE("the memory in use is read afresh at every call, for this process and for another")
{
    const std::uint64_t before = GetAllocatedMemory(KrCurrentProcessId());
    REQUIRE(before > 0);
    // 64 MiB, every page touched.
    std::vector<char> block(64u << 20, 1);
    const std::uint64_t after = GetAllocatedMemory(KrCurrentProcessId());
    CHECK(after >= before + (48u << 20));
    CHECK(block.back() == 1);
    CHECK(GetAllocatedMemory(std::int64_t(::getppid())) > 0);
    CHECK(GetAllocatedMemory(-5) == 0);
}
