// The C interface's operations on the dialog host's own dialogs: each
// passes its arguments to one operation of the host made at the
// attachment to a document; without a host (detached) -5001, nothing
// called. The narrow forms convert their texts with the locale's codec (a
// null text becomes an empty one). These operations neither clear nor set
// ERRNO.
#include "KrAPIRecords.h"
#include "KrHvtDialogs.h"
#include "KrHvtWrapper.h"
#include <cstring>
#include <string>

namespace krapihostops_detail {

// Gives the narrow forms a wide string of their own. Callers keep it in a named local, because the
// pointer from c_str() must stay valid until the host's operation returns.
std::wstring HostWide(const char* text) { return KrAPIText(text).toStdWString(); }

// The narrow output form: a wide buffer of the caller's length (starting
// empty) filled by the wide operation, its narrow form copied into the
// caller's buffer cut to length - 1 bytes with a zero, whatever the wide
// operation answered. A length below 1 writes nothing: -5001.
template <typename Wide>
int HostNarrowOutput(char* buffer, int length, Wide wide)
{
    // Checked before the length is cast to an unsigned size, where a negative one would become
    // huge.
    if (!buffer || length < 1)
        return -5001;
    // One character more than the wide operation is told of: for length 8 the buffer holds 9, and
    // the operation is given 8.
    std::wstring text(std::size_t(length) + 1, L'\0');
    const int result = wide(&text[0], length);
    // Ends the text even if the operation filled all its characters without a zero; for length 8
    // this is index 8, the spare one.
    text[std::size_t(length)] = L'\0';
    // Runs on failure too: if the wide operation wrote nothing, the text is still empty and so is
    // the caller's buffer. With length 1 there is room for the zero only.
    KrAPICopyToBuffer(KrAPIText(text.c_str()), buffer, length);
    return result;
}

} // namespace krapihostops_detail

using namespace krapihostops_detail;

// Converts the text, then leaves the check for a host to the wide form; most narrow forms here
// work this way.
int CHvtWrapper::HostLoadDialogA(const char* a0, int* a1)
{
    const std::wstring w0 = HostWide(a0);
    return HostLoadDialogW(w0.c_str(), a1);
}

int CHvtWrapper::HostLoadDialogW(const wchar_t* a0, int* a1)
{
    // Without a host `a1` is not written, so its value means something only when the call reached
    // the host.
    return m_dialogs ? m_dialogs->LoadDialog(a0, a1) : -5001;
}

int CHvtWrapper::HostUnloadDialog(int a0)
{
    return m_dialogs ? m_dialogs->UnloadDialog(a0) : -5001;
}

// Does not forward to the wide form: the callback has the narrow type, so the host's own narrow
// operation must receive it. Only the text is widened.
int CHvtWrapper::HostNewDialogA(const char* a0, int a1, hvt_dialog_callbackA a2, hvt_dialog* a3)
{
    const std::wstring w0 = HostWide(a0);
    return m_dialogs ? m_dialogs->NewDialogA(w0.c_str(), a1, a2, a3) : -5001;
}

int CHvtWrapper::HostNewDialogW(const wchar_t* a0, int a1, hvt_dialog_callbackW a2, hvt_dialog* a3)
{
    // The text goes on as given, so a null stays null here, while the narrow form turns it into an
    // empty text.
    return m_dialogs ? m_dialogs->NewDialogW(a0, a1, a2, a3) : -5001;
}

// As with HostNewDialogA, the narrow callback type calls for the host's narrow operation; the two
// added numbers pass unchanged between the callback and the output handle.
int CHvtWrapper::HostNewPositionedDialogA(const char* a0, int a1, hvt_dialog_callbackA a2, int a3, int a4, hvt_dialog* a5)
{
    const std::wstring w0 = HostWide(a0);
    return m_dialogs ? m_dialogs->NewPositionedDialogA(w0.c_str(), a1, a2, a3, a4, a5) : -5001;
}

int CHvtWrapper::HostNewPositionedDialogW(const wchar_t* a0, int a1, hvt_dialog_callbackW a2, int a3, int a4, hvt_dialog* a5)
{
    return m_dialogs ? m_dialogs->NewPositionedDialogW(a0, a1, a2, a3, a4, a5) : -5001;
}

int CHvtWrapper::HostStartDialog(hvt_dialog a0, int* a1)
{
    // The answer of the host is returned as it is, and `a1` stays untouched when there is no host.
    return m_dialogs ? m_dialogs->StartDialog(a0, a1) : -5001;
}

int CHvtWrapper::HostDoneDialog(hvt_dialog a0, int a1)
{
    return m_dialogs ? m_dialogs->DoneDialog(a0, a1) : -5001;
}

int CHvtWrapper::HostDonePositionedDialog(hvt_dialog a0, int a1, int* a2, int* a3)
{
    // Both output pointers go to the host unchecked here; neither is written when detached.
    return m_dialogs ? m_dialogs->DonePositionedDialog(a0, a1, a2, a3) : -5001;
}

int CHvtWrapper::HostTermDialog()
{
    return m_dialogs ? m_dialogs->TermDialog() : -5001;
}

// The third operation whose callback type keeps it from using the wide form. The callback is
// handed over unwrapped, so the host must tell narrow callbacks from wide ones.
int CHvtWrapper::HostActionTileA(hvt_dialog a0, const char* a1, hvt_dialog_callbackA a2)
{
    const std::wstring w1 = HostWide(a1);
    return m_dialogs ? m_dialogs->ActionTileA(a0, w1.c_str(), a2) : -5001;
}

int CHvtWrapper::HostActionTileW(hvt_dialog a0, const wchar_t* a1, hvt_dialog_callbackW a2)
{
    return m_dialogs ? m_dialogs->ActionTileW(a0, a1, a2) : -5001;
}

// Each text gets its own local, since both pointers must be valid at the same time. A null value
// arrives at the host as an empty text.
int CHvtWrapper::HostSetTileA(hvt_dialog a0, const char* a1, const char* a2)
{
    const std::wstring w1 = HostWide(a1);
    const std::wstring w2 = HostWide(a2);
    return HostSetTileW(a0, w1.c_str(), w2.c_str());
}

int CHvtWrapper::HostSetTileW(hvt_dialog a0, const wchar_t* a1, const wchar_t* a2)
{
    // Null texts are not replaced here, so the host sees a difference between a null and an empty
    // value that callers of the narrow form cannot express.
    return m_dialogs ? m_dialogs->SetTile(a0, a1, a2) : -5001;
}

int CHvtWrapper::HostGetTileA(hvt_dialog a0, const char* a1, char* a2, int a3)
{
    const std::wstring w1 = HostWide(a1);
    // The lambda may capture by reference because HostNarrowOutput runs it before returning, while
    // `w1` still exists. When detached, a valid buffer ends up holding an empty text along with
    // the -5001.
    return HostNarrowOutput(a2, a3, [&](wchar_t* wide, int length) { return HostGetTileW(a0, w1.c_str(), wide, length); });
}

int CHvtWrapper::HostGetTileW(hvt_dialog a0, const wchar_t* a1, wchar_t* a2, int a3)
{
    // Unlike the narrow form, this leaves the buffer as it was when there is no host.
    return m_dialogs ? m_dialogs->GetTile(a0, a1, a2, a3) : -5001;
}

int CHvtWrapper::HostClientDataTileA(hvt_dialog a0, const char* a1, void* a2)
{
    const std::wstring w1 = HostWide(a1);
    // Only the tile's text is converted; the client pointer is passed through without being read.
    return HostClientDataTileW(a0, w1.c_str(), a2);
}

int CHvtWrapper::HostClientDataTileW(hvt_dialog a0, const wchar_t* a1, void* a2)
{
    return m_dialogs ? m_dialogs->ClientDataTile(a0, a1, a2) : -5001;
}

int CHvtWrapper::HostModeTileA(hvt_dialog a0, const char* a1, short a2)
{
    const std::wstring w1 = HostWide(a1);
    return HostModeTileW(a0, w1.c_str(), a2);
}

int CHvtWrapper::HostModeTileW(hvt_dialog a0, const wchar_t* a1, short a2)
{
    return m_dialogs ? m_dialogs->ModeTile(a0, a1, a2) : -5001;
}

int CHvtWrapper::HostDimensionsTileA(hvt_dialog a0, const char* a1, short* a2, short* a3)
{
    const std::wstring w1 = HostWide(a1);
    // The two outputs are filled by the host through the caller's own pointers, so no copying back
    // is needed as it is for texts.
    return HostDimensionsTileW(a0, w1.c_str(), a2, a3);
}

int CHvtWrapper::HostDimensionsTileW(hvt_dialog a0, const wchar_t* a1, short* a2, short* a3)
{
    return m_dialogs ? m_dialogs->DimensionsTile(a0, a1, a2, a3) : -5001;
}

int CHvtWrapper::HostOperation22A(hvt_dialog a0, const char* a1, short a2)
{
    const std::wstring w1 = HostWide(a1);
    return HostOperation22W(a0, w1.c_str(), a2);
}

int CHvtWrapper::HostOperation22W(hvt_dialog a0, const wchar_t* a1, short a2)
{
    return m_dialogs ? m_dialogs->Operation22(a0, a1, a2) : -5001;
}

int CHvtWrapper::HostStartListA(hvt_dialog a0, const char* a1, short a2, short a3)
{
    // The converted text lives only for this call, so nothing may rely on its pointer during the
    // later HostAddList calls.
    const std::wstring w1 = HostWide(a1);
    return HostStartListW(a0, w1.c_str(), a2, a3);
}

int CHvtWrapper::HostStartListW(hvt_dialog a0, const wchar_t* a1, short a2, short a3)
{
    return m_dialogs ? m_dialogs->StartList(a0, a1, a2, a3) : -5001;
}

int CHvtWrapper::HostAddListA(const char* a0)
{
    const std::wstring w0 = HostWide(a0);
    return HostAddListW(w0.c_str());
}

// Takes neither a dialog nor a tile, so the list meant has to be known to the host already;
// HostStartList is the call that names one.
int CHvtWrapper::HostAddListW(const wchar_t* a0)
{
    return m_dialogs ? m_dialogs->AddList(a0) : -5001;
}

int CHvtWrapper::HostOperation25A(hvt_dialog a0, char* a1, int a2)
{
    // The text is output only, so there is nothing to widen first; length limits and the ending
    // zero come from HostNarrowOutput.
    return HostNarrowOutput(a1, a2, [&](wchar_t* wide, int length) { return HostOperation25W(a0, wide, length); });
}

int CHvtWrapper::HostOperation25W(hvt_dialog a0, wchar_t* a1, int a2)
{
    return m_dialogs ? m_dialogs->Operation25(a0, a1, a2) : -5001;
}

int CHvtWrapper::HostEndList()
{
    // Like HostAddList it names no list, so it depends on the host's state and on the order of the
    // calls.
    return m_dialogs ? m_dialogs->EndList() : -5001;
}

int CHvtWrapper::HostOperation27A(hvt_dialog a0, const char* a1, const char* a2)
{
    const std::wstring w1 = HostWide(a1);
    const std::wstring w2 = HostWide(a2);
    return HostOperation27W(a0, w1.c_str(), w2.c_str());
}

int CHvtWrapper::HostOperation27W(hvt_dialog a0, const wchar_t* a1, const wchar_t* a2)
{
    return m_dialogs ? m_dialogs->Operation27(a0, a1, a2) : -5001;
}

int CHvtWrapper::HostOperation28A(hvt_dialog a0, const char* a1, const char* a2)
{
    const std::wstring w1 = HostWide(a1);
    const std::wstring w2 = HostWide(a2);
    return HostOperation28W(a0, w1.c_str(), w2.c_str());
}

int CHvtWrapper::HostOperation28W(hvt_dialog a0, const wchar_t* a1, const wchar_t* a2)
{
    return m_dialogs ? m_dialogs->Operation28(a0, a1, a2) : -5001;
}

// The five untyped pointers pass in the same order and unread; their types are a matter between
// caller and host that the compiler cannot check.
int CHvtWrapper::HostOperation29A(hvt_dialog a0, const char* a1, void* a2, void* a3, void* a4, void* a5, void* a6)
{
    const std::wstring w1 = HostWide(a1);
    return HostOperation29W(a0, w1.c_str(), a2, a3, a4, a5, a6);
}

int CHvtWrapper::HostOperation29W(hvt_dialog a0, const wchar_t* a1, void* a2, void* a3, void* a4, void* a5, void* a6)
{
    return m_dialogs ? m_dialogs->Operation29(a0, a1, a2, a3, a4, a5, a6) : -5001;
}

int CHvtWrapper::HostOperation30A(hvt_dialog a0, const char* a1, short a2, int a3, int a4, int a5, int a6)
{
    const std::wstring w1 = HostWide(a1);
    return HostOperation30W(a0, w1.c_str(), a2, a3, a4, a5, a6);
}

int CHvtWrapper::HostOperation30W(hvt_dialog a0, const wchar_t* a1, short a2, int a3, int a4, int a5, int a6)
{
    // The short and the four ints are forwarded without a range check, so any limits are the
    // host's.
    return m_dialogs ? m_dialogs->Operation30(a0, a1, a2, a3, a4, a5, a6) : -5001;
}

int CHvtWrapper::HostStartImageA(hvt_dialog a0, const char* a1)
{
    const std::wstring w1 = HostWide(a1);
    return HostStartImageW(a0, w1.c_str());
}

// Names the dialog and the tile for the image; the fill, vector and slide calls below carry
// neither.
int CHvtWrapper::HostStartImageW(hvt_dialog a0, const wchar_t* a1)
{
    return m_dialogs ? m_dialogs->StartImage(a0, a1) : -5001;
}

int CHvtWrapper::HostOperation32(hvt_dialog a0)
{
    return m_dialogs ? m_dialogs->Operation32(a0) : -5001;
}

// Without a dialog or tile argument, the image drawn into must come from the host's own state.
int CHvtWrapper::HostFillImage(int a0, int a1, int a2, short a3, short a4)
{
    return m_dialogs ? m_dialogs->FillImage(a0, a1, a2, a3, a4) : -5001;
}

int CHvtWrapper::HostVectorImage(int a0, int a1, int a2, short a3, short a4)
{
    return m_dialogs ? m_dialogs->VectorImage(a0, a1, a2, a3, a4) : -5001;
}

int CHvtWrapper::HostSlideImageA(short a0, short a1, short a2, short a3, const char* a4)
{
    const std::wstring w4 = HostWide(a4);
    // The four shorts come before the text in this group of operations, so the text is the last
    // argument to convert.
    return HostSlideImageW(a0, a1, a2, a3, w4.c_str());
}

int CHvtWrapper::HostSlideImageW(short a0, short a1, short a2, short a3, const wchar_t* a4)
{
    return m_dialogs ? m_dialogs->SlideImage(a0, a1, a2, a3, a4) : -5001;
}

int CHvtWrapper::HostOperation36A(short a0, short a1, short a2, short a3, const char* a4)
{
    const std::wstring w4 = HostWide(a4);
    return HostOperation36W(a0, a1, a2, a3, w4.c_str());
}

int CHvtWrapper::HostOperation36W(short a0, short a1, short a2, short a3, const wchar_t* a4)
{
    return m_dialogs ? m_dialogs->Operation36(a0, a1, a2, a3, a4) : -5001;
}

int CHvtWrapper::HostOperation37A(short a0, short a1, short a2, short a3, const char* a4)
{
    const std::wstring w4 = HostWide(a4);
    return HostOperation37W(a0, a1, a2, a3, w4.c_str());
}

int CHvtWrapper::HostOperation37W(short a0, short a1, short a2, short a3, const wchar_t* a4)
{
    return m_dialogs ? m_dialogs->Operation37(a0, a1, a2, a3, a4) : -5001;
}

int CHvtWrapper::HostOperation38A(short a0, short a1, short a2, short a3, const char* a4)
{
    const std::wstring w4 = HostWide(a4);
    return HostOperation38W(a0, a1, a2, a3, w4.c_str());
}

int CHvtWrapper::HostOperation38W(short a0, short a1, short a2, short a3, const wchar_t* a4)
{
    return m_dialogs ? m_dialogs->Operation38(a0, a1, a2, a3, a4) : -5001;
}

// The only one of this group with two texts; each is widened into its own local so both outlast
// the forwarded call.
int CHvtWrapper::HostOperation39A(short a0, short a1, short a2, short a3, const char* a4, const char* a5)
{
    const std::wstring w4 = HostWide(a4);
    const std::wstring w5 = HostWide(a5);
    return HostOperation39W(a0, a1, a2, a3, w4.c_str(), w5.c_str());
}

int CHvtWrapper::HostOperation39W(short a0, short a1, short a2, short a3, const wchar_t* a4, const wchar_t* a5)
{
    return m_dialogs ? m_dialogs->Operation39(a0, a1, a2, a3, a4, a5) : -5001;
}
