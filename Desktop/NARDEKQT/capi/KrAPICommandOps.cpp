// The C interface's operations on commands: running a typed list or a chain
// through the document's command processing, marking commands undefined
// and defined again, translating a name between its global and local form,
// and the command context's flag of the interface.
#include "KrAPIRecords.h"
#include "KrCommandExpression.h"
#include "KrCommandToken.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrHvtWrapper.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdCodePage.h"
#include "OdDbDatabase.h"
#include "OdEdCommandStack.h"
#include "OdError.h"
#include <cstring>
#include <memory>

namespace KrAPICommandOpsLocal {

// Keeps the document alive for the scope when the document manager knows it.
std::shared_ptr<CKrDocument> HoldDocument(CKrDocument* document)
{
    // An empty pointer is no error for the callers: they go on without holding the document.
    CKrSystemServices* services = GetKrSystemServices();
    if (!document || !services)
        return {};
    try {
        return services->GetDocumentManager().GetDocumentRef(document);
    } catch (const OdError&) {
        return {};
    }
}

// How a typed list ended: built, refused (a kind it may not hold, a null
// pointer), out of memory, or unbalanced list brackets.
enum class ListEnd
{
    Built,
    Refused,
    OutOfMemory,
    Unbalanced,
};

// Reads the typed items after `type` into a new chain of the form's width.
// Texts are copied whole; a point, name or text given as null refuses the
// list.
template <class Record, class Value, class Char>
ListEnd ReadTypedList(CKrAPIImpl& api, int type, va_list args, double elevation, Record** chain,
                      int (*append)(Record**, int, int, const Value&, Record**))
{
    *chain = nullptr;
    // Goes up by one for 5016 and down by one for 5017; it is compared with zero once the list has
    // ended.
    int nesting = 0;
    // A type of 0 or one whose kind is 5000 ends the list. Each turn has to take exactly the
    // arguments that belong to its type, or the following types would be read from the wrong
    // place.
    for (; type != 0; type = va_arg(args, int)) {
        const int kind = api.GetResultType(type);
        if (kind == 5000)
            break;
        Value value;
        // Kinds that carry no argument, such as 5014, are appended with this zeroed value.
        std::memset(static_cast<void*>(&value), 0, sizeof value);
        // What is stored can differ from what was passed: kinds 5002 and 5020 replace both the
        // code and the kind below.
        int code = type;
        int appendKind = kind;
        switch (kind) {
        case 5001:
        case 5004: {
            const double real = va_arg(args, double);
            std::memcpy(&value.rreal, &real, sizeof real);
            break;
        }
        case 5002:
        case 5008:
        case 5009: {
            // Kind 5002 is a flat point: two doubles are read and the elevation becomes the third,
            // so {3, 4} at elevation 2.5 is stored as (3, 4, 2.5) of type 5009. Being 5009
            // already, it is not adjusted again in RunCommandListW.
            const double* point = va_arg(args, const double*);
            if (!point)
                return ListEnd::Refused;
            double copy[3] = {point[0], point[1], kind == 5002 ? elevation : point[2]};
            std::memcpy(&value.rpoint, copy, sizeof copy);
            if (kind == 5002) {
                code = 5009;
                appendKind = 5009;
            }
            break;
        }
        case 5003: {
            // Variable arguments promote a short to int, so an int must be read and then narrowed;
            // 70000 would be stored as 4464.
            const std::int16_t small = std::int16_t(va_arg(args, int));
            std::memcpy(&value.rint, &small, sizeof small);
            break;
        }
        case 5010: {
            const std::int32_t integer = std::int32_t(va_arg(args, int));
            std::memcpy(&value.rlong, &integer, sizeof integer);
            break;
        }
        case 5005:
        case 5020: {
            Char* text = va_arg(args, Char*);
            if (!text)
                return ListEnd::Refused;
            std::memcpy(&value.rstring, &text, sizeof text);
            // Stored with type code 0 but appended the way a 5005 text is.
            if (kind == 5020) {
                code = 0;
                appendKind = 5005;
            }
            break;
        }
        case 5006:
        case 5007: {
            // The name comes by address, and the pointer must lead to as many bytes as rlname
            // holds.
            const std::int64_t* name = va_arg(args, const std::int64_t*);
            if (!name)
                return ListEnd::Refused;
            std::memcpy(&value.rlname, name, sizeof value.rlname);
            break;
        }
        case 5022: {
            // Two arguments, the length first. The length is cut to 16 bits, so 40000 turns into
            // -25536 and refuses the list; a null pointer is accepted with length 0.
            const std::int16_t length = std::int16_t(va_arg(args, int));
            char* bytes = va_arg(args, char*);
            if (length < 0 || (length > 0 && !bytes))
                return ListEnd::Refused;
            std::memcpy(&value.rbinary.clen, &length, sizeof length);
            std::memcpy(&value.rbinary.buf, &bytes, sizeof bytes);
            break;
        }
        case 5016:
            ++nesting;
            break;
        case 5017:
            --nesting;
            break;
        // Nothing is read from the arguments for these kinds.
        case 5014:
        case 5018:
        case 5019:
        case 5021:
        case -3:
            break;
        default:
            // Without knowing the kind there is no telling how large its argument is, so the rest
            // of the list cannot be read either.
            return ListEnd::Refused;
        }
        // The records appended so far stay in *chain on failure, which is why the callers release
        // it for every ending.
        if (append(chain, code, appendKind, value, nullptr) != 0)
            return ListEnd::OutOfMemory;
    }
    return nesting == 0 ? ListEnd::Built : ListEnd::Unbalanced;
}

} // namespace KrAPICommandOpsLocal

using namespace KrAPICommandOpsLocal;

int CHvtWrapper::RunCommandVA(int type, va_list args)
{
    ResetErrno();
    // Held until return, so the document outlasts the command run even if the manager lets go of
    // it meanwhile.
    const std::shared_ptr<CKrDocument> held = HoldDocument(GetDocument());
    // An empty typed list runs nothing, whereas a null chain given to RunCommandListW sends a
    // cancel.
    if (type == 0)
        return 5000;
    hvt_resbufA* chain = nullptr;
    va_list copy;
    // Reading from a copy leaves the caller's argument list where it was, since passing a va_list
    // on can let the callee advance it.
    va_copy(copy, args);
    const ListEnd end = ReadTypedList<hvt_resbufA, hvt_valueA, char>(*this, type, copy, ElevationOf(GetDatabaseUnchecked()),
                                                                    &chain, &KrAPIAppendA);
    va_end(copy);
    // Refused and OutOfMemory set an error number; Unbalanced reports -5001 with the number still
    // reset.
    switch (end) {
    case ListEnd::Refused:
        KrAPIReleaseA(chain);
        SetErrno(22);
        return -5001;
    case ListEnd::OutOfMemory:
        KrAPIReleaseA(chain);
        SetErrno(81);
        return -5000;
    case ListEnd::Unbalanced:
        KrAPIReleaseA(chain);
        return -5001;
    case ListEnd::Built:
        break;
    }
    const int result = RunCommandListA(chain);
    // RunCommandListA works on a converted chain of its own, so this one is still ours to release.
    KrAPIReleaseA(chain);
    return result;
}

int CHvtWrapper::RunCommandA(int type, ...)
{
    ResetErrno();
    va_list args;
    va_start(args, type);
    const int result = RunCommandVA(type, args);
    va_end(args);
    return result;
}

// Follows the same steps as RunCommandVA, but its chain is wide from the start and goes to
// RunCommandListW without a conversion.
int CHvtWrapper::RunCommandVW(int type, va_list args)
{
    ResetErrno();
    const std::shared_ptr<CKrDocument> held = HoldDocument(GetDocument());
    if (type == 0)
        return 5000;
    hvt_resbufW* chain = nullptr;
    va_list copy;
    va_copy(copy, args);
    const ListEnd end = ReadTypedList<hvt_resbufW, hvt_valueW, wchar_t>(
        *this, type, copy, ElevationOf(GetDatabaseUnchecked()), &chain, &KrAPIAppendW);
    va_end(copy);
    switch (end) {
    case ListEnd::Refused:
        KrAPIReleaseW(chain);
        SetErrno(22);
        return -5001;
    case ListEnd::OutOfMemory:
        KrAPIReleaseW(chain);
        SetErrno(81);
        return -5000;
    case ListEnd::Unbalanced:
        KrAPIReleaseW(chain);
        return -5001;
    case ListEnd::Built:
        break;
    }
    const int result = RunCommandListW(chain);
    KrAPIReleaseW(chain);
    return result;
}

int CHvtWrapper::RunCommandW(int type, ...)
{
    ResetErrno();
    va_list args;
    va_start(args, type);
    const int result = RunCommandVW(type, args);
    va_end(args);
    return result;
}

int CHvtWrapper::RunCommandListA(const hvt_resbufA* list)
{
    ResetErrno();
    const std::shared_ptr<CKrDocument> held = HoldDocument(GetDocument());
    hvt_resbufW* wide = list ? ConvertChainToW(list, 0) : nullptr;
    // A null list is passed on as null and ends as a cancel; a null result counts as out of memory
    // only when there was a list to convert.
    if (list && !wide) {
        SetErrno(81);
        return -5000;
    }
    const int result = RunCommandListW(wide);
    KrAPIReleaseW(wide);
    return result;
}

// The other run calls end here. The list is copied, its flat points and angles are adjusted, the
// copy is turned into an OdResBuf chain and sent to the command processing, and the type of the
// answer decides the result.
int CHvtWrapper::RunCommandListW(const hvt_resbufW* list)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabaseUnchecked();
    // The caller's chain stays as it was given: the points and angles are
    // adjusted in a copy, so a list run twice runs the same values.
    hvt_resbufW* copy = nullptr;
    if (list) {
        const int copied = KrAPICopyChainW(list, &copy);
        if (copied != 5100) {
            if (copied == -5000)
                SetErrno(81);
            return copied;
        }
    }
    const double elevation = ElevationOf(database);
    // -1 means there is no database, and then angles stay as given; a database without AUNITS
    // counts as 0.
    int angleUnits = -1;
    if (database) {
        const OdResBufPtr units = database->findHeaderVar(OdString("AUNITS"));
        angleUnits = units.isNull() ? 0 : int(units->getInt16());
    }
    for (hvt_resbufW* record = copy; record; record = record->rbnext) {
        if (record->restype == 5002) {
            record->restype = 5009;
            record->resval.rpoint[2] = elevation;
        } else if (record->restype == 5004 && angleUnits >= 0) {
            // Converted into a separate variable, so an angle that ConvertAngle turns down keeps
            // its value.
            double converted = 0.0;
            if (CKrUtils::ConvertAngle(converted, record->resval.rreal, angleUnits))
                record->resval.rreal = converted;
        }
    }

    // The scope opens before the chain is converted and is closed by hand right after the send, so
    // it covers both steps.
    CHvtSelectionSets* sets = GetSelectionSets();
    std::unique_ptr<CHvtDeferredReleaseScope> deferred;
    if (sets)
        deferred = std::make_unique<CHvtDeferredReleaseScope>(*sets);

    OdResBuf* converted = nullptr;
    // With no list the conversion counts as done and converted stays null, which leads to the
    // cancel below.
    const int conversion = copy ? HvtToOdResBuf(copy, &converted, 0) : 5100;
    KrAPIReleaseW(copy);
    // Attaching takes over the reference without adding one. It happens before the conversion
    // result is checked, so a chain left by a failed conversion is released too.
    OdResBufPtr chain;
    if (converted)
        chain = OdResBufPtr(converted, kOdRxObjAttach);
    if (conversion != 5100)
        return -5001;
    // Remembered because a cancel we sent ourselves must not be reported as the user's.
    const bool sentCancel = chain.isNull();
    if (sentCancel)
        chain = OdResBuf::newRb(kRtCancel);

    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return -5001;
    CKrExpressionParserData data;
    data.setFlag(1, 1);
    const OdResBufPtr answer = services->SendStringToExecute(GetDocument(), &data, chain);
    deferred.reset();

    int result = -5001;
    // No answer counts as success. -5002 is success after our own cancel and is passed on
    // otherwise; other types give -5001.
    const int answerType = answer.isNull() ? 5100 : answer->restype();
    if (answerType == 5000 || answerType == 5100)
        result = 5100;
    else if (answerType == -5002)
        result = sentCancel ? 5100 : -5002;

    const CKrHostAppServices* host = services->GetHostAppServices();
    // Bit 0 of DEVOPTIONS holds back the display update: a value of 2 still updates, 3 does not.
    // The update does not depend on the result of the run.
    const bool noDeviceUpdate = host && (host->getDEVOPTIONS() & 1) != 0;
    if (!noDeviceUpdate) {
        // Asked for anew, as the current document may have changed during the run.
        if (CKrDocument* document = GetDocument()) {
            if (CKrDisplayDeviceBase* device = document->GetDevice())
                device->Update();
        }
    }
    return result;
}

int CHvtWrapper::SetCommandContextFlag(int flag)
{
    ResetErrno();
    // The application-wide object has no command context: the flag is
    // kept nowhere, as there is no command for it to mark.
    if (CKrDocument* document = GetDocument()) {
        if (CKrCommandContext* context = document->GetCommandContext())
            context->SetApiCommandFlag(flag);
    }
    return 5100;
}

namespace KrAPICommandOpsLocal {

// The command stays on the stack and gets or loses its undefined mark, so redefining finds it
// through the same lookup by global or local name.
int UndefineByName(const QString& name, bool undefine)
{
    const OdEdCommandStackPtr stack = odedRegCmds();
    const OdEdCommandPtr command =
        stack.isNull() ? OdEdCommandPtr()
                       : stack->lookupCmd(OdString(name), OdEdCommandStack::kGlobalNames | OdEdCommandStack::kLocalNames);
    if (command.isNull())
        return -5001;
    command->undefine(undefine);
    return 5100;
}

} // namespace KrAPICommandOpsLocal

int CHvtWrapper::RedefineCommandA(const char* command)
{
    ResetErrno();
    return UndefineByName(KrAPIText(command), false);
}

int CHvtWrapper::RedefineCommandW(const wchar_t* command)
{
    ResetErrno();
    return UndefineByName(KrAPIText(command), false);
}

int CHvtWrapper::UndefineCommandA(const char* command)
{
    ResetErrno();
    return UndefineByName(KrAPIText(command), true);
}

int CHvtWrapper::UndefineCommandW(const wchar_t* command)
{
    ResetErrno();
    return UndefineByName(KrAPIText(command), true);
}

// Answers with the global name whichever form was given, unlike GetCommandNameW, which turns one
// form into the other. Once translated is known to be valid it is cleared, so a later failure
// leaves null there.
int CHvtWrapper::GetCommandNameA(const char* command, char** translated)
{
    ResetErrno();
    if (!translated)
        return -5001;
    *translated = nullptr;
    if (!command)
        return -5001;
    // Names of the narrow form are UTF-8 here (the kit's code page 46),
    // whatever the locale.
    const QString name = QString::fromUtf8(command);
    const OdEdCommandStackPtr stack = odedRegCmds();
    const OdEdCommandPtr found =
        stack.isNull() ? OdEdCommandPtr()
                       : stack->lookupCmd(OdString(name), OdEdCommandStack::kGlobalNames | OdEdCommandStack::kLocalNames);
    if (found.isNull())
        return -5001;
    const QByteArray global = QString(found->globalName()).toUtf8();
    // One byte more for the closing zero, which QByteArray keeps behind its data and the copy
    // below takes along: a name of 4 bytes takes 5.
    char* copy = static_cast<char*>(KrAPIAlloc(std::size_t(global.size()) + 1));
    if (!copy)
        return -5001;
    std::memcpy(copy, global.constData(), std::size_t(global.size()) + 1);
    *translated = copy; // freed with the interface's FreeStringA
    return 5100;
}

int CHvtWrapper::GetCommandNameW(const wchar_t* command, wchar_t** translated)
{
    ResetErrno();
    if (!translated)
        return -5001;
    *translated = nullptr;
    if (!command)
        return -5001;
    const OdString name(KrAPIText(command));
    const OdEdCommandStackPtr stack = odedRegCmds();
    if (stack.isNull())
        return -5001;
    QString answer;
    // Global names are tried first, so a name that is global for one command and local for another
    // yields the local name of the first.
    if (const OdEdCommandPtr global = stack->lookupCmd(name, OdEdCommandStack::kGlobalNames); !global.isNull())
        answer = global->localName();
    else if (const OdEdCommandPtr local = stack->lookupCmd(name, OdEdCommandStack::kLocalNames); !local.isNull())
        answer = local->globalName();
    else
        return -5001;
    wchar_t* copy = KrAPINewStringW(answer);
    if (!copy)
        return -5001;
    *translated = copy;
    return 5100;
}
