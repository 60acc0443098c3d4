/*
 * Turns the registry's add-in keys into add-in entries of the application manager. Each subkey of
 * the Applications key is read in full into local values first, and an entry is created and filled
 * only once a module name is known. Nothing is loaded here.
 */
#include "KrDemandLoad.h"
#include "KrApplications.h"
#include "KrWinRegistry.h"
#include <QCoreApplication>

void LoadDemandLoadEntries(const CKrString& rootKeyName, CKrApplications& applications)
{
    const KrWin::RegistryKey appsKey(QStringLiteral("%1\\SOFTWARE\\%2\\%3\\Applications")
                                         .arg(rootKeyName, QCoreApplication::organizationName(),
                                              QCoreApplication::applicationName()));
    for (const QString& name : appsKey.subKeyNames()) {
        const KrWin::RegistryKey key = appsKey.subKey(name);
        // A key without values of its own is passed over, even if it has Groups or Commands below
        // it.
        if (key.valueNames().isEmpty())
            continue;
        const QString loader = key.stringValue(QStringLiteral("LOADER"));
        // A missing value reads as 0 here, and as false for MANAGED.
        const int loadControls = key.value(QStringLiteral("LOADCTRLS")).toInt();
        const QString description = key.stringValue(QStringLiteral("DESCRIPTION"));
        const bool managed = key.value(QStringLiteral("MANAGED")).toBool();

        QStringList groups, commandNames, commandValues;
        for (const QString& subName : key.subKeyNames()) {
            const KrWin::RegistryKey sub = key.subKey(subName);
            const QStringList valueNames = sub.valueNames();
            if (valueNames.isEmpty())
                continue;
            if (subName.compare(QLatin1String("Groups"), Qt::CaseInsensitive) == 0) {
                groups << valueNames;
            } else if (subName.compare(QLatin1String("Commands"), Qt::CaseInsensitive) == 0) {
                // Name and data are appended together, so index i in both lists means the same
                // command.
                for (const QString& valueName : valueNames) {
                    commandNames << valueName;
                    commandValues << sub.stringValue(valueName);
                }
            }
        }

        // CreateAppInfo must not run without a module name, or the manager would hold an empty
        // entry.
        if (loader.isEmpty())
            continue;
        CKrAppInfo* app = applications.CreateAppInfo(CKrString(loader));
        app->SetName(CKrString(name));
        app->SetLoadControls(loadControls);
        app->SetDescription(CKrString(description));
        app->SetManaged(managed);
        app->SetGroups(groups);
        app->SetCommandValues(commandValues);
        app->SetCommandNames(commandNames);
    }
}
