/*
 * Carries out the function keys for the active document. KrRunPredefinedShortcut is the entry
 * point: it offers the key to an editor tracker or a table editor first and passes what they leave
 * to fkeyAct. That switch asks the main frame to set a toggle, writes a host or drawing variable
 * directly, or posts command text. Afterwards the document's device is updated, unless the key's
 * action cleared updateViews.
 */
#include "KrPredefinedShortcutKeys.h"
#include "KrCommandWindow.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrNoteEditorTracker.h"
#include "KrPredefinedShortcut.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTableEditor.h"
#include "OdSysVarDict.h"
#include <QCoreApplication>
#include <QKeySequence>

namespace {

// The OSMODE bit that keeps the running object snaps off.
constexpr int kFKeySnapsOffBit = 0x4000;

QString fkeyTr(const char* text) { return QCoreApplication::translate("CKrPredefinedShortcut", text); }

void fkeyPost(CKrSystemServices& services, int type, const QString& text)
{
    CKrSystemServices::CKrExpressionParserData data;
    services.SendCommandArgs(&data, OdResBuf::newRb(type, OdString(text)));
}

// A variable without a value reads as 0, which the toggles below take as off.
int fkeyDrawingValue(OdDbDatabase* database, const char* name)
{
    const OdResBufPtr value = odSysVarDictionary()->getValue(database, OdString(name));
    return value ? int(value->getInt32()) : 0;
}

void fkeySetDrawingValue(OdDbDatabase* database, const char* name, int value)
{
    const OdResBufPtr current = odSysVarDictionary()->getValue(database, OdString(name));
    if (!current)
        return;
    // The new value takes over the type code and the bool or integer form of the current one, so
    // the variable keeps its type.
    OdResBufPtr written = OdResBuf::newRb(current->restype());
    if (std::holds_alternative<bool>(current->value()))
        written->setBool(value != 0);
    else
        written->setInt16(OdInt16(value));
    odSysVarDictionary()->setValue(database, OdString(name), written.get());
}

// A status-bar toggle switched through the main window (only while it
// exists), as a click on the button would.
void fkeyToggle(CKrSystemServices& services, const char* aid, bool on)
{
    if (CKrMainFrame* frame = services.GetMainFrame())
        frame->SwitchDrawingAid(QString::fromLatin1(aid), on);
}

void fkeyAct(CKrSystemServices& services, CKrHostAppServices& host, CKrDocument& document, OdDbDatabase* database,
             int key, bool& updateViews)
{
    switch (key) {
    case Qt::Key_F2:
        // The floating command window: hidden while it has the focus, else
        // shown (and made the first time).
        if (CKrMainFrame* frame = services.GetMainFrame())
            if (CKrCommandWindow* window = frame->GetCommandWindow())
                window->ShowSecondWindow(!window->SecondWindowHasFocus());
        break;
    case Qt::Key_F3: {
        const int osmode = host.getOSMODE();
        // With no snap mode chosen there is nothing to switch on or off, so the settings command
        // is posted instead and the view update is skipped.
        if (osmode == 0) {
            fkeyPost(services, kDxfText, QStringLiteral("^P'_+DRAFTINGOPTIONS 3"));
            updateViews = false;
            break;
        }
        // Flips just the off bit and keeps the chosen modes: 0x4025 becomes 0x0025 and asks for
        // on, 0x0025 becomes 0x4025 and asks for off.
        const int inverted = osmode ^ kFKeySnapsOffBit;
        fkeyToggle(services, "ESNAP", (inverted & kFKeySnapsOffBit) == 0);
        break;
    }
    case Qt::Key_F4: {
        const int mode = host.getTABMODE();
        // Swaps 0 and 1; any other value is written back unchanged.
        host.setTABMODE(OdInt16(mode == 0 ? 1 : mode == 1 ? 0 : mode));
        break;
    }
    case Qt::Key_F5: {
        const int plane = fkeyDrawingValue(database, "SNAPISOPAIR");
        static const char* const kPlanes[] = {"IsometricPlane Top", "IsometricPlane Right", "IsometricPlane Left"};
        // Guards the index into kPlanes; a value outside 0 to 2 is not stepped and prints no
        // message.
        if (plane < 0 || plane > 2) {
            fkeySetDrawingValue(database, "SNAPISOPAIR", plane);
            break;
        }
        // The message is looked up with the value before the step: from 0 the variable becomes 1
        // and Top is printed, from 2 it wraps to 0 and Left is printed.
        fkeySetDrawingValue(database, "SNAPISOPAIR", (plane + 1) % 3);
        services.WriteToCommandLine(
            CKrString(QStringLiteral(" &lt;") + fkeyTr(kPlanes[plane]) + QStringLiteral("&gt;\r")), &document);
        break;
    }
    case Qt::Key_F6:
        fkeyToggle(services, "Dynamic CCS", host.getUCSDETECT() == 0);
        break;
    case Qt::Key_F7:
        fkeyToggle(services, "GRID", fkeyDrawingValue(database, "GRIDMODE") == 0);
        break;
    case Qt::Key_F8:
        fkeyToggle(services, "ORTHO", fkeyDrawingValue(database, "ORTHOMODE") == 0);
        break;
    case Qt::Key_F9:
        fkeyToggle(services, "SNAP", fkeyDrawingValue(database, "SNAPMODE") == 0);
        break;
    case Qt::Key_F10:
        // Asks for the opposite of this one bit's state; the other DYNASNAP bits play no part.
        fkeyToggle(services, "POLAR", (host.getDYNASNAP() & 8) == 0);
        break;
    case Qt::Key_F11:
        fkeyToggle(services, "ETRACK", (host.getDYNASNAP() & 16) == 0);
        break;
    case Qt::Key_F12: {
        // Zero is set to 1 directly. Otherwise the sign decides: -3 asks for on, 3 asks for off.
        const int mode = host.getDYNMODE();
        if (mode == 0)
            host.setDYNMODE(1);
        else
            fkeyToggle(services, "QINPUT", mode < 0);
        break;
    }
    default:
        break;
    }
}

} // namespace

void KrRunPredefinedShortcut(int key)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrDocumentManager* manager = nullptr;
    try {
        manager = &services->GetDocumentManager();
    } catch (const OdError&) {
        // Without a manager there is no document either, but F1 can still post its help command
        // below.
        manager = nullptr;
    }
    CKrDocument* document = manager ? manager->GetActiveDocument() : nullptr;
    CKrEditorTracker* editor = document ? document->GetEditorTrackerObject() : nullptr;
    if (key == Qt::Key_F1 && !editor) {
        // Help runs transparently, also with no drawing open.
        fkeyPost(*services, kRtString, QStringLiteral("'_HELP"));
    }
    // This check comes after the help command, which has to work with no drawing open.
    if (manager && manager->GetDocumentCount() == 0)
        return;
    if (editor) {
        if (key == Qt::Key_F1) {
            editor->executeShortcut(QKeySequence(key));
            return;
        }
        // An active editor keeps the other function keys from changing drawing settings in the
        // middle of an edit; F2 goes on because it only concerns the command window.
        if (key != Qt::Key_F2)
            return;
    }
    // While a table of the drawing is edited, its editor may take the key.
    if (CKrTableEditorManager* tables = GetKrTableEditorManager(); tables && tables->IsInTableEdit(document)) {
        CKrTableEditor* table = tables->GetActiveEditor();
        KrContentManager* content = table ? table->ContentManager() : nullptr;
        if (content && content->ProcessShortcuts(QKeySequence(key)))
            return;
    }
    const OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    CKrHostAppServices* host = services->GetHostAppServices();
    bool updateViews = true;
    // A non-null database implies a non-null document, which makes the dereference of document in
    // the call below valid.
    if (database && host) {
        try {
            fkeyAct(*services, *host, *document, database.get(), key, updateViews);
        } catch (const OdError&) {
            // A value the drawing or the host refuses leaves it as it was.
        }
    }
    // Also reached after a caught error, since part of the key's work may already have been done.
    if (updateViews && document)
        if (CKrDisplayDeviceBase* device = document->GetDevice())
            device->Update();
}

void KrRegisterPredefinedShortcutKeys()
{
    CKrPredefinedShortcut::SetKeyFunction(&KrRunPredefinedShortcut);
}

void KrUnregisterPredefinedShortcutKeys()
{
    CKrPredefinedShortcut::SetKeyFunction(CKrPredefinedShortcut::KeyFunction());
}
