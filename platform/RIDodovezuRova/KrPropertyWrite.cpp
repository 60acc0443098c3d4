/*
 * Wraps a property change in an editor notice, an undo step, a selection cleanup and a
 * transaction, and converts transparency between a percentage and its stored form. PrepareWrite
 * has to run before InTransaction, because an open transaction makes it skip the undo step. The
 * helpers look up the active document anew on each call and do nothing, or answer false, without
 * one. The count of open brackets is the only state kept between calls.
 */
#include "KrPropertyWrite.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrKitExtensions.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "KrViSelectionSet.h"
#include "OdEditor.h"
#include "OdError.h"
#include "OdResBuf.h"
#include <QCoreApplication>
#include <QWidget>

namespace KrPropertyWriteLocal {
CKrDocument* writeActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

void writeFireModeless(bool start)
{
    // The flag is captured by value, so the lambda does not depend on this function's stack frame.
    CKrDbCoreExtension::StaticExecuteInMainThread([start] {
        OdEditorPtr editor = odedEditor();
        if (!editor)
            return;
        if (start)
            editor->fire_modelessOperationWillStart(OdString("RIBBON_VALUE"));
        else
            editor->fire_modelessOperationEnded(OdString("RIBBON_VALUE"));
    });
}
} // namespace KrPropertyWriteLocal

using namespace KrPropertyWriteLocal;

namespace KrRibbonProperty {
namespace {
// A count, not a flag, so that an inner bracket that closes does not end an outer one.
int g_openBrackets = 0;
}

ModelessBracket::ModelessBracket()
{
    // Raised before the editor is told, so a reactor to the start already sees IsOpen() true.
    ++g_openBrackets;
    try {
        writeFireModeless(true);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the count is taken back here.
        --g_openBrackets;
        throw;
    }
}

bool ModelessBracket::IsOpen()
{
    return g_openBrackets > 0;
}

ModelessBracket::~ModelessBracket()
{
    --g_openBrackets;
    // An exception leaving a destructor would end the program, so it stops here.
    try {
        writeFireModeless(false);
    } catch (...) {
        LogException();
    }
}

void PrepareWrite(OdDbDatabase* database)
{
    if (!database)
        return;
    // Within an undo or an open transaction the change gets no step of its own; the selection is
    // still cleaned below.
    if (!database->isUndoing() && database->numActiveTransactions() == 0) {
        const QString name = QCoreApplication::translate("CKrDatabase", "Modify Property");
        bool named = false;
        if (auto* program = dynamic_cast<CKrDatabase*>(database)) {
            try {
                program->RecordUndoName(CKrString(name));
                named = true;
            } catch (const OdError&) {
                // Only the program's own drawings keep named steps.
            }
        }
        // Reached for a database of another class, or when naming the step failed with an OdError.
        if (!named)
            database->startUndoRecord();
    }
    CKrDocument* document = writeActiveDocument();
    auto* selection = document ? dynamic_cast<CKrSelectionSetImplPrivate*>(document->GetSelectionSet()) : nullptr;
    if (!selection)
        return;
    const int removed = selection->RemoveInvalid(
        CKrSelectionSetImplPrivate::kInvalidGone | CKrSelectionSetImplPrivate::kInvalidOnLockedLayer, nullptr, false);
    if (removed == 0)
        return;
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const QString text =
        QCoreApplication::translate("CKrUIControl", "%1 locked object(s) not updated and removed from the selection set.")
            .arg(removed);
    if (services)
        services->ShowAlert(CKrString(text), host ? CKrString(host->product()) : CKrString(), 48);
}

void InTransaction(OdDbDatabase* database, const std::function<void()>& write)
{
    if (!database) {
        write();
        return;
    }
    database->startTransaction();
    try {
        write();
    } catch (...) {
        // A write that failed half way is taken back whole.
        database->abortTransaction();
        throw;
    }
    // Outside the try, so a failure to commit is not followed by an abort.
    database->endTransaction();
}

bool HasSelection()
{
    CKrDocument* document = writeActiveDocument();
    CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr;
    return selection && selection->GetCount() > 0;
}

void FocusDrawingView()
{
    CKrDocument* document = writeActiveDocument();
    if (QWidget* view = document ? document->GetViewWidget() : nullptr)
        view->setFocus(Qt::OtherFocusReason);
}

void PostCancel()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrExpressionParserData data;
    services->PostCommand(&data, OdResBuf::newRb(-5002));
}

void LogException()
{
    CKrUtils::Lippincott();
}
} // namespace KrRibbonProperty

namespace KrRibbonTransparency {
int ToPercent(OdUInt32 value)
{
    // By alpha, 127 gives 100 - 49.8 = 50.2, cut to 50; other methods count as alpha 255, hence 0.
    const int method = int(value >> 24);
    const double alpha = method == OdCmTransparency::kByAlpha ? double(value & 0xFF) : 255.0;
    return int(100.0 - alpha / 255.0 * 100.0);
}

OdUInt32 FromPercent(int percent)
{
    // 50 gives 0.5 * 255 = 127.5, cut to 127, so 0x0200007F; ToPercent turns that back into 50.
    // Above 100 the alpha stays 0, below 0 it stays 255.
    const double x = (100.0 - percent) / 100.0;
    if (x < 0.0)
        return 0x02000000;
    if (x > 1.0)
        return 0x020000FF;
    return 0x02000000 | (OdUInt32(x * 255.0) & 0xFF);
}
} // namespace KrRibbonTransparency
