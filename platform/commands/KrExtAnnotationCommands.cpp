// ANNOTATIVEINTERNAL: the annotation settings that the status bar's
// annotation menu posts. The first answer names the setting; CANNOSCALE
// then takes the name of one of the drawing's annotation scales, every
// other setting a whole number.
#include "KrExtCommandsSupport.h"
#include "KrHostAppServices.h"
#include "KrUserIO.h"
#include "OdDbDatabase.h"
#include "OdDbScale.h"
#include "OdSysVarDict.h"

using namespace KrExt;

namespace {
void annotativeInternalCommand(const Run& run)
{
    const QString name = run.Ask(tr("Enter annotation setting: ")).toUpper();
    if (name.isEmpty())
        return;
    if (name == QLatin1String("CANNOSCALE")) {
        const QString scaleName = run.Ask(tr("Enter annotation scale name: "));
        if (scaleName.isEmpty())
            return;
        const OdDbDatabasePtr database = run.document->GetDatabase();
        const OdDbAnnotationScalePtr scale =
            database ? OdDbAnnotationScale::of(odDbFindScale(database.get(), OdString(scaleName))) : OdDbAnnotationScalePtr();
        if (!scale) {
            run.Say(tr("The drawing has no annotation scale %1.").arg(scaleName));
            return;
        }
        database->setCANNOSCALE(scale.get());
        return;
    }
    // A host variable (ANNOAUTOSCALE, SELECTIONANNODISPLAY) or one of the
    // variable dictionary (the drawing's).
    CKrHostAppServices* host = run.services->GetHostAppServices();
    const OdSysVarDictionaryPtr variables = odSysVarDictionary();
    const bool hostVariable = host && host->HasVariable(OdString(name));
    const OdString key = hostVariable ? OdString(name) : variables->findName(OdString(name));
    if (key.isEmpty() || (!hostVariable && !variables->getInfo(key))) {
        run.Say(tr("Unknown annotation setting %1.").arg(name));
        return;
    }
    // The menu posts the value as an integer item; typed it comes as text.
    const OdResBufPtr answer = run.io ? run.io->GetString(CKrString(tr("Enter new value for %1: ").arg(QString(key))))
                                      : OdResBufPtr();
    const int type = answer ? answer->restype() : kRtCancel;
    if (type == kRtCancel || type == kRtError)
        throw OdEdCancel();
    bool number = type == kRtLong || type == kRtShort;
    int value = number ? int(answer->getInt32()) : 0;
    if (type == kRtString)
        value = QString(answer->getString()).trimmed().toInt(&number);
    if (!number) {
        run.Say(tr("%1 takes a whole number.").arg(QString(key)));
        return;
    }
    const OdDbDatabasePtr database = run.document->GetDatabase();
    try {
        const OdResBufPtr written = OdResBuf::newRb(kRtShort, OdInt16(value));
        if (hostVariable)
            host->SetVariable(key, written);
        else
            variables->setValue(database.get(), key, written.get());
    } catch (const OdError& error) {
        run.Say(QString(error.description()));
    }
}
} // namespace

namespace KrExt {
void AddAnnotationCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("ANNOTATIVEINTERNAL", annotativeInternalCommand));
}
} // namespace KrExt
