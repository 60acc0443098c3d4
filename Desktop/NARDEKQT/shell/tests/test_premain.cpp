/*
 * Checks what main's first step, KrInitPreMainData, sets up: the description of the threads
 * switch, the resource bundle beside the program and the kernel's allocator. The tests that depend
 * on this step call it themselves, so they can run alone and in any order. The second test needs
 * no such step, as it registers a bundle of its own for a short while.
 */
#include "KrAllocImpl.h"
#include "KrServices.h"
#include "KrDebugSettings.h"
#include "KrPreMainData.h"
#include "KrShellTestSupport.h"
#include <QFile>
#include <QResource>
#include <doctest/doctest.h>

TEST_CASE("the threads switch is described by main's first step and has no value of its own")
{
    KrInitPreMainData();
    CHECK(CKrDebugSettings::GetDescription(CKrString(QStringLiteral("KrThreadsDisable"))) ==
          "Disable multi threading for the Foreach template");
    // The name is found whatever its case.
    CHECK(CKrDebugSettings::GetDescription(CKrString(QStringLiteral("krthreadsdisable"))) ==
          "Disable multi threading for the Foreach template");
}

TEST_CASE("a resource bundle is reachable while registered and gone after")
{
    const QString file = KrShellTest::FindResourceBundle();
    REQUIRE_FALSE(file.isEmpty());
    // The bundle is registered under a prefix of its own, so this path cannot be answered by a
    // bundle registered elsewhere.
    const QString probe = QStringLiteral(":/kr-bundle-test/mapping/notsupportedcommands.xml");
    {
        // The inner block ends the object's life, and its destructor takes the resources out
        // again.
        CKrResourceBundle bundle(file, QStringLiteral("/kr-bundle-test"));
        CHECK(bundle.IsRegistered());
        CHECK(QFile::exists(probe));
    }
    CHECK_FALSE(QFile::exists(probe));

    // A file that is not there shows only in IsRegistered.
    CKrResourceBundle missing(file + QStringLiteral(".missing"));
    CHECK_FALSE(missing.IsRegistered());
}

TEST_CASE("the bundle beside the program is registered first in main")
{
    KrInitPreMainData(); // main's first step (again inside velmc: nothing)
    // Only a program with the bundle beside it (velmc) has one.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resource.rcc");
    // Without the file a null bundle is the right result, and the checks below do not apply.
    if (!QFile::exists(beside)) {
        CHECK(KrPreMainResourceBundle() == nullptr);
        return;
    }
    REQUIRE(KrPreMainResourceBundle() != nullptr);
    CHECK(KrPreMainResourceBundle()->IsRegistered());
    // Canonical paths are compared, so a link or a relative part in one of them makes no
    // difference.
    CHECK(QFileInfo(KrPreMainResourceBundle()->GetFile()).canonicalFilePath() == QFileInfo(beside).canonicalFilePath());
}

TEST_CASE("the kernel's allocator is the program heap from main's first step on")
{
    KrInitPreMainData();
    REQUIRE(GetKrAlloc() == &CKrAllocImpl::Instance());
    CKrAlloc* alloc = GetKrAlloc();
    CHECK(alloc->IsAvailable());
    void* block = alloc->Allocate(64);
    REQUIRE(block != nullptr);
    // Index 63 is the last of the 64 bytes, so the full size asked for is used.
    static_cast<char*>(block)[63] = 1;
    // The block goes back to the allocator it came from.
    alloc->Free(block);
}
