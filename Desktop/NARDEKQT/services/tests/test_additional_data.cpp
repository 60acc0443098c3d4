/*
 * Checks the XML file additional_data.xml that the system services write into the folder of the
 * current session. The fixture puts a session with a temporary folder in place, fixes the
 * environment variables that the output depends on, and puts the earlier session and graphics mode
 * back at the end. Each case sets its state first, then calls WriteAdditionalData, and then reads
 * the file back from disk as text or as a DOM tree. The session, the graphics mode and the
 * resources are process-wide, so every change to them has to be undone.
 */
#include "KrGLDriverInfo.h"
#include "KrHostAppServicesImpl.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSession.h"
#include "KrSystemServicesImpl.h"
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// A session that answers with a fixed folder and drops the command history, so a case can send the
// output to a place of its choice.
class FolderSession : public CKrSession
{
public:
    explicit FolderSession(const QString& folder) : m_folder(folder) {}
    CKrString GetSessionFolder() const override { return CKrString(m_folder); }
    void CmdHistory(const CKrString&) override {}

private:
    QString m_folder;
};

// Sets or clears an environment variable for the test's time.
struct Env
{
    QByteArray name, old;
    // Tells a variable that was unset from one that was set but empty, since qgetenv gives an
    // empty array for both. The destructor needs this to choose between qputenv and qunsetenv.
    bool had;
    Env(const char* n, const char* value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        if (value)
            qputenv(n, value);
        else
            qunsetenv(n);
    }
    ~Env()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

struct DataFixture
{
    // The order of the members matters. The session takes its path from dir, and previous and
    // oldMode are read by their initializers before the constructor body installs the new session.
    QTemporaryDir dir;
    FolderSession session{dir.path()};
    CKrSession* previous = krSession();
    int oldMode = CKrGLDriverInfo::getGraphicsMode();
    Env details{"CRASH_DETAILS_A", "alpha:beta;;gamma;:delta"};
    // This variable and the next are cleared, so that UserGroup comes out as "Customer" even when
    // the surrounding process has them set.
    Env atf{"ATFINSTANCEID", nullptr};
    Env patf{"KR_HOLVANE_IS_NARDEK_PATF", nullptr};
    CKrSystemServicesImpl services{nullptr};

    DataFixture() { krSetSession(&session); }
    ~DataFixture()
    {
        // The session goes back before the members are destroyed, so the global pointer does not
        // keep pointing at the fixture's own session.
        krSetSession(previous);
        CKrGLDriverInfo::setGraphicsMode(oldMode);
    }
    QString path() const { return dir.filePath(QStringLiteral("additional_data.xml")); }
    QString text() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QDomElement environment(QDomDocument& doc) const
    {
        // Text that is not well-formed XML ends the test here. The caller passes the document in,
        // so it can go on to read other parts, such as Details, from the same parse.
        REQUIRE(doc.setContent(text()));
        return doc.documentElement().firstChildElement(QStringLiteral("Environment"));
    }
};
} // namespace

TEST_CASE_FIXTURE(DataFixture, "additional data: a well-formed file with the environment and the details")
{
    CKrGLDriverInfo::setGraphicsMode(GRAPHICS_MODE_CORE);
    services.WriteAdditionalData();
    const QString content = text();
    // The declaration opens the file and the comment follows it.
    CHECK(content.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--")));
    CHECK(content.contains(QRegularExpression(
        QStringLiteral(" generates a log file on \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\.-->"))));
    QDomDocument doc;
    const QDomElement env = environment(doc);
    CHECK(doc.documentElement().tagName() == QStringLiteral("AdditionalData"));
    QStringList names;
    for (QDomElement e = env.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    // QStringList compares in order, so this fixes the sequence of the elements as well as their
    // presence. A new element in Environment has to be added here.
    CHECK(names == QStringList{QStringLiteral("ApplicationLanguage"), QStringLiteral("SystemLanguage"),
                               QStringLiteral("Region"), QStringLiteral("UserGroup"), QStringLiteral("ActiveProfile"),
                               QStringLiteral("Renderer")});
    // No host services yet.
    CHECK(env.firstChildElement(QStringLiteral("ApplicationLanguage")).text() == QStringLiteral("-1"));
    // toInt sets number to true only if the whole text is an integer. The value itself depends on
    // the machine and is not compared.
    bool number = false;
    env.firstChildElement(QStringLiteral("SystemLanguage")).text().toInt(&number);
    CHECK(number);
    CHECK(env.firstChildElement(QStringLiteral("UserGroup")).text() == QStringLiteral("Customer"));
    CHECK(env.firstChildElement(QStringLiteral("ActiveProfile")).text() == QStringLiteral("Core"));

    // Inside the program the running services have host services.
    if (CKrSystemServicesImpl* running = KrServices()) {
        if (const CKrHostAppServices* host = running->GetHostAppServices()) {
            running->WriteAdditionalData();
            QDomDocument withHost;
            CHECK(environment(withHost).firstChildElement(QStringLiteral("ApplicationLanguage")).text() ==
                  QString::number(host->getLANGUAGE()));
            // The running services have just written the same file again, so the document is
            // parsed anew and the details below come from that later write.
            REQUIRE(doc.setContent(text()));
        }
    }

    const QDomElement details = doc.documentElement().firstChildElement(QStringLiteral("Details"));
    QStringList items;
    for (QDomElement e = details.firstChildElement(QStringLiteral("Item")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Item")))
        items << e.text();
    // Of the five parts of "alpha:beta;;gamma;:delta" only the first becomes an Item: the second
    // is empty, "gamma" has no colon, and ":delta" has nothing before its colon.
    CHECK(items == QStringList{QStringLiteral("alpha:beta")});
}

TEST_CASE_FIXTURE(DataFixture, "additional data: user group, profile names and product 2")
{
    struct Case
    {
        const char* name;
        int mode;
        const char* profile;
    };
    const Case cases[] = {{"compatibility", GRAPHICS_MODE_COMPATIBILITY, "Compatibility"},
                          {"ANGLE", GRAPHICS_MODE_ANGLE, "Angle"},
                          {"QPainter", GRAPHICS_MODE_QPAINTER, ""}};
    // Set but empty is enough to turn the user group from "Customer" into "ATF".
    Env performanceTests("KR_HOLVANE_IS_NARDEK_PATF", "");
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CKrGLDriverInfo::setGraphicsMode(c.mode);
        services.WriteAdditionalData();
        QDomDocument doc;
        const QDomElement env = environment(doc);
        CHECK(env.firstChildElement(QStringLiteral("ActiveProfile")).text() == QLatin1String(c.profile));
        CHECK(env.firstChildElement(QStringLiteral("UserGroup")).text() == QStringLiteral("ATF"));
    }

    // The new resources live on the stack, so the old pointer goes back right after the write and
    // before the checks, which need only the file.
    CKrResources* oldResources = GetKrResources();
    CKrResourcesImpl mechanical(CKrString(dir.path()), true);
    SetKrResources(&mechanical);
    services.WriteAdditionalData();
    SetKrResources(oldResources);
    QDomDocument doc;
    const QDomElement env = environment(doc);
    CHECK(env.firstChildElement(QStringLiteral("UserGroup")).isNull());
    CHECK(text().contains(QStringLiteral("<!--Velm CAD Mechanical generates a log file on ")));
}

TEST_CASE_FIXTURE(DataFixture, "additional data: nothing without a session or its folder")
{
    krSetSession(nullptr);
    services.WriteAdditionalData();
    CHECK_FALSE(QFile::exists(path()));

    FolderSession gone(dir.filePath(QStringLiteral("missing")));
    krSetSession(&gone);
    services.WriteAdditionalData();
    // The write must not create a session folder that is missing, so the folder itself is checked
    // and not just the file.
    CHECK_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
}
