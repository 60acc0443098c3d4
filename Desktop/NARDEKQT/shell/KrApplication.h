#pragma once
// The application-wide object that every module reaches through
// GetKrApplication(). It owns the system services, the start-up switches,
// the event filter, the translators and the queues of deferred input, and
// carries the hooks through which main drives start-up and shut-down.
#include "KrCommandExpression.h"
#include "KrEventFilter.h"
#include "KrScriptEngineImpl.h"
#include "KrStartupSwitches.h"
#include "KrSystemServicesImpl.h"
#include "OdArray.h"
#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPair>
#include <QSharedMemory>
#include <atomic>

class QApplication;
class QTranslator;
class QWidget;
class CKrMainWindowImpl;
class CKrMainFrame;
class CKrExtendedApiModule;
class CKrMFCUIImpl;
class CKrLISPModule;
class CKrATFBomb;

class CKrApplication : public QAbstractNativeEventFilter
{
public:
    using DeferredEntry = QPair<CKrExpressionParserData, OdResBufPtr>;

    CKrApplication(int& argc, char** argv);
    virtual ~CKrApplication();

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
    virtual void InitializeDrawingSdk(CKrExtendedApiModule* extendedApi, CKrMFCUIImpl* mfcui, CKrLISPModule* lisp);
    virtual void UninitializeDrawingSdk();
    virtual bool sendMessage(const QString& message, int timeout, int flags, const QString& key = QString()) = 0;
    virtual void SetActivationWindow(QWidget* window) = 0;
    virtual QWidget* ActivationWindow() const = 0;
    virtual void Initialize(bool activateOnMessage) = 0;
    virtual QApplication* GetQApplication() = 0;
    virtual void MainWindowCreated(QWidget* window);
    virtual void MainWindowDestroyed(QWidget* window);
    virtual void LoadStartupModules();
    virtual void UnloadAllModules();
    virtual void OnAboutToBlock();

    CKrMainWindowImpl* GetMainWindow() const { return m_mainWindow; }
    // Called by the main window itself when it is built and destroyed.
    void SetMainWindow(CKrMainWindowImpl* window) { m_mainWindow = window; }
    CKrMainFrame* GetMainFrame() const;
    CKrStartupSwitches& GetStartupSwitches() { return m_switches; }
    CKrScriptEngineImpl& GetScriptEngine() { return m_scriptEngine; }
    bool IsEmbedding() const;
    void SetStartupComplete() { m_startupComplete = true; }
    bool IsStartupComplete() const { return m_startupComplete; }
    void SetTranslators(const OdArray<QTranslator*>& translators);
    void ReleaseATFBomb();

    CKrSystemServicesImpl& GetSystemServices() { return m_services; }
    CKrEventFilter& GetEventFilter() { return m_eventFilter; }
    QList<DeferredEntry>& GetDeferredQueue() { return m_deferred; }
    QList<CKrCommandExpressionPtr>& GetExpressionList() { return m_expressions; }

    // The command channel executes WM_COPYDATA texts only while enabled
    // (debug setting "commandchannel"); off by default.
    static bool IsCommandChannelEnabled();
    // Executes one command-channel text through the system services.
    void ExecuteChannelCommand(const QByteArray& bytes);

protected:
    void WriteHeartbeat();
    // Tells the program's editor that the main frame was created or destroyed.
    void FireMainFrameEvent(QWidget* window, bool created);

private:
    CKrEventFilter m_eventFilter;
    CKrMainWindowImpl* m_mainWindow = nullptr;
    CKrSystemServicesImpl m_services;
    OdArray<QTranslator*> m_translators;
    CKrStartupSwitches m_switches;
    CKrScriptEngineImpl m_scriptEngine;
    QList<DeferredEntry> m_deferred;
    QList<CKrCommandExpressionPtr> m_expressions;
    CKrATFBomb* m_atfBomb = nullptr;
    QSharedMemory m_perfMemory;
    qint64 m_lastHeartbeat = 0;
    bool m_startupComplete = false;
};

// The process-wide application pointer: null until main publishes it.
CKrApplication* GetKrApplication();
void SetKrApplication(CKrApplication* application);

// Loads a library, on a worker thread once threaded loading is on.
void* KrLoadLibrary(const QString& path);
void KrSetThreadedLibraryLoading(bool on);
bool KrIsThreadedLibraryLoading();

// Linux exit statuses are 8 bits: codes outside 0..255 get a distinct value
// (124 for the automated-test watchdog, 125 otherwise) and a system-log
// record naming both.
int KrProcessExitStatus(int exitCode);
