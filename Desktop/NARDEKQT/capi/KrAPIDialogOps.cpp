// The C interface's DCL dialog operations: each passes its arguments to
// the DCL library's function and answers its result; the narrow forms
// convert their texts with the locale's codec (a null text becomes an
// empty one). The document's LISP engine is told of new dialogs, of a
// dialog that ended and of the end of all dialogs; without an engine
// nobody is told. These operations neither clear nor set ERRNO.
#include "KrAPIRecords.h"
#include "KrDCL.h"
#include "KrDocumentManager.h"
#include "KrHvtWrapper.h"
#include "KrLISPKernel.h"
#include "KrLISPObject.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <string>

namespace krapidialogops_detail {

// The wide text comes back by value. Callers keep it in a local variable because the pointer from
// c_str() is good only while that string lives.
std::wstring DclWide(const char* text) { return KrAPIText(text).toStdWString(); }

// The narrow output form: a wide buffer of the caller's length (starting
// empty) filled by the wide operation, its narrow form copied into the
// caller's buffer cut to length - 1 bytes with a zero, whatever the wide
// operation answered. A length below 1 writes nothing: -5001.
template <typename Wide>
int DclNarrowOutput(char* buffer, int length, Wide wide)
{
    // Tested before the wide operation runs, so a null buffer or a length such as 0 never reaches
    // the DCL library.
    if (!buffer || length < 1)
        return -5001;
    // One element more than the length passed on: for a length of 8 there are nine, with indices 0
    // to 8, so the last one lies outside what the operation is told it may fill. The zeros make an
    // operation that writes nothing yield an empty text.
    std::wstring text(std::size_t(length) + 1, L'\0');
    const int result = wide(&text[0], length);
    // Ends the text even if the operation used all its characters without a zero; otherwise
    // reading through c_str() would run past the end.
    text[std::size_t(length)] = L'\0';
    KrAPICopyToBuffer(KrAPIText(text.c_str()), buffer, length);
    // The code of the wide operation goes back unchanged, so a caller sees its failure although
    // the buffer has been written.
    return result;
}

} // namespace krapidialogops_detail

using namespace krapidialogops_detail;

// Walks from document to kernel to engine and answers null as soon as one is absent. Callers must
// test the result before each use.
CKrLISP* CHvtWrapper::DialogEngine() const
{
    CKrLISPKernel* kernel = m_document ? m_document->GetLISPKernel() : nullptr;
    return kernel ? kernel->GetEngine() : nullptr;
}

// Shared tail of the four operations that create a dialog. The handle is read through the pointer
// only after 5100 and only if the pointer is not null; the result passes through unchanged, so the
// callers can return it directly.
int CHvtWrapper::TellCreated(int result, hvt_dialog* dialog)
{
    if (result == 5100 && dialog)
        if (CKrLISP* engine = DialogEngine())
            engine->DialogCreated(*dialog);
    return result;
}

// Does not go through NewDialogW, unlike most narrow forms, because the callback has the narrow
// type and the library takes it by a function of its own. Only the name is converted.
int CHvtWrapper::NewDialogA(const char* a0, int a1, hvt_dialog_callbackA a2, hvt_dialog* a3)
{
    const std::wstring name = DclWide(a0);
    return TellCreated(dlg_new_dialogA(name.c_str(), a1, a2, a3), a3);
}

int CHvtWrapper::NewDialogW(const wchar_t* a0, int a1, hvt_dialog_callbackW a2, hvt_dialog* a3)
{
    return TellCreated(dlg_new_dialogW(a0, a1, a2, a3), a3);
}

// A null path reaches LoadDialogW as an empty text, so the message for a refused file then shows
// an empty name.
int CHvtWrapper::LoadDialogA(const char* a0, int* a1)
{
    const std::wstring w0 = DclWide(a0);
    return LoadDialogW(w0.c_str(), a1);
}

int CHvtWrapper::LoadDialogW(const wchar_t* a0, int* a1)
{
    // The result is kept because the message is only a side effect: without system services
    // nothing is written, and the caller still gets the library's code.
    const int result = dlg_load_dialog(a0, a1);
    // The library refuses a file with its reason: the user reads it in the
    // history, on a line of its own (what LISP prints next starts the next
    // line).
    if (result != 5100)
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteMessage(
                CKrString(QCoreApplication::translate("CHvtWrapper", "The dialog file \"%1\" cannot be loaded: %2.")
                              .arg(a0 ? QString::fromWCharArray(a0) : QString(),
                                   QString::fromStdWString(KrDCLLoadError()))),
                m_document);
    return result;
}

int CHvtWrapper::UnloadDialog(int a0)
{
    return dlg_unload_dialog(a0);
}

// The engine is told of the end only if its active dialog is the same after the library call as
// before it. If that changed during the call, for instance from one dialog to none, DialogEnded is
// left out.
int CHvtWrapper::StartDialog(hvt_dialog a0, int* a1)
{
    CKrLISP* engine = DialogEngine();
    void* before = engine ? engine->GetActiveDialog() : nullptr;
    const int result = dlg_start_dialog(a0, a1);
    // Looked up again, since the engine found before the library call need not be the document's
    // engine after it. The earlier dialog pointer is only compared, never followed.
    engine = DialogEngine();
    if (engine && engine->GetActiveDialog() == before)
        engine->DialogEnded();
    return result;
}

// The engine is not told here; StartDialog does that once dlg_start_dialog has returned.
int CHvtWrapper::DoneDialog(hvt_dialog a0, int a1)
{
    return dlg_done_dialog(a0, a1);
}

int CHvtWrapper::NewPositionedDialogA(const char* a0, int a1, hvt_dialog_callbackA a2, int a3, int a4, hvt_dialog* a5)
{
    const std::wstring name = DclWide(a0);
    return TellCreated(dlg_new_positioned_dialogA(name.c_str(), a1, a2, a3, a4, a5), a5);
}

int CHvtWrapper::NewPositionedDialogW(const wchar_t* a0, int a1, hvt_dialog_callbackW a2, int a3, int a4, hvt_dialog* a5)
{
    return TellCreated(dlg_new_positioned_dialogW(a0, a1, a2, a3, a4, a5), a5);
}

int CHvtWrapper::DonePositionedDialog(hvt_dialog a0, int a1, int* a2, int* a3)
{
    return dlg_done_positioned_dialog(a0, a1, a2, a3);
}

// The engine hears of the end after the library call, whatever code the library answered.
int CHvtWrapper::TermDialog()
{
    const int result = dlg_term_dialog();
    if (CKrLISP* engine = DialogEngine())
        engine->DialogsTerminated();
    return result;
}

// The converted key stays alive until StartListW has returned. A null key arrives there as an
// empty text, whereas a null given to StartListW itself is passed on as null.
int CHvtWrapper::StartListA(hvt_dialog a0, const char* a1, short a2, short a3)
{
    const std::wstring w1 = DclWide(a1);
    return StartListW(a0, w1.c_str(), a2, a3);
}

int CHvtWrapper::StartListW(hvt_dialog a0, const wchar_t* a1, short a2, short a3)
{
    return dlg_start_list(a0, a1, a2, a3);
}

int CHvtWrapper::AddListA(const char* a0)
{
    const std::wstring w0 = DclWide(a0);
    return AddListW(w0.c_str());
}

int CHvtWrapper::AddListW(const wchar_t* a0)
{
    return dlg_add_list(a0);
}

// The lambda may capture by reference because DclNarrowOutput runs it before returning. The length
// counts characters on the wide side but bytes on the narrow side: with a3 at 4, three letters of
// two bytes each make 6 bytes, of which at most 3 are kept.
int CHvtWrapper::GetListStringA(hvt_dialog a0, const char* a1, char* a2, int a3, int a4)
{
    const std::wstring w1 = DclWide(a1);
    return DclNarrowOutput(a2, a3, [&](wchar_t* wide, int length) { return GetListStringW(a0, w1.c_str(), wide, length, a4); });
}

int CHvtWrapper::GetListStringW(hvt_dialog a0, const wchar_t* a1, wchar_t* a2, int a3, int a4)
{
    return dlg_get_list_string(a0, a1, a2, a3, a4);
}

int CHvtWrapper::EndList()
{
    return dlg_end_list();
}

int CHvtWrapper::GetAttrA(hvt_dialog a0, const char* a1, const char* a2, char* a3, int a4)
{
    const std::wstring w1 = DclWide(a1);
    const std::wstring w2 = DclWide(a2);
    return DclNarrowOutput(a3, a4, [&](wchar_t* wide, int length) { return GetAttrW(a0, w1.c_str(), w2.c_str(), wide, length); });
}

int CHvtWrapper::GetAttrW(hvt_dialog a0, const wchar_t* a1, const wchar_t* a2, wchar_t* a3, int a4)
{
    return dlg_get_attr(a0, a1, a2, a3, a4);
}

int CHvtWrapper::GetAttrStringA(hvt_tile a0, const char* a1, char* a2, int a3)
{
    const std::wstring w1 = DclWide(a1);
    return DclNarrowOutput(a2, a3, [&](wchar_t* wide, int length) { return GetAttrStringW(a0, w1.c_str(), wide, length); });
}

int CHvtWrapper::GetAttrStringW(hvt_tile a0, const wchar_t* a1, wchar_t* a2, int a3)
{
    return dlg_get_attr_string(a0, a1, a2, a3);
}

int CHvtWrapper::GetTileA(hvt_dialog a0, const char* a1, char* a2, int a3)
{
    const std::wstring w1 = DclWide(a1);
    return DclNarrowOutput(a2, a3, [&](wchar_t* wide, int length) { return GetTileW(a0, w1.c_str(), wide, length); });
}

int CHvtWrapper::GetTileW(hvt_dialog a0, const wchar_t* a1, wchar_t* a2, int a3)
{
    return dlg_get_tile(a0, a1, a2, a3);
}

// Both texts are converted, so a null value is passed on as an empty text.
int CHvtWrapper::SetTileA(hvt_dialog a0, const char* a1, const char* a2)
{
    const std::wstring w1 = DclWide(a1);
    const std::wstring w2 = DclWide(a2);
    return SetTileW(a0, w1.c_str(), w2.c_str());
}

int CHvtWrapper::SetTileW(hvt_dialog a0, const wchar_t* a1, const wchar_t* a2)
{
    return dlg_set_tile(a0, a1, a2);
}

// Calls the library directly, since the narrow callback type does not fit ActionTileW; the key is
// wide in both forms.
int CHvtWrapper::ActionTileA(hvt_dialog a0, const char* a1, hvt_dialog_callbackA a2)
{
    const std::wstring key = DclWide(a1);
    return dlg_action_tileA(a0, key.c_str(), a2);
}

int CHvtWrapper::ActionTileW(hvt_dialog a0, const wchar_t* a1, hvt_dialog_callbackW a2)
{
    return dlg_action_tileW(a0, a1, a2);
}

int CHvtWrapper::ModeTileA(hvt_dialog a0, const char* a1, short a2)
{
    const std::wstring w1 = DclWide(a1);
    return ModeTileW(a0, w1.c_str(), a2);
}

int CHvtWrapper::ModeTileW(hvt_dialog a0, const wchar_t* a1, short a2)
{
    return dlg_mode_tile(a0, a1, a2);
}

// Only the key needs converting; the two short results are written straight through the caller's
// pointers.
int CHvtWrapper::DimensionsTileA(hvt_dialog a0, const char* a1, short* a2, short* a3)
{
    const std::wstring w1 = DclWide(a1);
    return DimensionsTileW(a0, w1.c_str(), a2, a3);
}

int CHvtWrapper::DimensionsTileW(hvt_dialog a0, const wchar_t* a1, short* a2, short* a3)
{
    return dlg_dimensions_tile(a0, a1, a2, a3);
}

int CHvtWrapper::StartImageA(hvt_dialog a0, const char* a1)
{
    const std::wstring w1 = DclWide(a1);
    return StartImageW(a0, w1.c_str());
}

int CHvtWrapper::StartImageW(hvt_dialog a0, const wchar_t* a1)
{
    return dlg_start_image(a0, a1);
}

int CHvtWrapper::FillImage(int a0, int a1, int a2, short a3, short a4)
{
    return dlg_fill_image(a0, a1, a2, a3, a4);
}

int CHvtWrapper::SlideImageA(short a0, short a1, short a2, short a3, const char* a4)
{
    const std::wstring w4 = DclWide(a4);
    return SlideImageW(a0, a1, a2, a3, w4.c_str());
}

int CHvtWrapper::SlideImageW(short a0, short a1, short a2, short a3, const wchar_t* a4)
{
    return dlg_slide_image(a0, a1, a2, a3, a4);
}

int CHvtWrapper::VectorImage(int a0, int a1, int a2, short a3, short a4)
{
    return dlg_vector_image(a0, a1, a2, a3, a4);
}

int CHvtWrapper::EndImage()
{
    return dlg_end_image();
}

// The data pointer is handed on as it is. Only the key is converted, so both forms can use the
// same library function.
int CHvtWrapper::ClientDataTileA(hvt_dialog a0, const char* a1, void* a2)
{
    const std::wstring key = DclWide(a1);
    return dlg_client_data_tile(a0, key.c_str(), a2);
}

int CHvtWrapper::ClientDataTileW(hvt_dialog a0, const wchar_t* a1, void* a2)
{
    return dlg_client_data_tile(a0, a1, a2);
}

// The tile is given by its handle, so there is no key to convert, only the text that comes back.
int CHvtWrapper::GetTileKeyA(hvt_tile a0, char* a1, int a2)
{
    return DclNarrowOutput(a1, a2, [&](wchar_t* wide, int length) { return GetTileKeyW(a0, wide, length); });
}

int CHvtWrapper::GetTileKeyW(hvt_tile a0, wchar_t* a1, int a2)
{
    return dlg_get_tile_key(a0, a1, a2);
}

// Takes the client data as a wide text instead of a plain pointer, through a separate library
// function.
int CHvtWrapper::ClientDataTileS(hvt_dialog a0, const wchar_t* a1, const wchar_t* a2)
{
    return dlg_client_data_tileS(a0, a1, a2);
}
