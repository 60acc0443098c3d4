// The Wv API helper's services around the user interface, save formats,
// editor notifications and the entity library's hooks.
#include "KrColorPickerAccess.h"
#include "KrColorText.h"
#include "KrCryptLib.h"
#include "KrDocumentManager.h"
#include "KrEvalWatcherManager.h"
#include "KrFileData.h"
#include "KrFilletEngine.h"
#include "KrHelp.h"
#include "KrHostAppServices.h"
#include "KrInterfaces.h"
#include "KrServices.h"
#include "KrVariableSources.h"
#include "KrKernelFeatures.h"
#include "KrKitExtensions.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrSaveFormats.h"
#include "KrSelectionSet.h"
#include "KrSelectionUserIO.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrWvAPIHelperImpl.h"
#include "OdEditor.h"
#include "OdGeClipUtils.h"
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>

namespace {
// This text is both the name kept in the stored profile list and the source text of its
// translation. Changing it would break the comparison with stored names as well as the translation
// lookup.
const char kUnnamedProfile[] = "<<unnamed profile>>";

// The public half of the key the maker's module signs its protected files
// with (Ed25519, raw). The private half is not part of the application.
const char kProtectedFileKey[] = "f101ce4695514b90f057eeaec3e331dfdf9688c47f56f561df7e160aa8e7b49e";

// The lookup uses the "CKrDlgNOptions" context, so a translation filed under another context is
// not found. Without a translation, Qt hands back the source text, and the display name then
// equals the stored one.
QString unnamedProfileDisplayName() { return QCoreApplication::translate("CKrDlgNOptions", kUnnamedProfile); }

// Fires the modeless operation "PROPERTY_VALUE" to the editor's reactors on
// the GUI thread. Without an editor there is nobody to tell.
void firePropertyValue(bool ended)
{
    OdEditorPtr editor = odedEditor();
    if (editor.isNull())
        return;
    // The class is checked before the operation is passed to the GUI thread, so a wrong editor
    // object throws here, in the caller's thread, and no event is fired.
    if (!editor->isKindOf(OdEditorImpl::desc()))
        throw OdError(eNotThatKindOfClass);
    const OdString name(QStringLiteral("PROPERTY_VALUE"));
    // The lambda captures the editor, the name and the flag by reference. It may therefore run
    // only while this function has not yet returned.
    CKrDbCoreExtension::StaticExecuteInMainThread([&] {
        if (ended)
            editor->fire_modelessOperationEnded(name);
        else
            editor->fire_modelessOperationWillStart(name);
    });
}
} // namespace

// The leading space belongs to the value: the suffix is built from it directly, and nothing else
// here puts a gap before the edition.
QString CKrWvAPIHelperImpl::EditionText() { return QStringLiteral(" Professional"); }

// The title is touched only when the UI exists. A missing main frame is tolerated separately: the
// suffix is then skipped, but the UI update is still posted.
void CKrWvAPIHelperImpl::UpdateMainWindowTitle(const bool& online)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    if (!ui)
        return;
    const QString edition = EditionText();
    // Online the suffix is " Professional"; offline, without a translation, it is " Professional -
    // Working Offline". The edition fills %1 first and the translated state then fills %2, so a
    // new marker needs its own arg call in that order.
    const QString suffix =
        online ? edition
               : QStringLiteral("%1 - %2").arg(edition, 0, QLatin1Char(' '))
                     .arg(QCoreApplication::translate("CKrMainWindowImpl", "Working Offline"), 0, QLatin1Char(' '));
    if (CKrMainFrame* frame = services->GetMainFrame())
        frame->SetTitleSuffix(suffix);
    ui->PostUpdate(0);
}

void CKrWvAPIHelperImpl::UpdateDocumentTitleAndStatus(CKrDocument* document)
{
    // Without a main window (a headless run) there is no title or status
    // bar to refresh.
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    if (!document || !frame)
        return;
    // Window and status bar are refreshed independently, so a document that has no window yet
    // still updates the status bar.
    if (CKrDocumentWindow* window = document->GetDocumentWindow())
        window->UpdateTitle();
    if (CKrStatusBar* statusBar = frame->GetStatusBar())
        statusBar->UpdateFromDocument(document);
}

void CKrWvAPIHelperImpl::UpdateActiveDocumentTabs()
{
    if (CKrNARDEKQTGate* gate = GetKrNARDEKQTGate())
        gate->UpdateActiveDocumentTitles();
}

void CKrWvAPIHelperImpl::MarkDockWidget(QWidget* widget)
{
    const CKrMainWindowState* state = GetKrMainWindowState();
    if (CKrDockWidget* dock = state ? state->FindDockWidgetAt(widget) : nullptr)
        dock->SetDefaultVisible(true);
}

// False has two meanings here: there is no gate, or the gate did not make the switch. A caller
// cannot tell them apart from the result.
bool CKrWvAPIHelperImpl::SetPaletteAutoHide(QWidget* widget, bool autoHide)
{
    CKrNARDEKQTGate* gate = GetKrNARDEKQTGate();
    return gate && gate->SwitchPaletteGroupAutohide(widget, autoHide);
}

bool CKrWvAPIHelperImpl::IsPaletteExpanded(QWidget* widget) const
{
    const CKrNARDEKQTGate* gate = GetKrNARDEKQTGate();
    return gate && gate->IsPaletteExpanded(widget);
}

// The engine lives for this one call: it takes all its input in the constructor, and the method
// then does the work. The polyline variants use another constructor, with a single id and no pick
// points. The chamfer methods follow the same pattern.
bool CKrWvAPIHelperImpl::FilletEntities(CKrDocument* document, OdDbBlockTableRecord* owner,
                                        const OdArray<OdDbObjectId>& ids, const OdArray<OdGePoint3d>& picks)
{
    CKrFilletEngine engine(document, owner, ids, picks);
    return engine.FilletEntities();
}

bool CKrWvAPIHelperImpl::ChamferEntities(CKrDocument* document, OdDbBlockTableRecord* owner,
                                         const OdArray<OdDbObjectId>& ids, const OdArray<OdGePoint3d>& picks)
{
    CKrChamferEngine engine(document, owner, ids, picks);
    return engine.ChamferEntities();
}

bool CKrWvAPIHelperImpl::FilletPolyline(CKrDocument* document, OdDbBlockTableRecord* owner,
                                        const OdDbObjectId& polyline)
{
    CKrFilletEngine engine(document, owner, polyline);
    return engine.FilletPolyline();
}

bool CKrWvAPIHelperImpl::ChamferPolyline(CKrDocument* document, OdDbBlockTableRecord* owner,
                                         const OdDbObjectId& polyline)
{
    CKrChamferEngine engine(document, owner, polyline);
    return engine.ChamferPolyline();
}

void CKrWvAPIHelperImpl::GetObjectText(void* object, QString& text)
{
    if (!object)
        return;
    // The cast from void* is unchecked, so the caller must pass a pointer that was a
    // CKrWvAPIItemOwner* when it became void*. With a null object or no associated item, text
    // keeps the value the caller gave it.
    const CKrWvAPIItemOwner* owner = static_cast<const CKrWvAPIItemOwner*>(object);
    if (const CKrWvAPITextItem* item = owner->GetAssociatedItem())
        text = item->GetText();
}

bool CKrWvAPIHelperImpl::CallObjectQuery(void* object)
{
    if (!object)
        return false;
    // dynamic_cast cannot start from void*, so the pointer first becomes the interface it must
    // have been passed as. Only then can the cast test for CKrWvAPIFlagObject; another
    // implementation of the interface answers false.
    auto* flagObject = dynamic_cast<CKrWvAPIFlagObject*>(static_cast<CKrWvAPIFlagInterface*>(object));
    return flagObject && flagObject->Query();
}

// Takes the same kind of pointer as CallObjectQuery. An object of another class is left alone
// without any report to the caller.
void CKrWvAPIHelperImpl::CallObjectSetter(void* object, bool value)
{
    if (!object)
        return;
    if (auto* flagObject = dynamic_cast<CKrWvAPIFlagObject*>(static_cast<CKrWvAPIFlagInterface*>(object)))
        flagObject->Set(value);
}

CKrString CKrWvAPIHelperImpl::GetProfileDisplayName(CKrString stored) const
{
    // This comparison is case-sensitive, while GetProfileStoredName searches without regard to
    // case. A stored name in other capitals is thus shown as it is, untranslated.
    if (stored == QLatin1String(kUnnamedProfile))
        return CKrString(unnamedProfileDisplayName());
    return stored;
}

// The reverse of GetProfileDisplayName. Only the translated unnamed-profile text needs mapping;
// other names are the same in both forms and return at once.
CKrString CKrWvAPIHelperImpl::GetProfileStoredName(CKrString display) const
{
    if (display != unnamedProfileDisplayName())
        return display;
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return display;
    std::vector<CKrString> names;
    services->GetProfileManager().GetAllProfileNames(names);
    // The display text is mapped back only if the profile list really holds the unnamed profile.
    // Otherwise a profile that a user happened to name like the translation keeps its own name.
    for (const CKrString& name : names)
    {
        // A match in other capitals, such as "<<Unnamed Profile>>", still returns the constant's
        // spelling, "<<unnamed profile>>", not the one in the list.
        if (name.compare(QLatin1String(kUnnamedProfile), Qt::CaseInsensitive) == 0)
            return CKrString(QString::fromLatin1(kUnnamedProfile));
    }
    return display;
}

bool CKrWvAPIHelperImpl::IsAcisEnabled() const { return KrResourcesFeatureAcis(); }

bool CKrWvAPIHelperImpl::LoadModeler() { return KrLoadModeler(); }

void CKrWvAPIHelperImpl::GetDefaultSaveFormat(int& fileType, int& version)
{
    std::shared_ptr<CKrFileData> data = CKrFileData::Create(CKrString());
    data->SetFileType(CKrFileData::kDwg);
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    // Without host services the index is 0, the same entry that the fallback below uses, so a run
    // without a host gets the first format offered.
    const int index = host ? host->getSAVEFILTERINDEX() : 0;
    const CKrSaveFormats formats(CKrSaveFormats::kAll);
    // An index past the formats offered here names no format: the first
    // one stands in for it.
    if (!formats.GetFileData(index, *data))
        formats.GetFileData(0, *data);
    // Type and version are read from the same data object after the lookup, so the pair describes
    // one format.
    fileType = data->GetFileType();
    version = data->GetFileVersion();
}

void CKrWvAPIHelperImpl::FirePropertyValueWillStart() { firePropertyValue(false); }

void CKrWvAPIHelperImpl::FirePropertyValueEnded() { firePropertyValue(true); }

void CKrWvAPIHelperImpl::SetMLeaderTolerance(OdDbObject* mleader, OdDbObject* fcf, int value)
{
    if (CKrDbExtension* hook = GetKrDbExtension())
        hook->krSetToleranceToMLeader(mleader, fcf, value);
}

OdDbObjectPtr CKrWvAPIHelperImpl::GetMLeaderTolerance(OdDbObject* mleader)
{
    CKrDbExtension* hook = GetKrDbExtension();
    // A null pointer is returned when no extension is registered, so the caller must test the
    // result before using it.
    return hook ? hook->krGetToleranceFromMLeader(mleader) : OdDbObjectPtr();
}

// Returns null when there is no picker access; a missing main frame only means that the dialog
// gets no parent widget.
CKrDialog* CKrWvAPIHelperImpl::CreateColorPicker(bool first, bool second)
{
    CKrColorPickerAccess* access = CKrColorPickerAccess::Get();
    if (!access)
        return nullptr;
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    // The second flag is passed on inverted: a call with (true, true) reaches CreatePicker as
    // (true, false). Keep the negation when changing either signature.
    return access->CreatePicker(frame ? frame->GetWidget() : nullptr, first, !second);
}

void CKrWvAPIHelperImpl::ReadPickedColor(CKrDialog* dialog, OdCmEntityColor& color)
{
    CKrColorPickerAccess* access = CKrColorPickerAccess::Get();
    QString text;
    // The order of the tests matters: GetColorText runs last, once dialog and access are known to
    // exist, and fills the text that is then parsed. If one of them fails, color keeps the
    // caller's value.
    if (dialog && access && access->GetColorText(dialog, text))
        KrReadColorText(text, color);
}

void CKrWvAPIHelperImpl::SetPickerColor(CKrDialog* dialog, OdCmEntityColor color)
{
    if (CKrColorPickerAccess* access = CKrColorPickerAccess::Get(); dialog && access)
        access->SetColor(dialog, color);
}

// Reads the whole file, has its signature verified and only then writes to content. Whenever the
// result is false, the caller's content is unchanged.
bool CKrWvAPIHelperImpl::ReadProtectedFile(const CKrString& path, QByteArray& content)
{
    QFile file(path);
    // The size is tested before reading, so an oversized file is refused without being loaded. A
    // file of exactly kMaxProtectedFileSize bytes passes, here and in the loop.
    if (!file.exists() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxProtectedFileSize)
        return false;
    QDataStream stream(&file);
    QByteArray data;
    char piece[1024];
    for (;;)
    {
        // readRawData returns a negative number on an error and 0 at the end of the data. The two
        // must stay apart, because a file cut short by an error would otherwise count as complete.
        const int read = stream.readRawData(piece, int(sizeof(piece)));
        if (read < 0)
            return false; // a read error: nothing half-read is used
        if (read == 0)
            break;
        data.append(piece, read);
        // Testing after each piece keeps the buffer at no more than 1024 bytes above the limit,
        // however fast the file grows.
        if (data.size() > kMaxProtectedFileSize)
            return false; // the file grew while it was read
    }
    // A crypt library or key set on this object takes precedence; the application's own library
    // and the built-in key are the defaults. The 64 hex digits of that key decode to the 32 bytes
    // of a raw Ed25519 public key.
    CKrCryptLib* crypt = m_crypt ? m_crypt : GetCKrCryptLib();
    const QByteArray key =
        m_protectedFileKey.isEmpty() ? QByteArray::fromHex(kProtectedFileKey) : m_protectedFileKey;
    QByteArray verified;
    if (!crypt->Verify(key, data, verified))
        return false;
    // The caller receives what Verify wrote to its output, not the raw bytes read from the file.
    content = verified;
    return true;
}

// --- help --------------------------------------------------------------------

namespace {
// Flags of the help service's calls made for a named file.
constexpr int kHelpFileFlags = 16;

// Each link from services to profile to system files may be absent. The result is then an empty
// name, which ShowHelp passes on as it is.
CKrString currentHelpFile()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;
    return files ? files->GetHelpFile() : CKrString();
}
} // namespace

bool CKrWvAPIHelperImpl::IsWebHelpEnabled() const { return GetKrHelp()->IsWebHelpEnable(); }

// The result is true regardless of what the help service does, as in the other three methods that
// open help. It does not tell whether help appeared.
bool CKrWvAPIHelperImpl::ShowHelp(int topic, int flags)
{
    CKrHelp* help = GetKrHelp();
    help->Help(currentHelpFile(), topic, help->IsWebHelpEnable(), nullptr, flags);
    return true;
}

bool CKrWvAPIHelperImpl::OpenHelpFile(CKrString file)
{
    GetKrHelp()->OpenHelp(file, true, nullptr, kHelpFileFlags);
    return true;
}

bool CKrWvAPIHelperImpl::ShowHelpInFile(int topic, CKrString file)
{
    CKrHelp* help = GetKrHelp();
    help->Help(file, topic, help->IsWebHelpEnable(), nullptr, kHelpFileFlags);
    return true;
}

bool CKrWvAPIHelperImpl::ShowHelpTopic(CKrString file, CKrString topic, int value)
{
    // Unlike ShowHelpInFile, this call passes a fixed false and does not ask IsWebHelpEnable, so
    // the web help setting plays no part in its arguments.
    GetKrHelp()->Help(file, topic, value, false, nullptr, kHelpFileFlags);
    return true;
}

// The service fills all three values in one call, and this method keeps just the first text.
// GetWebHelpSecondText makes a query of its own, so the two texts match only if the properties did
// not change in between.
CKrString CKrWvAPIHelperImpl::GetWebHelpFirstText() const
{
    int kind = 0;
    CKrString first, second;
    GetKrHelp()->GetWebHelpProperties(kind, first, second);
    return first;
}

CKrString CKrWvAPIHelperImpl::GetWebHelpSecondText() const
{
    int kind = 0;
    CKrString first, second;
    GetKrHelp()->GetWebHelpProperties(kind, first, second);
    return second;
}

// --- evaluation watchers -------------------------------------------------------

void CKrWvAPIHelperImpl::EvalWatchOn()
{
    // EvalWatchOff passes the same 3. The two numbers must stay equal, or switching off would not
    // undo this call.
    if (CKrEvalWatcherManager* manager = CKrEvalWatcherManager::Get())
        manager->SetWatching(3, true);
}

void CKrWvAPIHelperImpl::EvalWatchOff()
{
    if (CKrEvalWatcherManager* manager = CKrEvalWatcherManager::Get())
        manager->SetWatching(3, false);
}

void* CKrWvAPIHelperImpl::EvalWatchCall(void* argument)
{
    CKrEvalWatcherManager* manager = CKrEvalWatcherManager::Get();
    // Null may come from the call itself or mean that there is no manager.
    return manager ? manager->Call(argument) : nullptr;
}

// The count must not exceed the number of points that vertices refers to, since a bare pointer
// carries no length. The library's int result is returned unchanged.
int CKrWvAPIHelperImpl::IsPointInPolygon(const OdGePoint2d& point, const OdGePoint2d* vertices, int count,
                                         const OdGeTol& tolerance)
{
    return OdGeClipUtils::isPointBelongPoly(point, vertices, count, tolerance);
}

int CKrWvAPIHelperImpl::SelectObjects(CKrSelectionSet*& set, const CKrString& prompt, void* arrayArgument,
                                      const OdArray<OdGePoint3d>& points, void* lastArgument, int& removeFlags)
{
    constexpr int kNormal = 5100;
    constexpr int kError = -5001;
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = nullptr;
    if (services) {
        // An OdError from the document manager counts as having no active document and so ends in
        // kError below. Exceptions of other types still reach the caller.
        try {
            document = services->GetDocumentManager().GetActiveDocument();
        } catch (const OdError&) {
            document = nullptr;
        }
    }
    // Nothing was selected: a caller reading 5100 here would take its set,
    // unchanged, for the user's choice.
    CKrSelectionUserIO* io = document ? KrSelectionUserIO(document->GetUserIO()) : nullptr;
    if (!io || !set)
        return kError;
    // The first given point, or a point flagged absent.
    const bool pointPresent = !points.isEmpty();
    // Only the first point is used: for points {p0, p1}, p0 is passed and p1 is ignored. With an
    // empty array a default point is passed, and pointPresent tells the callee to disregard it.
    const OdGePoint3d point = pointPresent ? points[0] : OdGePoint3d();
    const OdGeMatrix3d identity;
    std::vector<OdGePoint3d> further;
    int result = io->SelectObjects(prompt, set, arrayArgument, &point, pointPresent, &identity, &further, 0,
                                   std::uint32_t(removeFlags), lastArgument);
    // Only a selection that ended normally falls back to what it found
    // through paper-space viewports; a cancel or an error stays what it is.
    if (result == kNormal && set->GetCount() == 0) {
        // The first non-empty result wins and the rest are not merged. With paper-space results of
        // 0, 3 and 2 objects, the set receives the three and the last result is not looked at.
        for (const CKrSelectionSet* paper : set->GetPaperSpaceResults()) {
            if (!paper || paper->GetCount() == 0)
                continue;
            // The ids are copied before the set is cleared, because the paper results were
            // obtained from that same set. Appending directly after Clear would depend on those
            // results surviving it.
            std::vector<OdDbObjectId> ids;
            for (int i = 0; i < paper->GetCount(); ++i)
                ids.push_back(paper->GetAt(i));
            set->Clear();
            for (const OdDbObjectId& id : ids)
                set->Append(id);
            result = kNormal;
            break;
        }
    }
    return result;
}
