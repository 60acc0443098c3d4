/*
 * Checks host variables that are derived from other variables or kept in the drawing, the current
 * profile or the machine's settings file, along with a few that describe the running system.
 * Values are written through the host and often read back at their source, so the place of storage
 * is tested as well as the value. Refusals are compared by variable name, which tells whether an
 * alias or its target turned the value down. The security cases depend on order: a write is
 * refused until a CKrSecuritySettingsChange exists in the scope.
 */
#include "KrHostBodiesTestSupport.h"
#include "KrResources.h"
#include "OdResBuf.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSysInfo>
#include <QThread>
#include <doctest/doctest.h>

namespace KrHostBodiesTest {

namespace {
// Builds folder/manufacturer/program.conf under the fixture's machine folder. It has to name the
// same file as the host uses, because tests read it, plant values in it and block its folder.
QString machineFile(const Fixture& f)
{
    const CKrResources& r = KrResourcesOrDefault();
    return f.machine.path() + QLatin1Char('/') + r.appManufacturer() + QLatin1Char('/') + r.appProgramNamePretty() +
           QStringLiteral(".conf");
}

// Picks the space that ANNOAUTOSCALE works on: 0 selects the sheet preference, 1 the model one.
// The temporary buffer lives until the call returns, so passing its raw pointer is enough.
void setTileMode(OdDbDatabase& db, OdInt16 mode)
{
    db.initHeaderVar(OdString("TILEMODE"), OdResBuf::newRb(70, mode).get());
}
} // namespace

TEST_CASE("aliases read and write the variables they stand for" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();

    SUBCASE("UOSNAP combines the three switches and sets them all")
    {
        host.setPDFOSNAP(true);
        host.setDWFOSNAP(true);
        host.setDGNOSNAP(false);
        // Two switches on and one off read as 2, the mixed state. It can be read but not written:
        // setting 2 is refused below and leaves 1 in place.
        CHECK(host.getUOSNAP() == 2);
        host.setUOSNAP(1);
        CHECK(host.getDGNOSNAP());
        CHECK(host.getUOSNAP() == 1);
        CHECK(refusal([&] { host.setUOSNAP(2); }) == "UOSNAP");
        CHECK(host.getUOSNAP() == 1);
    }
    SUBCASE("OSNAPHATCH is bit 0 of OSOPTIONS, inverted")
    {
        // 6 is binary 110: bit 0 is clear, so OSNAPHATCH reads 1. Writing 0 sets that bit and
        // gives 7; writing 1 clears it and gives 6 again, with bits 1 and 2 untouched.
        host.setOSOPTIONS(6);
        CHECK(host.getOSNAPHATCH() == 1);
        host.setOSNAPHATCH(0);
        CHECK(host.getOSOPTIONS() == 7);
        host.setOSNAPHATCH(1);
        CHECK(host.getOSOPTIONS() == 6);
        CHECK(refusal([&] { host.setOSNAPHATCH(2); }) == "OSNAPHATCH");
    }
    SUBCASE("SELECTBOX is PICKBOX, whose check names PICKBOX")
    {
        f.log.events.clear();
        host.setSELECTBOX(25);
        CHECK(host.getPICKBOX() == 25);
        CHECK(f.log.events == QStringList{"will PICKBOX", "changed PICKBOX"});
        // 60 fits in 16 bits, so it reaches PICKBOX and is refused under that name.
        CHECK(refusal([&] { host.setSELECTBOX(60); }) == "PICKBOX");
        // A value whose low 16 bits would pass is not cut.
        CHECK(refusal([&] { host.setSELECTBOX(65536 + 5); }) == "SELECTBOX");
        CHECK(host.getSELECTBOX() == 25);
    }
    SUBCASE("TEXTED and AUTOSNAP follow DTEXTED and DYNASNAP; invalid values are refused")
    {
        host.setDTEXTED(1);
        CHECK(host.getTEXTED() == 1);
        host.setTEXTED(0);
        CHECK(host.getDTEXTED() == 0);
        // Refused under the alias's own name, in contrast to SELECTBOX, and DTEXTED keeps its 0.
        CHECK(refusal([&] { host.setTEXTED(3); }) == "TEXTED");
        CHECK(host.getDTEXTED() == 0);
        host.setAUTOSNAP(5);
        CHECK(host.getDYNASNAP() == 5);
        CHECK(refusal([&] { host.setAUTOSNAP(64); }) == "AUTOSNAP");
    }
    SUBCASE("DIMFIT needs a drawing to write to")
    {
        CHECK(host.getDIMFIT() == 3);
        // The value 2 is valid, as the same call with a drawing open shows; only the missing
        // drawing makes it fail.
        CHECK(refusal([&] { host.setDIMFIT(2); }) == "DIMFIT");
        f.open();
        host.setDIMFIT(2);
        CHECK(host.getDIMFIT() == 2);
        CHECK(refusal([&] { host.setDIMFIT(6); }) == "DIMFIT");
    }
}

TEST_CASE("profile-held values live in the current profile" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();
    // Valid only while the fixture keeps this profile: the subcases that replace or reset it do
    // not use the reference afterwards.
    Profile& profile = *f.profile;

    SUBCASE("ANNOAUTOSCALE writes the preference of the current space only")
    {
        // No drawing: the model preference is read and a write is refused.
        profile.drafting.SetModelAnnoautoscaleValue(3);
        CHECK(host.getANNOAUTOSCALE() == 3);
        CHECK(refusal([&] { host.setANNOAUTOSCALE(1); }) == "ANNOAUTOSCALE");

        f.open();
        OdDbDatabase& db = *f.services.documents.active->GetDatabase();
        setTileMode(db, 0);
        host.setANNOAUTOSCALE(2);
        CHECK(profile.drafting.GetSheetAnnoautoscaleValue() == 2);
        // The sheet write left the model value of 3 alone, so switching the space is enough to
        // read the other number.
        CHECK(profile.drafting.GetModelAnnoautoscaleValue() == 3);
        setTileMode(db, 1);
        CHECK(host.getANNOAUTOSCALE() == 3);
        setTileMode(db, 0);
        CHECK(host.getANNOAUTOSCALE() == 2);
        CHECK(refusal([&] { host.setANNOAUTOSCALE(5); }) == "ANNOAUTOSCALE");
        // Negative values are allowed and keep their sign, while 5 is out of range.
        host.setANNOAUTOSCALE(-4);
        CHECK(host.getANNOAUTOSCALE() == -4);
    }
    SUBCASE("file locations are stored as written; DGNMAPPINGPATH reads with one separator")
    {
        host.setDCTCUST(OdString("/a/b/"));
        CHECK(host.getDCTCUST() == "/a/b/");
        CHECK(profile.files.GetCustomDictionary() == "/a/b/");
        const QString sep = QDir::separator();
        // Trailing separators are dropped and one is added: "/maps//" and "/maps" both end in a
        // single one. A backslash counts too, so a path of nothing but separators becomes empty,
        // and an empty path gets none added.
        for (const auto& [stored, read] : {std::pair<QString, QString>{"/maps//", "/maps" + sep},
                                           {"/maps", "/maps" + sep},
                                           {"", ""},
                                           {"//\\", ""}}) {
            profile.files.SetDgnMapFilePath(CKrString(stored));
            CHECK(host.getDGNMAPPINGPATH() == read);
        }
        // Another profile, other values, without a write.
        f.profile = std::make_unique<Profile>();
        CHECK(host.getDCTCUST().isEmpty());
    }
    SUBCASE("without a current profile the values read as stored and writes are refused")
    {
        f.profile.reset();
        CHECK(host.getDCTMAIN().isEmpty());
        CHECK(refusal([&] { host.setDCTMAIN(OdString("x")); }) == "DCTMAIN");
        CHECK(host.getCPROFILE().isEmpty());
        CHECK(host.getACADPREFIX().isEmpty());
        CHECK(host.getTEMPPREFIX().isEmpty());
    }
}

TEST_CASE("MTEXTED keeps any name as written, like the other file locations" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();
    // A path that does not exist, a name with spaces around it and an empty string all come back
    // unchanged, so the setter neither trims nor looks for the editor.
    for (const char* name : {"Internal", "TestEd", "/no/such/editor", "  padded\\ ", ""}) {
        host.setMTEXTED(OdString(name));
        CHECK(host.getMTEXTED() == QString::fromLatin1(name));
    }
}

TEST_CASE("the security settings live in the machine's store and change only on an explicit request"
          * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();

    // Absent keys.
    CHECK(host.getSECURELOAD() == 1);
    CHECK(host.getTRUSTEDPATHS().isEmpty());
    CHECK_FALSE(host.getLEGACYCODESEARCH());
    CHECK(host.getACADLSPASDOC());
    CHECK(host.getSECUREREMOTEACCESS());

    // From code (LISP, scripts, add-ins, automation): refused.
    CHECK(refusal([&] { host.setSECURELOAD(0); }) == "SECURELOAD");
    CHECK(refusal([&] { host.setTRUSTEDPATHS(OdString(f.machine.path())); }) == "TRUSTEDPATHS");
    CHECK(refusal([&] { host.setLEGACYCODESEARCH(true); }) == "LEGACYCODESEARCH");
    CHECK(host.getSECURELOAD() == 1);
    // The refused writes must not even create the file.
    CHECK_FALSE(QFile::exists(machineFile(f)));

    // While this object is in scope the same setters accept values, though range and folder checks
    // still apply: 3 is refused below.
    CKrSecuritySettingsChange change(CKrString(QStringLiteral("OPTIONS dialog")));
    host.setSECURELOAD(2);
    CHECK(host.getSECURELOAD() == 2);
    CHECK(refusal([&] { host.setSECURELOAD(3); }) == "SECURELOAD");
    CHECK(host.getSECURELOAD() == 2);
    host.setSECUREREMOTEACCESS(false);
    CHECK_FALSE(host.getSECUREREMOTEACCESS());

    // Trusted folders: absolute, existing folders only, stored unchanged.
    QTemporaryDir other;
    // Two entries joined by a semicolon, the second with a "/..." ending. The ending is accepted
    // after an existing folder but refused when it stands alone, as in the list below.
    const QString paths = f.machine.path() + QLatin1Char(';') + other.path() + QStringLiteral("/...");
    host.setTRUSTEDPATHS(OdString(paths));
    CHECK(host.getTRUSTEDPATHS() == paths);
    // Read through a separate QSettings, so this sees what reached the file and not what the host
    // may hold in memory.
    CHECK(QSettings(machineFile(f), QSettings::IniFormat).value(QStringLiteral("security/trustedpaths")) == paths);
    for (const QString& bad : {QStringLiteral("."), QStringLiteral("relative/folder"),
                               other.path() + QStringLiteral("/missing"), QStringLiteral("/...")}) {
        CAPTURE(bad);
        CHECK(refusal([&] { host.setTRUSTEDPATHS(OdString(bad)); }) == "TRUSTEDPATHS");
    }
    CHECK(host.getTRUSTEDPATHS() == paths);
    host.setTRUSTEDPATHS(OdString());
    CHECK(host.getTRUSTEDPATHS().isEmpty());

    // A garbled or tampered SECURELOAD reads as the secure default.
    for (const QVariant& stored : {QVariant(65537), QVariant(QStringLiteral("off")), QVariant(-1)}) {
        {
            // The inner block matters: QSettings writes its changes to the file when destroyed,
            // which has to happen before the host reads.
            QSettings store(machineFile(f), QSettings::IniFormat);
            store.setValue(QStringLiteral("security/secureload"), stored);
        }
        CAPTURE(stored.toString());
        CHECK(host.getSECURELOAD() == 1);
    }
}

TEST_CASE("a security write that the store cannot take is refused" * kKrRunnerOnly)
{
    Fixture f;
    // The store's folder cannot be made: a file holds its name (so that
    // this holds for every user, root included).
    const QString folder = QFileInfo(machineFile(f)).path();
    QDir(folder).removeRecursively();
    {
        // Opening for writing creates the file, and it stays there after the block closes it.
        QFile blocker(folder);
        REQUIRE(blocker.open(QIODevice::WriteOnly));
    }
    // Makes the request explicit, so the refusals below come from the failed write and not from a
    // missing request.
    CKrSecuritySettingsChange change(CKrString(QStringLiteral("test")));
    CHECK(refusal([&] { f.host().setSECURELOAD(0); }) == "SECURELOAD");
    CHECK(refusal([&] { f.host().setLEGACYCODESEARCH(true); }) == "LEGACYCODESEARCH");
    // Still the default: a value that could not be stored must not linger in memory either.
    CHECK(f.host().getSECURELOAD() == 1);
    CHECK_FALSE(f.host().getLEGACYCODESEARCH());
}

TEST_CASE("information variables" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServices& host = f.host();
    Profile& profile = *f.profile;
    QTemporaryDir dir;
    // "support1" is left out on purpose: it is listed in the support paths but missing on disk,
    // and ACADPREFIX has to skip it.
    for (const char* folder : {"support2", "driver"})
        QDir(dir.path()).mkdir(QString::fromLatin1(folder));
    const QString sep = QDir::separator();
    const QString support2 = dir.filePath(QStringLiteral("support2")) + sep;
    const QString driver = dir.filePath(QStringLiteral("driver")) + sep;
    profile.files.SetSupportPaths({CKrString(dir.filePath(QStringLiteral("support1")) + sep), CKrString(support2)});
    profile.files.SetDriversPaths({CKrString(driver)});
    // Support folders come before driver folders, with a semicolon between entries and none at the
    // end.
    CHECK(host.getACADPREFIX() == support2 + QLatin1Char(';') + driver);
    profile.files.SetDriversPaths({});
    CHECK(host.getACADPREFIX() == support2);

    CHECK(host.getCPROFILE() == "Work");
    CHECK(host.getPRODUCT() == host.getPROGRAM());
    CHECK_FALSE(host.getPRODUCT().isEmpty());
    CHECK(host.getBUILDVERSION() == "1.2.3");
    CHECK(host.getMEMORYSIZE() > 0);
    CHECK(host.getROAMABLEROOTPREFIX().endsWith(sep));
    CHECK(host.getSSFOUND().isEmpty());
    if (QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64"))
        CHECK(QString(host.getPLATFORM()).endsWith(QLatin1String(" (x64)")));

    // Read before the timer starts, and the second value after it is read, so the difference
    // covers the whole sleep. With 200 ms slept, anything from 195 to 300 passes: 5 for clock
    // rounding, 100 for a busy machine.
    const OdInt32 first = host.getMILLISECS();
    QElapsedTimer timer;
    timer.start();
    QThread::msleep(200);
    const qint64 slept = timer.elapsed();
    const OdInt32 second = host.getMILLISECS();
    CHECK(second - first >= slept - 5);
    CHECK(second - first <= slept + 100);
}

} // namespace KrHostBodiesTest
