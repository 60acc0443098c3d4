/*
 * Gives the automation methods their log records and turns failures into an HRESULT with a text
 * for the client. KrComApiCall notes the alert count, writes the call record and runs the body. A
 * result goes straight to Finish, an exception first through HandleException and then to Finish,
 * which adds the alerts when no error text is set yet. Logging trouble must not change a call's
 * result.
 */
#include "KrComApiFrame.h"
#include "KrComAtl.h"
#include "KrComError.h"
#include "KrEventHelperInfo.h"
#include "KrKitExtensions.h"
#include "OdError.h"

const char* const KrComApiFrame::kCallLog = "VELM_COM_API.log";
const char* const KrComApiFrame::kExceptionLog = "VELM_COM_API_EXCEPTION.log";

namespace {
// A record that cannot be written is dropped: the call's result stands.
void writeRecord(const char* method, const char* logName, const OdString& info) noexcept
{
    try {
        if (CKrRootExtension* root = GetKrRootExtension())
            root->WriteAPILog(method, logName, &info);
    } catch (...) {
    }
}

void writeExceptionRecord(const char* method, const QString& description) noexcept
{
    // Needs its own try: the text is built before writeRecord's try begins, and an exception
    // leaving a noexcept function would end the process.
    try {
        writeRecord(method, KrComApiFrame::kExceptionLog, OdString(QStringLiteral("Error Desc: ") + description));
    } catch (...) {
    }
}
} // namespace

void KrComApiFrame::WriteCallRecord(const char* method, const char* sourcePath)
{
    // Without a root extension the path is not even converted. An exception from the conversion is
    // left to KrComApiCall's catch.
    if (GetKrRootExtension())
        writeRecord(method, kCallLog, OdString(QString::fromUtf8(sourcePath)));
}

HRESULT KrComApiFrame::HandleException(const char* method) noexcept
{
    try {
        // Throws the current exception again so that the handlers below can sort it by type.
        // Outside a catch block this line ends the process.
        throw;
    } catch (const OdError& error) {
        const QString description = error.description();
        writeExceptionRecord(method, description);
        // The client hears why.
        return KrComReportError(E_FAIL, description);
    } catch (const KrComError& error) {
        CComPtr<IErrorInfo> info;
        info.Attach(error.ErrorInfo());
        if (info)
            SetErrorInfo(0, info);
        return error.Error();
    } catch (const CAtlException& error) {
        writeExceptionRecord(method, QStringLiteral("Unknown Exception"));
        // An exception that carries a success code becomes E_UNEXPECTED, so no exception passes
        // for a success.
        return FAILED(error.hr()) ? error.hr() : E_UNEXPECTED;
    } catch (...) {
        writeExceptionRecord(method, QStringLiteral("Unknown Exception"));
        return E_UNEXPECTED;
    }
}

int KrComApiFrame::AlertCount() noexcept
{
    return CKrEventHelperInfo::Get().AlertCount();
}

HRESULT KrComApiFrame::Finish(HRESULT hr, int alertsBefore) noexcept
{
    // A refusal to call again later is no failure to explain.
    if (SUCCEEDED(hr) || hr == RPC_E_SERVERCALL_RETRYLATER)
        return hr;
    try {
        const QStringList alerts = CKrEventHelperInfo::Get().AlertsSince(alertsBefore);
        // A text that is already set is kept; the alerts fill in only when there is none.
        if (alerts.isEmpty() || !KrComPeekErrorDescription().isEmpty())
            return hr;
        return KrComReportError(hr, alerts.join(QLatin1Char('\n')));
    } catch (...) {
        return hr;
    }
}
