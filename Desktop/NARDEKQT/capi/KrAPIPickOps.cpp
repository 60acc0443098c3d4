// The C interface's operations on entity picking: the interface's slots over
// the picks of KrHvtPickOps.cpp (wide texts are UTF-32, the picks take
// UTF-16; narrow texts are the locale's).
#include "KrAPIRecords.h"
#include "KrHvtWrapper.h"
#include <string>

namespace krApiPickOps {
// Copies both words of the picked name. A null `words` means the caller doesn't want the name, and
// the pick's result still stands.
void writeName(const OdAdsName& name, hvt_name words)
{
    if (words) {
        words[0] = name.id[0];
        words[1] = name.id[1];
    }
}

// Shared body of the plain and the Ex pick, which differ only in `ex`. When `containers` is given,
// its owner takes over the list and must release it; name and list are handed out whatever the
// result code is.
int pickNested(CHvtWrapper& api, const wchar_t* prompt, hvt_name entity, double point[3], int pickFlag,
               double matrix[4][4], hvt_resbufW** containers, bool ex)
{
    if (containers)
        *containers = nullptr;
    // Held in a local because the pick gets a pointer into this text.
    const std::u16string text = KrAPIText(prompt).toStdU16String();
    OdAdsName picked;
    hvt_resbufW* list = nullptr;
    // Takes the place of a null `matrix`, so the pick has a 4x4 array to work with in either case;
    // what it leaves there is dropped on return.
    double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const int result =
        api.PickNestedEntity(text.c_str(), picked, point, pickFlag, matrix ? matrix : identity, &list, ex);
    writeName(picked, entity);
    // With no one to take the list, it has to be released here or it would leak.
    if (containers)
        *containers = list;
    else
        KrAPIReleaseW(list);
    return result;
}
} // namespace krApiPickOps

int CHvtWrapper::PickEntityA(const char* prompt, hvt_name entity, double point[3])
{
    const std::wstring text = KrAPIText(prompt).toStdWString();
    return PickEntityW(text.c_str(), entity, point);
}

int CHvtWrapper::PickEntityW(const wchar_t* prompt, hvt_name entity, double point[3])
{
    const std::u16string text = KrAPIText(prompt).toStdU16String();
    OdAdsName picked;
    const int result = PickEntity(text.c_str(), picked, point);
    krApiPickOps::writeName(picked, entity);
    return result;
}

int CHvtWrapper::PickNestedEntityA(const char* prompt, hvt_name entity, double point[3], int pickFlag,
                                   double matrix[4][4], hvt_resbufA** containers)
{
    const std::wstring text = KrAPIText(prompt).toStdWString();
    // The wide list is requested even when `containers` is null. The caller gets a converted
    // narrow chain, and the wide one is released below in both cases.
    hvt_resbufW* wide = nullptr;
    const int result = PickNestedEntityW(text.c_str(), entity, point, pickFlag, matrix, &wide);
    if (containers)
        *containers = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return result;
}

int CHvtWrapper::PickNestedEntityW(const wchar_t* prompt, hvt_name entity, double point[3], int pickFlag,
                                   double matrix[4][4], hvt_resbufW** containers)
{
    return krApiPickOps::pickNested(*this, prompt, entity, point, pickFlag, matrix, containers, false);
}

int CHvtWrapper::PickNestedEntityExA(const char* prompt, hvt_name entity, double point[3], int pickFlag,
                                     double matrix[4][4], hvt_resbufA** containers, int reserved, void** reservedOut)
{
    const std::wstring text = KrAPIText(prompt).toStdWString();
    hvt_resbufW* wide = nullptr;
    const int result =
        PickNestedEntityExW(text.c_str(), entity, point, pickFlag, matrix, &wide, reserved, reservedOut);
    if (containers)
        *containers = wide ? ConvertChainToA(wide, 0) : nullptr;
    KrAPIReleaseW(wide);
    return result;
}

// The two reserved arguments are unnamed and ignored, so `reservedOut` is never written.
int CHvtWrapper::PickNestedEntityExW(const wchar_t* prompt, hvt_name entity, double point[3], int pickFlag,
                                     double matrix[4][4], hvt_resbufW** containers, int, void**)
{
    return krApiPickOps::pickNested(*this, prompt, entity, point, pickFlag, matrix, containers, true);
}
