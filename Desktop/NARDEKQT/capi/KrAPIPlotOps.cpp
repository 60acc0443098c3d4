// The C interface's operations on plot devices, profile values, bitmaps:
// the plot devices and their media names as the plot settings validator
// lists them, an image file as a bitmap of the program's image table, and
// the values of the current profile's settings store.
#include "KrAPIBitmaps.h"
#include "KrAPIRecords.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrPlotConfigManager.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSettings.h"
#include "KrSystemServices.h"
#include "OdDbDatabase.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdError.h"
#include <QImage>
#include <QMap>
#include <cstring>
#include <map>
#include <mutex>

namespace KrAPIPlotOpsLocal {

// Stored images by handle. Handles count up from 1 and are not reused after a release, so 0 never
// names an image and a stale handle finds nothing instead of a newer image. `mutex` guards both
// the map and the counter.
struct BitmapTable
{
    std::mutex mutex;
    std::map<std::int64_t, QImage> images;
    std::int64_t next = 1;
};

// The table is built on first use, which C++ makes thread-safe, so no start-up order matters.
BitmapTable& Bitmaps()
{
    static BitmapTable table;
    return table;
}

// Appends the names as string records behind the caller's head (a list
// already there is kept in front).
int AppendNames(const QStringList& names, hvt_resbufW** head)
{
    // The new records are gathered in a chain of their own, so a failure halfway releases just
    // these and leaves the caller's list as it was.
    hvt_resbufW* added = nullptr;
    for (const QString& name : names) {
        hvt_valueW value{};
        const std::wstring text = name.toStdWString();
        // `value` only points into `text`, which lives until the end of this pass.
        value.rstring = const_cast<wchar_t*>(text.c_str());
        if (KrAPIAppendW(&added, 5005, 5005, value) != 0) {
            KrAPIReleaseW(added);
            return -5001;
        }
    }
    // No names and no earlier list leave the head null, and the result is still 5100.
    if (!*head) {
        *head = added;
    } else {
        hvt_resbufW* last = *head;
        while (last->rbnext)
            last = last->rbnext;
        last->rbnext = added;
    }
    return 5100;
}

// Null without services, without a host, or when the host's validator doesn't offer the extended
// interface; the callers answer -5001 then.
OdDbPlotSettingsValidator2* Validator()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host ? dynamic_cast<OdDbPlotSettingsValidator2*>(host->plotSettingsValidator()) : nullptr;
}

// The current profile's settings store when an active document with a
// user-input service is there; null otherwise.
CKrSettings* ProfileSettings()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    CKrDocument* document = services->GetDocumentManager().GetActiveDocument();
    if (!document || !document->GetUserIO())
        return nullptr;
    // An OdError from the profile manager becomes null here, so the callers treat it like a
    // missing profile.
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        return profile ? &profile->GetSettings() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

} // namespace KrAPIPlotOpsLocal

using namespace KrAPIPlotOpsLocal;

// Converts to premultiplied 32-bit ARGB, so the table holds one pixel format whatever the source
// had. The first image stored gets handle 1, the next 2.
std::int64_t KrAPIStoreBitmap(const QImage& image)
{
    BitmapTable& table = Bitmaps();
    std::lock_guard<std::mutex> lock(table.mutex);
    const std::int64_t handle = table.next++;
    table.images[handle] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return handle;
}

// An unknown handle gives a null QImage. The image returned is a value of its own: a later replace
// or release of the handle doesn't change it.
QImage KrAPIBitmapImage(std::int64_t handle)
{
    BitmapTable& table = Bitmaps();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.images.find(handle);
    return found == table.images.end() ? QImage() : found->second;
}

// Swaps the image under a handle that stays valid for its holders. An unknown handle is refused,
// not added.
bool KrAPIReplaceBitmap(std::int64_t handle, const QImage& image)
{
    BitmapTable& table = Bitmaps();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.images.find(handle);
    if (found == table.images.end())
        return false;
    found->second = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

// True only when the handle was in the table, so a second release of the same handle answers
// false.
bool KrAPIReleaseBitmap(std::int64_t handle)
{
    BitmapTable& table = Bitmaps();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.images.erase(handle) != 0;
}

// Asks for the wide list even when `devices` is null, so that call can still answer 5100, where
// the wide form refuses null. The wide list starts empty: `*devices` is set to a new chain, not
// extended.
int CKrAPIImpl::GetPlotDevicesA(hvt_resbufA** devices)
{
    ResetErrno();
    hvt_resbufW* wide = nullptr;
    const int result = GetPlotDevicesW(&wide);
    if (result == 5100 && devices) {
        hvt_resbufA* narrow = wide ? ConvertChainToA(wide, 0) : nullptr;
        *devices = narrow;
    }
    KrAPIReleaseW(wide);
    return result;
}

// Requires an active document whose database has a current layout, although the device list is
// then read from the validator without either.
int CKrAPIImpl::GetPlotDevicesW(hvt_resbufW** devices)
{
    ResetErrno();
    if (!devices)
        return -5001;
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (database.isNull() || database->currentLayoutId().isNull())
        return -5001;
    // The refresh has to come before the list is read. Without a manager the list is taken as it
    // stands.
    if (CKrPlotConfigManager* manager = GetPlotConfigManager())
        manager->Refresh(15);
    OdDbPlotSettingsValidator2* validator = Validator();
    if (!validator)
        return -5001;
    QStringList names;
    for (const OdString& name : validator->plotDeviceList())
        names << QString(name);
    return AppendNames(names, devices);
}

int CKrAPIImpl::GetMediaNamesA(const char* device, hvt_resbufA** media)
{
    ResetErrno();
    hvt_resbufW* wide = nullptr;
    const std::wstring name = KrAPIText(device).toStdWString();
    // A null device is passed on as null; the converted string's pointer would never be null and
    // would slip past the wide form's check.
    const int result = GetMediaNamesW(device ? name.c_str() : nullptr, &wide);
    if (result == 5100 && media)
        *media = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return result;
}

int CKrAPIImpl::GetMediaNamesW(const wchar_t* device, hvt_resbufW** media)
{
    ResetErrno();
    if (!device || !media)
        return -5001;
    if (CKrPlotConfigManager* manager = GetPlotConfigManager())
        manager->Refresh(15);
    OdDbPlotSettingsValidator2* validator = Validator();
    if (!validator)
        return -5001;
    // A temporary plot settings object, created only to carry the device: the validator lists
    // media for the device set in it, and no layout's settings are touched.
    const OdDbPlotSettingsPtr settings = OdRxObjectImpl<OdDbPlotSettings>::createObject();
    if (validator->setPlotCfgName(settings.get(), OdString(KrAPIText(device)), OdString()) != eOk)
        return -5001;
    OdArray<OdString> canonical;
    if (validator->canonicalMediaNameList(settings.get(), canonical) != eOk)
        return -5001;
    // Keyed by the name users see, letter case ignored; a later canonical
    // name of the same key replaces the earlier.
    QMap<QString, QString> byLocale;
    // The map also sets the order: names come out sorted by their lower-case form, not as the
    // validator listed them. "ISO A3" followed by "iso a3" share the key "iso a3" and give one
    // entry, "iso a3". Media without a name to show are left out.
    for (const OdString& name : canonical) {
        const QString shown = validator->getLocaleMediaName(settings.get(), name);
        if (shown.isEmpty())
            continue;
        const QString key = shown.toLower();
        byLocale.remove(key);
        byLocale.insert(key, shown);
    }
    return AppendNames(byLocale.values(), media);
}

int CKrAPIImpl::LoadBitmapA(const char* file, std::int64_t* bitmap)
{
    const std::wstring wide = KrAPIText(file).toStdWString();
    return LoadBitmapW(file ? wide.c_str() : nullptr, bitmap);
}

// `*bitmap` is written only on success. The image then stays in the table until its handle is
// passed to KrAPIReleaseBitmap.
int CKrAPIImpl::LoadBitmapW(const wchar_t* file, std::int64_t* bitmap)
{
    if (!file || !bitmap)
        return -5001;
    // QImage reports a missing or undecodable file as a null image, not as an exception.
    const QImage image(KrAPIText(file));
    if (image.isNull())
        return -5001;
    *bitmap = KrAPIStoreBitmap(image);
    return 5100;
}

int CKrAPIImpl::GetProfileValueA(const char* group, const char* key, hvt_resbufA** value)
{
    ResetErrno();
    if (!value)
        return -5001;
    hvt_resbufW* wide = nullptr;
    const std::wstring wideGroup = KrAPIText(group).toStdWString();
    const std::wstring wideKey = KrAPIText(key).toStdWString();
    const int result =
        GetProfileValueW(group ? wideGroup.c_str() : nullptr, key ? wideKey.c_str() : nullptr, &wide);
    if (result == 5100) {
        *value = ConvertChainToA(wide, 0);
        // A failed narrow conversion turns the 5100 into -5001, leaving `*value` null.
        if (!*value) {
            KrAPIReleaseW(wide);
            return -5001;
        }
    }
    KrAPIReleaseW(wide);
    return result;
}

// Reads an existing value as one new record that the caller must release. A missing group or key
// is an error, and `*value` is untouched on each failure.
int CKrAPIImpl::GetProfileValueW(const wchar_t* group, const wchar_t* key, hvt_resbufW** value)
{
    if (!group || !key || !value)
        return -5001;
    CKrSettings* settings = ProfileSettings();
    const CKrString groupName(KrAPIText(group));
    const CKrString keyName(KrAPIText(key));
    if (!settings || !settings->ContainsGroup(groupName) || !settings->ContainsKey(groupName, keyName))
        return -5001;
    const int kind = settings->GetValueType(groupName, keyName);
    const OdResBufPtr stored = settings->GetValueAsResBuf(groupName, keyName, kind);
    if (stored.isNull())
        return -5001;
    hvt_valueW out{};
    int type = 0;
    // `bytes` and `text` are declared outside the switch because `out` keeps pointers into them
    // until the record is appended.
    QByteArray bytes;
    std::wstring text;
    // The stored kind picks the record type: 1 gives a 5010 integer, 3 a 5001 real, 4 a 5005
    // string, 5 a 5022 binary chunk. Other kinds are refused.
    switch (kind) {
    case 1:
        type = 5010;
        out.rlong = stored->getInt32();
        break;
    case 3:
        type = 5001;
        out.rreal = stored->getDouble();
        break;
    case 4:
        type = 5005;
        text = QString(stored->getString()).toStdWString();
        out.rstring = const_cast<wchar_t*>(text.c_str());
        break;
    case 5:
        type = 5022;
        bytes = stored->getBinaryChunk();
        // `clen` has 16 bits: 32767 bytes still fit, while 32768 would turn into a negative
        // length.
        if (bytes.size() > 32767)
            return -5001;
        out.rbinary.clen = std::int16_t(bytes.size());
        out.rbinary.buf = bytes.data();
        break;
    default:
        return -5001;
    }
    hvt_resbufW* record = nullptr;
    if (KrAPIAppendW(&record, type, type, out) != 0)
        return -5001;
    *value = record;
    return 5100;
}

int CKrAPIImpl::SetProfileValueA(const char* group, const char* key, const hvt_resbufA* value)
{
    ResetErrno();
    hvt_resbufW* wide = value ? ConvertToW(value, 0) : nullptr;
    // Tells a failed conversion from a null `value`, which goes on to the wide form and is refused
    // there.
    if (value && !wide)
        return -5001;
    const std::wstring wideGroup = KrAPIText(group).toStdWString();
    const std::wstring wideKey = KrAPIText(key).toStdWString();
    const int result = SetProfileValueW(group ? wideGroup.c_str() : nullptr, key ? wideKey.c_str() : nullptr, wide);
    KrAPIReleaseW(wide);
    return result;
}

// Changes values that already exist and creates neither groups nor keys. Only the first record of
// `value` is read.
int CKrAPIImpl::SetProfileValueW(const wchar_t* group, const wchar_t* key, const hvt_resbufW* value)
{
    if (!group || !key || !value)
        return -5001;
    CKrSettings* settings = ProfileSettings();
    const CKrString groupName(KrAPIText(group));
    const CKrString keyName(KrAPIText(key));
    if (!settings || !settings->ContainsGroup(groupName) || !settings->ContainsKey(groupName, keyName))
        return -5001;
    const int kind = settings->GetValueType(groupName, keyName);
    OdResBufPtr buffer;
    // Record type and stored kind must match exactly, with no conversion between numbers: a 5010
    // integer for a value of kind 3 answers -5001 and leaves the setting alone. For binary data a
    // negative length is refused, and a null buffer is stored as an empty chunk whatever its
    // length says.
    if (value->restype == 5001 && kind == 3)
        buffer = OdResBuf::newRb(kRtReal, value->resval.rreal);
    else if (value->restype == 5005 && kind == 4)
        buffer = OdResBuf::newRb(kRtString, OdString(KrAPIText(value->resval.rstring)));
    else if (value->restype == 5010 && kind == 1)
        buffer = OdResBuf::newRb(kRtLong, OdInt32(value->resval.rlong));
    else if (value->restype == 5022 && kind == 5 && value->resval.rbinary.clen >= 0)
        buffer = OdResBuf::newRb(kDxfBinaryChunk,
                                 QByteArray(value->resval.rbinary.buf ? value->resval.rbinary.buf : "",
                                            value->resval.rbinary.buf ? value->resval.rbinary.clen : 0));
    else
        return -5001;
    settings->SetValueFromResBuf(groupName, keyName, buffer);
    return 5100;
}
