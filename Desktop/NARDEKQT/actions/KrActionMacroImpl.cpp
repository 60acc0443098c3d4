/*
 * Builds, stores and replays action macros: named lists of recorded commands and property changes,
 * each kept in one XML file. A macro can start with only its name and a file path; EnsureLoaded
 * then reads the records the first time something asks for them, and the const accessors, saving
 * and playback go through it. Three mutable members carry that state: the pending path, the
 * unreadable mark and the modified mark. Playback feeds records one by one to the active document,
 * inside one undo block and under the recorder's playing flag, which both blocks a second playback
 * and signals a cancel.
 */
#include "KrActionMacroImpl.h"
#include "KrActionRecorder.h"
#include "KrActionRecordsImpl.h"
#include "KrCommandToken.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrLogger.h"
#include "KrPropertyBase.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrXmlTree.h"
#include "OdDbDatabase.h"
#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace {
constexpr unsigned kAlertYesNoInformation = 0x44; // Yes and No, the information icon
// The one alert answer that stops playback; any other lets it go on with the next record.
constexpr int kAnswerNo = 7;

// The active document; the command's own one for services without documents.
CKrDocument* activeDocument(CKrDocument* fallback)
{
    CKrDocument* active = KrActionsActiveDocument();
    return active ? active : fallback;
}

// Null when the system services are absent; Play then uses an empty prompt text and an empty alert
// title.
CKrHostAppServices* hostServices()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// Copies the ids out, so the list stays usable after the set is cleared or changed. A null set
// gives an empty list.
std::vector<OdDbObjectId> selectedIds(const CKrSelectionSet* set)
{
    std::vector<OdDbObjectId> ids;
    for (int i = 0; set && i < set->GetCount(); ++i)
        ids.push_back(set->GetAt(i));
    return ids;
}

// Appends clones, so later edits to the target do not reach the source's records. A record that is
// no CKrActionSaver is dropped together with whatever it holds, and children pass the same filter
// at each depth.
void copyInto(CKrActionRecordArray& target, const CKrActionRecordArray& source)
{
    for (const CKrActionRecordPtr& record : source) {
        if (!dynamic_cast<CKrActionSaver*>(record.get()))
            continue;
        CKrActionRecordPtr copy = record->clone();
        if (!copy)
            continue;
        // The cast of the copy is unchecked: it relies on clone() returning the same type as the
        // record it came from.
        if (auto* command = dynamic_cast<CKrUserCommandImpl*>(record.get()))
            copyInto(static_cast<CKrUserCommandImpl*>(copy.get())->GetChildren(), command->GetChildren());
        target.append(copy);
    }
}

// Sets the property on each selected object; the status of the last.
int applyPropertyChange(CKrDocument* document, const CKrPropertyChanged& record)
{
    // An empty selection, or one where no object can be opened or has properties, counts as
    // success.
    int status = kRtNorm;
    CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr;
    if (!selection)
        return status;
    // Value and tag are fetched once, before the loop, so each object gets the same ones.
    const CKrVariant value = record.GetValue(document);
    const CKrVariant tag = record.GetTag(document);
    for (const OdDbObjectId& id : selectedIds(selection)) {
        OdDbObjectPtr object;
        // Objects that cannot be opened for writing are passed over without touching the status.
        // With three selected and the second unavailable, the first and third are set and the
        // third's status is returned.
        if (id.openObject(object, OdDb::kForWrite) != eOk || !object)
            continue;
        CKrPropertyBase* properties = CKrPropertyBase::GetPropertyPE(object.get());
        if (!properties)
            continue;
        // The first failing object ends the loop; those set before it keep the new value.
        status = properties->SetValue(value, object.get(), record.GetName(), record.GetCategory(), tag);
        if (status != kRtNorm)
            break;
    }
    return status;
}
} // namespace

CKrActionMacroImplPtr CreateActionMacro()
{
    return OdRxObjectImpl<CKrActionMacroImpl>::createObject();
}

QString KrMacroNameProblem(const CKrString& name, bool typed)
{
    const QString text = name;
    // Must come first: it also rules out the empty string, on which text.front() below would be
    // invalid.
    if (text.trimmed().isEmpty())
        return QCoreApplication::translate("CKrActionMacroImpl", "An action macro needs a name.");
    if (text.trimmed() != text)
        return QCoreApplication::translate("CKrActionMacroImpl",
                                           "An action macro's name cannot begin or end with a blank.");
    // Typing the name plays the macro, and the command line ends a
    // command's name at a blank.
    if (typed && std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
        return QCoreApplication::translate("CKrActionMacroImpl",
                                           "An action macro's name cannot hold a blank: typing it would end the "
                                           "name there.");
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('"') || c.category() == QChar::Other_Control)
            return QCoreApplication::translate("CKrActionMacroImpl",
                                               "An action macro's name cannot hold \"/\", a double quote or control characters.");
    }
    if (QStringLiteral("_.'(!").contains(text.front()))
        return QCoreApplication::translate("CKrActionMacroImpl",
                                           "An action macro's name cannot begin with \"%1\".")
            .arg(text.front());
    // The file's name, with ".am", within what a folder takes.
    if (text.toUtf8().size() + 3 > 255)
        return QCoreApplication::translate("CKrActionMacroImpl", "The action macro's name is too long.");
    return QString();
}

bool KrIsValidMacroName(const CKrString& name)
{
    // Uses the default typed = true, so a name with a blank inside fails here although a file
    // holding it can still be read.
    return KrMacroNameProblem(name).isEmpty();
}

bool KrReadMacroFileName(const CKrString& path, CKrString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Parsing stops at the first start tag, so damage further down goes unnoticed here and only
    // shows when the records are read. A parse error before that tag makes atEnd() true and ends
    // the loop.
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // A root element without the attribute still returns true, with an empty name; callers
            // have to check for that.
            name = CKrString(reader.attributes().value(QStringLiteral("name")).toString());
            return true;
        case QXmlStreamReader::DTD:
            // The whole file is read by the XML reader, which refuses these.
            return false;
        default: break;
        }
    }
    return false;
}

int CKrActionMacroImpl::GetRecordCount() const
{
    EnsureLoaded();
    return int(m_records.size());
}

const CKrActionRecordArray& CKrActionMacroImpl::GetRecords() const
{
    EnsureLoaded();
    return m_records;
}

const CKrActionRecordPtr& CKrActionMacroImpl::GetRecordAt(int index) const
{
    // GetRecordCount() also triggers the deferred read, so the index is checked against the loaded
    // records and m_records can be used directly afterwards.
    if (index < 0 || index >= GetRecordCount())
        throw OdError(eInvalidIndex);
    return m_records[index];
}

CKrActionRecordPtr& CKrActionMacroImpl::GetRecordAt(int index)
{
    if (index < 0 || index >= GetRecordCount())
        throw OdError(eInvalidIndex);
    // Set on access, since changes made through the returned reference cannot be seen from here.
    // Read-only callers should use the const overload, or the macro will count as changed.
    m_modified = true;
    return m_records[index];
}

// Leaves the modified mark alone, because loading sets names too; a rename that must be saved
// needs SetModified(true) as well.
void CKrActionMacroImpl::SetNames(const CKrString& name, const CKrString& localName)
{
    m_name = name;
    m_localName = localName;
}

void CKrActionMacroImpl::CopyRecords(const CKrActionRecordArray& records)
{
    // Pending records are read first so the copies land after them; a later read would append the
    // file's records behind the copies.
    EnsureLoaded();
    copyInto(m_records, records);
    m_modified = true;
}

void CKrActionMacroImpl::SetDeferredFile(const CKrString& path)
{
    // Drops the records and any earlier read failure, so the new file gets a fresh attempt. The
    // name is not taken from the file, neither here nor on the later read.
    m_records.clear();
    m_unreadable = false;
    m_deferredFile = path;
    m_modified = false;
}

bool CKrActionMacroImpl::EnsureLoaded() const
{
    if (m_unreadable)
        return false;
    if (m_deferredFile.isEmpty())
        return true;
    // The path is cleared before reading, so the file is tried once only. From then on
    // m_unreadable alone tells a failed read from a finished one.
    const CKrString path = m_deferredFile;
    m_deferredFile = CKrString();
    CKrXmlDocument document;
    CKrXmlError error;
    if (!KrReadXmlFile(path, document, &error) || !document.root) {
        KR_VELM_LOG("EnsureLoaded", QStringLiteral("Action macro %1 not read from %2: %3 (line %4)")
                                        .arg(m_name, path, error.message)
                                        .arg(error.line));
        // The file stays as it is: it is never written over from here.
        m_unreadable = true;
        return false;
    }
    // Leaves m_modified as it was: fetching records from the file is no change to the macro.
    for (const CKrActionRecordPtr& record : KrLoadActionElements(*document.root))
        m_records.append(record);
    return true;
}

void CKrActionMacroImpl::SaveToElement(CKrXmlElement& root) const
{
    root.setAttribute(QStringLiteral("name"), m_name);
    KrSaveActionElements(GetRecords(), root);
}

bool CKrActionMacroImpl::SaveToFile(const CKrString& path) const
{
    const QFileInfo info(path);
    // The order matters: a macro whose records cannot be read stops here, before a folder is made
    // or the file is opened.
    if (path.isEmpty() || !EnsureLoaded() || !QDir().mkpath(info.absolutePath()))
        return false;
    CKrXmlDocument document;
    SaveToElement(document.setRoot(QStringLiteral("macro")));
    const QByteArray text = KrWriteXml(document, 4);
    QSaveFile file(path);
    // A short write counts as failure, and without commit() the temporary file never replaces the
    // target.
    if (!(file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()))
        return false;
    m_modified = false;
    return true;
}

bool CKrActionMacroImpl::LoadFromFile(const CKrString& path)
{
    CKrXmlDocument document;
    CKrXmlError error;
    if (!KrReadXmlFile(path, document, &error) || !document.root) {
        KR_VELM_LOG("LoadFromFile", QStringLiteral("Action macro %1 not read: %2 (line %3)")
                                        .arg(path, error.message)
                                        .arg(error.line));
        return false;
    }
    // Forgets a pending deferred file; otherwise the next EnsureLoaded() would append its records
    // to those loaded here.
    m_deferredFile = CKrString();
    m_unreadable = false;
    LoadFromElement(*document.root);
    m_modified = false;
    return true;
}

bool CKrActionMacroImpl::LoadFromElement(const CKrXmlElement& root)
{
    // The file stores a single name, so it serves as both the global and the local one.
    const CKrString name(root.attribute(QStringLiteral("name")));
    SetNames(name, name);
    const CKrActionRecordArray records = KrLoadActionElements(root);
    for (const CKrActionRecordPtr& record : records)
        m_records.append(record);
    return true;
}

int CKrActionMacroImpl::Execute(OdEdCommandContext* context)
{
    return Play(context);
}

int CKrActionMacroImpl::Play(OdEdCommandContext* context)
{
    // A null context or one of another type ends up as a null document, which the other overload
    // answers with kRtError.
    auto* commandContext = dynamic_cast<CKrCommandContext*>(context);
    return Play(commandContext ? commandContext->GetDocument() : nullptr);
}

int CKrActionMacroImpl::Play(CKrDocument* document)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!document || !services)
        return kRtError;
    // The recorder is optional. Without one there is neither the guard against nested playback nor
    // the detection of a cancel below.
    CKrActionRecorder* recorder = document->GetActionRecorder();
    if (recorder && recorder->IsPlaying()) {
        services->WriteMessage(CKrString(QCoreApplication::translate(
                                   "CKrActionMacroImpl", "\nAnother action macro is playing; \"%1\" is not played.")
                                   .arg(m_name)),
                               document);
        return kRtError;
    }
    // Checked before the undo block opens and the flag is set, so this return has nothing to
    // close.
    if (!EnsureLoaded()) {
        services->WriteMessage(CKrString(QCoreApplication::translate(
                                   "CKrActionMacroImpl", "\nThe file of action macro \"%1\" could not be read; nothing is played.")
                                   .arg(m_name)),
                               document);
        return kRtError;
    }
    const OdDbDatabasePtr database = document->GetDatabase();
    // The whole playback is one step of the drawing's undo history.
    if (database)
        database->startUndoBlock();
    if (recorder)
        recorder->SetPlayingFlag();
    // Pairs with the two starts above and has to run on each return below; otherwise the document
    // would stay marked as playing and refuse further macros.
    const auto finish = [&] {
        if (recorder)
            recorder->ClearPlayingFlag();
        if (database) {
            database->endUndoBlock();
            database->startUndoRecord();
        }
    };

    CKrHostAppServices* host = hostServices();
    const CKrExpressionParserData data;
    bool played = false;
    for (int i = 0; i < GetRecordCount(); ++i) {
        // Holds its own reference, so the record stays alive while the command it starts runs.
        const CKrActionRecordPtr record = m_records[i];
        int result = kRtNorm;
        if (record && record->IsUserAction()) {
            std::vector<OdDbObjectId> savedSelection;
            bool selectionSaved = false;
            try {
                const OdResBufPtr chain = record->GetInputChain();
                auto* command = dynamic_cast<CKrUserCommandImpl*>(record.get());
                // Looked up anew for each record, since an earlier one may have switched
                // documents. The undo block and the recorder stay those of the starting document.
                CKrDocument* target = activeDocument(document);
                if (command && command->IsRestoreSelection()) {
                    // Taken before the command is sent, because running it may change the
                    // selection; the ids are put back once it returns.
                    savedSelection = selectedIds(target->GetSelectionSet());
                    selectionSaved = true;
                }
                const CKrString cmdlnText = host ? CKrString(host->getCMDLNTEXT()) : CKrString();
                services->WriteToCommandWindow(CKrString(QStringLiteral("\n%1: ").arg(cmdlnText)), target, false);
                const OdResBufPtr answer = services->SendStringToExecute(target, &data, chain);
                if (selectionSaved) {
                    if (CKrSelectionSet* selection = target->GetSelectionSet()) {
                        selection->Clear();
                        for (const OdDbObjectId& id : savedSelection)
                            selection->Append(id);
                    }
                }
                played = true;
                // No answer gives kRtNone, not an error, so playback goes on without asking.
                result = answer ? answer->restype() : kRtNone;
            } catch (const OdError& e) {
                KR_VELM_LOG("Play", QStringLiteral("Action macro %1, record %2: %3").arg(m_name).arg(i).arg(e.description()));
                result = kRtError;
            } catch (const std::exception& e) {
                KR_VELM_LOG("Play", QStringLiteral("Action macro %1, record %2: %3").arg(m_name).arg(i).arg(e.what()));
                result = kRtError;
            }
        } else if (auto* property = dynamic_cast<CKrPropertyChanged*>(record.get())) {
            result = applyPropertyChange(activeDocument(document), *property);
            played = true;
        } else {
            continue;
        }
        // Tested before the error check, so a cancelled command that also reports kRtError ends
        // the playback with kRtCancel and no alert. The flag was set before the loop, so finding
        // it cleared means the playback was stopped from outside.
        if (recorder && !recorder->IsPlaying()) {
            // The user cancelled a prompt of the record (its command may
            // still report how it ended): nothing more is played.
            finish();
            return kRtCancel;
        }
        if (result == kRtError) {
            const QString text =
                QCoreApplication::translate("CKrActionMacroImpl",
                                            "En error occured with '%1' action during playing.\n Would you like "
                                            "to continue playing anyway?")
                    .arg(m_name);
            const CKrString title = host ? CKrString(host->product()) : CKrString();
            // Leaves the loop instead of returning, so finish() below still closes the undo block.
            if (services->ShowAlert(CKrString(text), title, kAlertYesNoInformation) == kAnswerNo)
                break;
        }
    }
    if (played)
        services->WriteToCommandWindow(
            CKrString(QStringLiteral("\n** Play of \"%1\" macro completed. **").arg(m_name)),
            activeDocument(document), false);
    finish();
    return kRtNorm;
}
