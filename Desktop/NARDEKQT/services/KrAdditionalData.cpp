// The session's additional-data file of the system services.
#include "KrGLDriverInfo.h"
#include "KrHostAppServices.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSession.h"
#include "KrSystemServicesImpl.h"
#include "KrTestUtils.h"
#include "KrUtils.h"
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {
// The host variable LANGUAGE; -1 while there are no host services.
int applicationLanguage(const CKrSystemServicesImpl* services)
{
    // Both the services and their host part may be null, and either one gives -1.
    const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? host->getLANGUAGE() : -1;
}

// Collects the "name:value" items from each environment variable whose name starts with
// CRASH_DETAILS, split at semicolons.
QStringList diagnosticItems()
{
    QStringList items;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys()) {
        if (!key.startsWith(QLatin1String("CRASH_DETAILS")))
            continue;
        // The search for the colon starts at index 1, so an item needs at least one character
        // before it. "a:1;:x;b" yields only "a:1": ":x" has an empty name and "b" has no colon.
        for (const QString& item : environment.value(key).split(QLatin1Char(';')))
            if (item.indexOf(QLatin1Char(':'), 1) > 0)
                items << item;
    }
    return items;
}

// An unknown profile gives an empty string, so its element is still written, but without text.
QString profileName(int profile)
{
    switch (profile) {
    case OPENGL_PROFILE_COMPATIBILITY: return QStringLiteral("Compatibility");
    case OPENGL_PROFILE_CORE: return QStringLiteral("Core");
    case OPENGL_PROFILE_ANGLE: return QStringLiteral("Angle");
    default: return QString();
    }
}
} // namespace

// Does nothing without a session or its folder; the folder is not created here.
void CKrSystemServicesImpl::WriteAdditionalData()
{
    CKrSession* session = krSession();
    if (!session)
        return;
    const QString folder = session->GetSessionFolder();
    // The test for an empty name is needed because QDir takes an empty path as the current folder,
    // which exists.
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    // Written in full beside the old file, then put in its place.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("additional_data.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;

    // May be null: the program name in the comment is then empty, and the UserGroup element is
    // written.
    const CKrResources* resources = GetKrResources();
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    // The declaration must open the document; the comment follows it.
    xml.writeStartDocument();
    // One arg() call with two texts fills the markers by rising number, so %1 takes the program
    // name and %3 the time.
    xml.writeComment(QStringLiteral("%1 generates a log file on %3.")
                         .arg(resources ? QString(resources->appProgramNamePretty()) : QString(),
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))));
    xml.writeStartElement(QStringLiteral("AdditionalData"));
    xml.writeStartElement(QStringLiteral("Environment"));
    xml.writeTextElement(QStringLiteral("ApplicationLanguage"), QString::number(applicationLanguage(this)));
    xml.writeTextElement(QStringLiteral("SystemLanguage"),
                         QString::number(CKrUtils::GetLanguageManager().GetSystemLangId()));
    xml.writeTextElement(QStringLiteral("Region"), QLocale::countryToString(QLocale::system().country()));
    if (!resources || !resources->isProduct(2)) {
        // The environment variable counts as soon as it is set, even to an empty value.
        const bool atf = CKrTestUtils::IsATFMode() || qEnvironmentVariableIsSet("KR_HOLVANE_IS_NARDEK_PATF");
        xml.writeTextElement(QStringLiteral("UserGroup"), atf ? QStringLiteral("ATF") : QStringLiteral("Customer"));
    }
    xml.writeTextElement(QStringLiteral("ActiveProfile"), profileName(CKrGLDriverInfo::getActiveProfile()));
    xml.writeTextElement(QStringLiteral("Renderer"), CKrGLDriverInfo::glRenderer());
    // Closes Environment, so that Details becomes its sibling under the root element.
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Details"));
    for (const QString& item : diagnosticItems())
        xml.writeTextElement(QStringLiteral("Item"), item);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // Without the commit, QSaveFile drops its temporary file when it is destroyed, and the old
    // file stays as it was.
    if (!xml.hasError())
        file.commit();
}
