// The C interface's image libraries, drawing-file previews, the main
// window's handles, the help of LISP-defined commands, translated texts,
// the size of extended data and the list of loaded applications.
#include "KrAPIBitmaps.h"
#include "KrAPIRecords.h"
#include "KrApplications.h"
#include "KrCommand.h"
#include "KrDocumentManager.h"
#include "KrHvtWrapper.h"
#include "KrLISPKernel.h"
#include "KrLISPObject.h"
#include "KrMainFrame.h"
#include "KrPreviewBitmap.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdEdCommandStack.h"
#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <string>

namespace krapiimageops_detail {

// The result is an owned string. A null text comes out empty, so forms that must tell null from
// empty test the original pointer again.
std::wstring ImageWide(const char* text) { return KrAPIText(text).toStdWString(); }

// The size of an extended-data list, by the items' types; `narrowSize`
// counts a string's characters in their narrow form.
template <typename Record>
int ExtendedDataSize(const Record* list, bool narrowSize)
{
    // A leading -3 record is only a header and is stepped over; it adds nothing to the size.
    if (list && list->restype == -3)
        list = list->rbnext;
    if (!list)
        return 0;
    // A lone record, such as an application name with no data, counts as 0.
    if (!list->rbnext)
        return 0;
    // The first record is read as a string before its type is looked at, so the list has to begin
    // with the application's name. Names are compared in upper case.
    const QString application = KrAPIText(list->resval.rstring).toUpper();
    QSet<QString> counted;
    bool furtherSeen = false;
    // The 3 covers the first application. A name followed by one 1010 and one 1040 record gives 3
    // + 25 + 9 = 37.
    int size = 3;
    for (const Record* r = list; r; r = r->rbnext) {
        switch (r->restype) {
        case 1000: {
            const QString text = KrAPIText(r->resval.rstring);
            // For "abc" the wide count is 2 * 3 + 3 = 9 and the narrow one 3 + 3 = 6, if each
            // letter takes one byte.
            size += narrowSize ? int(KrAPINarrow(text).size()) + 3 : 2 * int(text.size()) + 3;
            break;
        }
        case 1001: {
            const QString name = KrAPIText(r->resval.rstring).toUpper();
            // Repeated names cost nothing: the names A, B, C, B give 3 for A, 0 for B, 3 for C and
            // 0 for the second B, so 6.
            if (name == application || counted.contains(name))
                break;
            // The first further name adds nothing, every later one 3.
            if (furtherSeen)
                size += 3;
            furtherSeen = true;
            counted.insert(name);
            break;
        }
        case 1002: size += 2; break;
        case 1003:
        case 1070: size += 3; break;
        case 1004: size += int(r->resval.rbinary.clen) + 3; break;
        case 1005:
        case 1040:
        case 1041:
        case 1042: size += 9; break;
        case 1010:
        case 1011:
        case 1012:
        case 1013: size += 25; break;
        case 1071: size += 5; break;
        default: break;
        }
    }
    return size;
}

} // namespace krapiimageops_detail

using namespace krapiimageops_detail;

int CKrAPIImpl::DrawFilePreviewA(const char* file, std::int64_t target, std::int64_t reserved)
{
    const std::wstring wide = ImageWide(file);
    // Null is passed on as null, because the wide form refuses a null file but would try to load
    // an empty name.
    return DrawFilePreviewW(file ? wide.c_str() : nullptr, target, reserved);
}

// The first value names the bitmap (a handle of the interface's bitmap
// table) that receives the preview; the second, the device of the Windows
// form, has no counterpart here and is not used.
int CKrAPIImpl::DrawFilePreviewW(const wchar_t* file, std::int64_t target, std::int64_t /*reserved*/)
{
    ResetErrno();
    if (!file)
        return -5001;
    CKrPreviewBitmap* preview = CKrPreviewBitmap::Create();
    int result = -5001;
    if (preview->Load(CKrString(KrAPIText(file)))) {
        // A handle that names no bitmap gets nothing drawn, and says so.
        QImage picture = KrAPIBitmapImage(target);
        // The preview is drawn into a local image, and the table's bitmap is replaced only once
        // that has succeeded.
        if (preview->Draw(picture) && KrAPIReplaceBitmap(target, picture))
            result = 5100;
    }
    // Reached on success and failure alike, which pairs it with Create.
    preview->Release();
    return result;
}

int CHvtWrapper::GetMainWindowHandles(std::int64_t* mainWindow, std::int64_t* workspace)
{
    ResetErrno();
    // Both pointers are required, even though the workspace may end up not being written.
    if (!mainWindow || !workspace)
        return -5001;
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    // A nonzero handle also proves that `frame` is not null, which the workspace query below
    // relies on.
    const quintptr handle = frame ? frame->GetWindowHandle() : 0;
    // Without a main window there is no handle to give.
    if (!handle)
        return -5001;
    *mainWindow = std::int64_t(handle);
    // In the top-level-windows mode there is no workspace: its argument
    // stays as the caller gave it.
    if (const quintptr area = frame->GetWorkspaceHandle())
        *workspace = std::int64_t(area);
    // Success says nothing about the workspace, so a caller should preset it to recognise that
    // none was given.
    return 5100;
}

int CHvtWrapper::SetLispCommandHelpA(const char* command, const char* file, const char* topic)
{
    const std::wstring name = ImageWide(command);
    const std::wstring help = ImageWide(file);
    const std::wstring subject = ImageWide(topic);
    // Keeps a null argument null instead of passing the empty text made from it.
    return SetLispCommandHelpW(command ? name.c_str() : nullptr, file ? help.c_str() : nullptr,
                               topic ? subject.c_str() : nullptr);
}

int CHvtWrapper::SetLispCommandHelpW(const wchar_t* command, const wchar_t* file, const wchar_t* topic)
{
    ResetErrno();
    // The command is looked up in upper case, so the caller may write its name in either case.
    const QString name = KrAPIText(command).toUpper();
    const QString subject = KrAPIText(topic);
    // Only the commands of this document's LISP: without a document there
    // are none.
    if (name.isEmpty() || subject.isEmpty() || !m_document)
        return -5001;
    const OdEdCommandStackPtr stack = odedRegCmds();
    if (!stack)
        return -5001;
    OdEdCommandPtr found;
    try {
        found = stack->lookupCmd(OdString(name), 3,
                                 OdString(CKrLISPKernel::GetLISPGroupName(m_document->GetDocumentId())));
    } catch (const OdError&) {
        // A lookup that throws is reported as a plain failure, so no exception crosses the C
        // interface from here.
        return -5001;
    }
    // Only a CKrCommand can hold help; a null or a command of another class gives null from the
    // cast and ends in -5001.
    auto* lispCommand = dynamic_cast<CKrCommand*>(found.get());
    // An empty file is allowed through, unlike an empty command or topic, and SetHelp decides
    // whether to accept it.
    if (!lispCommand || !lispCommand->SetHelp(CKrString(KrAPIText(file)), CKrString(subject)))
        return -5001;
    return 5100;
}

int CHvtWrapper::AddImageLibraryA(const char* library, const char* image, const char* file, short type)
{
    // The temporary strings last until the end of the whole call, so their pointers stay valid
    // inside the wide form.
    return AddImageLibraryW(ImageWide(library).c_str(), ImageWide(image).c_str(), ImageWide(file).c_str(), type);
}

int CHvtWrapper::AddImageLibraryW(const wchar_t* library, const wchar_t* image, const wchar_t* file, short type)
{
    ResetErrno();
    // The type is reinterpreted as unsigned, so -1 is handed over as 65535; GetImageTypeW casts
    // back the other way.
    return CKrImages::KCLB_AddImageLib(KrAPIText(library), KrAPIText(image), KrAPIText(file),
                                       static_cast<unsigned short>(type))
               ? 5100
               : -5001;
}

short CHvtWrapper::GetImageTypeA(const char* library, const char* image)
{
    return GetImageTypeW(ImageWide(library).c_str(), ImageWide(image).c_str());
}

short CHvtWrapper::GetImageTypeW(const wchar_t* library, const wchar_t* image)
{
    ResetErrno();
    return static_cast<short>(CKrImages::KCLB_GetImageType(KrAPIText(library), KrAPIText(image)));
}

int CHvtWrapper::DeleteImageLibraryA(const char* library, const char* image)
{
    return DeleteImageLibraryW(ImageWide(library).c_str(), ImageWide(image).c_str());
}

int CHvtWrapper::DeleteImageLibraryW(const wchar_t* library, const wchar_t* image)
{
    ResetErrno();
    return CKrImages::KCLB_DelImageLib(KrAPIText(library), KrAPIText(image)) ? 5100 : -5001;
}

int CHvtWrapper::TranslateTextA(const char* context, const char* source, char* buffer, int size)
{
    ResetErrno();
    // Qt's translate takes UTF-8, not the locale's encoding, so the narrow texts are decoded first
    // and encoded again. Both arrays must outlive the call that uses their data.
    const QByteArray c = KrAPIText(context).toUtf8();
    const QByteArray s = KrAPIText(source).toUtf8();
    KrAPICopyToBuffer(QCoreApplication::translate(c.constData(), s.constData()), buffer, size);
    return 5100;
}

int CHvtWrapper::TranslateTextW(const wchar_t* context, const wchar_t* source, wchar_t* buffer, int size)
{
    ResetErrno();
    // The wide texts themselves: no narrow form loses characters on the way.
    const QByteArray c = KrAPIText(context).toUtf8();
    const QByteArray s = KrAPIText(source).toUtf8();
    // When no translation is found Qt gives back the source text, so the buffer then receives that
    // and the result is still 5100.
    KrAPICopyToBuffer(QCoreApplication::translate(c.constData(), s.constData()), buffer, size);
    return 5100;
}

int CHvtWrapper::GetXDataSizeW(const hvt_resbufW* list, int* size)
{
    ResetErrno();
    if (!list || !size)
        return -5001;
    *size = ExtendedDataSize(list, false);
    return 5100;
}

int CHvtWrapper::GetXDataSizeA(const hvt_resbufA* list, int* size)
{
    ResetErrno();
    if (!list || !size)
        return -5001;
    *size = ExtendedDataSize(list, true);
    return 5100;
}

int CHvtWrapper::GetLoadedApplicationsA(unsigned mask, hvt_resbufA** list)
{
    // Lets the wide form refuse the null, so ERRNO is reset and the error code is the same in both
    // forms.
    if (!list)
        return GetLoadedApplicationsW(mask, nullptr);
    hvt_resbufW* wide = nullptr;
    const int result = GetLoadedApplicationsW(mask, &wide);
    *list = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return result;
}

int CHvtWrapper::GetLoadedApplicationsW(unsigned mask, hvt_resbufW** list)
{
    ResetErrno();
    if (!list)
        return -5001;
    *list = nullptr;
    // The low three bits choose the sources and 0x100 asks for bare file names. A mask of 0 means
    // all three sources, 0x102 only the second with names cut, and 0x100 alone none, which gives
    // an empty list and 5100.
    unsigned sources = mask & 7u;
    if (!sources)
        sources = (mask & 0x100u) ? 0u : 7u;
    // Names are gathered in source order and not compared, so one reported by two sources appears
    // twice.
    QStringList names;
    if (sources & 1u) {
        // Without a document or an engine there is nothing of this source.
        CKrLISPKernel* kernel = m_document ? m_document->GetLISPKernel() : nullptr;
        if (CKrLISP* engine = kernel ? kernel->GetEngine() : nullptr) {
            std::vector<std::wstring> loaded;
            engine->GetLoadedApplications(loaded);
            for (const std::wstring& name : loaded)
                names << QString::fromStdWString(name);
        }
    }
    if (sources & 2u)
        if (OdRxDynamicLinker* linker = odrxDynamicLinker())
            for (const OdString& name : linker->loadedModuleNames())
                names << QString(name);
    if (sources & 4u) {
        CKrSystemServices* services = GetKrSystemServices();
        CKrApplications* applications = nullptr;
        // GetApplications may throw; that counts as having nothing from this source, and the names
        // already gathered are kept.
        try {
            applications = services ? &services->GetApplications() : nullptr;
        } catch (const OdError&) {
            applications = nullptr;
        }
        for (int i = 0; applications && i < applications->GetAppInfoCount(); ++i) {
            const CKrAppInfo* app = applications->GetAppInfo(i);
            // Only entries of type 1 in state 2 or 5 are listed, and their paths are put in upper
            // case, unlike the names of the other sources.
            if (app && app->GetAppType() == 1 && (app->GetState() == 2 || app->GetState() == 5))
                names << QString(app->GetModulePath()).toUpper();
        }
    }
    hvt_resbufW* result = nullptr;
    // Each name is a copy, so cutting it to its file name leaves the gathered list alone.
    for (QString name : names) {
        if (mask & 0x100u)
            name = QFileInfo(QDir::fromNativeSeparators(name)).fileName();
        wchar_t* copy = KrAPINewStringW(name);
        hvt_valueW value{};
        value.rstring = copy;
        // A failed text allocation is turned into the same failure as a failed append, so one
        // check below handles both.
        const int appended = copy ? KrAPIAppendW(&result, 5005, 5005, value) : -1;
        KrAPIFree(copy);
        if (appended != 0) {
            // No partial list is given out: the chain built so far is released and the caller's
            // pointer keeps the null set at the start.
            KrAPIReleaseW(result);
            return -5000;
        }
    }
    *list = result;
    return 5100;
}
