#pragma once
// The application's listener for drawing-level editor events: file open,
// save and attach, command start and end, LISP evaluation, modeless
// operations and every system-variable change. It keeps the status bar
// toggles, translations and per-document input state in step and tells the
// C applications about saves and attaches.
#include "KrEditor.h"
#include "KrReactorDocuments.h"
#include "KrUtils.h"
#include "OdArray.h"
#include "OdEdCommandStack.h"
#include <functional>

class CKrHostAppServices;
class QMainWindow;
class QEvent;
class QObject;
class QTranslator;

class CKrEditorReactorImpl : public CKrEditorReactor, public OdEdCommandStackReactor, public OdEdLispEngineReactor
{
public:
    using AttachTargetListener = std::function<void(OdDbDatabase* target)>;

    // Editor face.
    void dwgFileOpened(OdDbDatabase* db, const OdString& fileName) override;
    void initialDwgFileOpenComplete(OdDbDatabase* db) override;
    void databaseConstructed(OdDbDatabase* db) override;
    void databaseToBeDestroyed(OdDbDatabase* db) override;
    void beginSave(OdDbDatabase* db, const OdString& intendedName) override;
    void saveComplete(OdDbDatabase* db, const OdString& actualName) override;
    void beginAttach(OdDbDatabase* toDb, const OdString& fileName, OdDbDatabase* fromDb) override;
    void abortAttach(OdDbDatabase* fromDb) override;
    void endAttach(OdDbDatabase* toDb) override;
    void modelessOperationWillStart(const OdString& contextText) override;
    void modelessOperationEnded(const OdString& contextText) override;
    void sysVarChanged(OdDbDatabase* db, const OdString& name) override;

    // Command-stack face.
    using OdEditorReactor::commandCancelled;
    using OdEditorReactor::commandEnded;
    using OdEditorReactor::commandFailed;
    using OdEditorReactor::commandWillStart;
    void commandWillStart(OdEdCommand* cmd, OdEdCommandContext* ctx) override;
    void commandEnded(OdEdCommand* cmd, OdEdCommandContext* ctx) override;
    void commandCancelled(OdEdCommand* cmd, OdEdCommandContext* ctx) override;
    void commandFailed(OdEdCommand* cmd, OdEdCommandContext* ctx) override;
    OdEdCommandPtr unknownCommand(const OdString& name, OdEdCommandContext* ctx) override;

    // LISP face.
    void lispWillStart(OdEdCommandContext* ctx, const OdString& firstLine) override;
    void lispEnded(OdEdCommandContext* ctx) override;
    void lispCancelled(OdEdCommandContext* ctx) override;

    // The drawing into which the outermost attach in progress attaches.
    OdDbDatabase* GetAttachTarget() const { return m_attachTarget; }
    int GetAttachDepth() const { return m_attachDepth; }
    // Told whenever the attach target changes (the file search reads it).
    void SetAttachTargetListener(AttachTargetListener listener) { m_attachListener = std::move(listener); }

    // The name a starting command is recorded under: the local name, or
    // for a set-variable token its text without trailing blanks and line
    // feeds and without leading apostrophes, underscores and points.
    static OdString SetVarCommandName(const CKrString& tokenText);
    // The OSMODE bit of an object-snap mode (1-based).
    static unsigned OsnapModeBit(int mode) { return unsigned(CKrUtils::ConvertToOSMODE(mode)); }

protected:
    // Where the reactor finds what it works on (tests replace them).
    virtual CKrReactorDocuments& Documents();
    virtual CKrHostAppServices* Host();
    virtual QMainWindow* MainWindow();
    // The application object, which custom events 1292 and 1295 go to.
    virtual QObject* EventTarget();
    // Posts the event (the receiver takes it over).
    virtual void PostEvent(QObject* receiver, QEvent* event);
    virtual bool IsScriptRunning();
    // The C applications' notification entry; nothing while the C
    // application interface offers none.
    virtual void NotifyApplications(int code, const CKrString& text);
    virtual void ReloadTranslationsFor(int languageId);
    // The open-and-save preference "TempFileExtension" of the current
    // profile ("wv$" when it is not set).
    virtual CKrString TemporaryFileExtension();
    // Saves the customization files as they stand (the UI manager's).
    virtual void SaveCustomization();
    // Clears the current profile's menu_file location.
    virtual void ClearMenuFileLocation();

private:
    // The properties window reads the active drawing's selection again;
    // nothing without one.
    static void RefreshPropertiesWindow();
    void SetStatusToggle(const char* name, bool checked);
    void PostCommandRefresh(CKrReactorDocument& document);
    void PostDocumentEvent(int type, CKrReactorDocument& document);
    void SetAttachTarget(OdDbDatabase* target);

    int m_attachDepth = 0;
    OdDbDatabase* m_attachTarget = nullptr;
    AttachTargetListener m_attachListener;
};

// The translators of a language (0: the system language), from the
// program folder's "messages" folder for that language, else "messages"
// itself: 11 translators in their fixed order, empty ones for files that
// do not load. Sets the default locale to the language. folderOut gets the
// folder used; an empty array and folder when neither folder exists.
OdArray<QTranslator*> LoadTranslators(int languageId, const QString& programFolder, QString* folderOut = nullptr);
// The translation reload: loads the translators from the program folder and
// hands them to the application object, which replaces its own with them.
void ReloadTranslations(int languageId);
