#pragma once
// The application-wide object that every module reaches through
// GetKrApplication(). It owns the system services, the start-up switches,
// the event filter, the translators and the queues of deferred input, and
// carries the hooks through which main drives start-up and shut-down.
#include "KrApplication.h"
#include "KrCommandExpression.h"
#include "KrEventFilter.h"
#include "KrScriptEngineImpl.h"
#include "KrStartupSwitches.h"
#include "KrSystemServices.h"
#include "OdArray.h"
#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPair>
#include <QSharedMemory>
#include <atomic>
#include <memory>

class QApplication;
class QTranslator;
class QWidget;
class CKrExtendedApiModule;
class CKrEditorReactorImpl;
class CKrGripUpdateReactorImpl;
class CKrATFBomb;

class CKrApplicationImpl : public QAbstractNativeEventFilter, public CKrApplication
{
public:
    CKrApplicationImpl(int& argc, char** argv);
    ~CKrApplicationImpl() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
    // The extended API module is main's; the services load it on demand.
    virtual void InitializeDrawingSdk(CKrExtendedApiModule* extendedApi);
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

    // CKrApplication
    CKrSystemServices& GetSystemServices() override { return *m_services; }
    CKrStartupSwitches& GetStartupSwitches() override { return *m_switches; }
    bool IsEmbedding() const override;
    void SetStartupComplete() override { m_startupComplete = true; }
    bool IsStartupComplete() const override { return m_startupComplete; }
    void SetTranslators(const OdArray<QTranslator*>& translators) override;
    void ReleaseATFBomb() override;
    QMainWindow* GetMainWindow() const override;
    CKrMainFrame* GetMainFrame() const override { return m_mainFrame; }
    void SetMainFrame(CKrMainFrame* frame) override { m_mainFrame = frame; }
    QList<DeferredEntry>& GetDeferredQueue() override { return m_deferred; }
    QList<CKrCommandExpressionPtr>& GetExpressionList() override { return m_expressions; }
    std::unique_ptr<CKrInputLoop> CreateInputLoop() override;
    void* LoadLibrary(const QString& path) override;

    CKrScriptEngineImpl& GetScriptEngine() { return m_scriptEngine; }
    CKrEventFilter& GetEventFilter() { return m_eventFilter; }
    // The editor reactor and the grip update reactor that the services own.
    CKrEditorReactorImpl& GetEditorReactor() { return *m_editorReactor; }
    CKrGripUpdateReactorImpl& GetGripUpdateReactor() { return *m_gripReactor; }

    // The command channel executes WM_COPYDATA texts only while enabled
    // (debug setting "commandchannel"); off by default.
    static bool IsCommandChannelEnabled();
    // Executes one command-channel text through the system services.
    void ExecuteChannelCommand(const QByteArray& bytes);
    // Until the drawings of the start are open, the application is no native
    // event filter yet; a channel text that an event loop of the opening
    // receives meanwhile is held, never dropped. Runs the held texts in
    // their order (those that arrive while they run wait behind them), then
    // installs the application as native event filter.
    void OpenCommandChannel();

protected:
    void WriteHeartbeat();
    // Tells the program's editor that the main frame was created or destroyed.
    void FireMainFrameEvent(QWidget* window, bool created);
    // Brings up what lives beside the main frame; runs right after the
    // main frame's creation event, before the idle hook-up.
    virtual void StartMainFramePeers(QWidget* /*window*/) {}

private:
    // The text of a command-channel message; false for any other message
    // and, recorded, while the channel is disabled.
    static bool ChannelText(const QByteArray& eventType, void* message, QByteArray& text);

    CKrEventFilter m_eventFilter;
    CKrMainFrame* m_mainFrame = nullptr;
    CKrEditorReactorImpl* m_editorReactor = nullptr;
    CKrGripUpdateReactorImpl* m_gripReactor = nullptr;
    CKrExtendedApiModule* m_extendedApi = nullptr;
    std::unique_ptr<CKrSystemServices> m_services;
    OdArray<QTranslator*> m_translators;
    std::unique_ptr<CKrStartupSwitches> m_switches;
    CKrScriptEngineImpl m_scriptEngine;
    QList<DeferredEntry> m_deferred;
    QList<CKrCommandExpressionPtr> m_expressions;
    CKrATFBomb* m_atfBomb = nullptr;
    QSharedMemory m_perfMemory;
    qint64 m_lastHeartbeat = 0;
    bool m_startupComplete = false;
    // Holds the channel's texts until OpenCommandChannel.
    std::unique_ptr<QAbstractNativeEventFilter> m_channelHold;
    QList<QByteArray> m_heldChannelTexts;
    bool m_channelOpen = false;
};

// The application object when it is this program's (null before main
// publishes it).
CKrApplicationImpl* KrApp();

void KrSetThreadedLibraryLoading(bool on);
bool KrIsThreadedLibraryLoading();

// Starts the performance logger "KrPerfLogger" of the program's folder,
// detached, with the process id, the thread id and the temporary folder
// (with a trailing separator) as "-p", "-t" and "-f" arguments. A logger
// found anywhere else (the search path included) is never started. False,
// with a system-log record, when the folder has no such program, the
// temporary folder is unknown or the start fails.
bool KrStartPerfLogger(const QString& programFolder, const QString& tempPath, qint64 processId, quint64 threadId);

// Linux exit statuses are 8 bits: codes outside 0..255 get a distinct value
// (124 for the automated-test watchdog, 125 otherwise) and a system-log
// record naming both.
int KrProcessExitStatus(int exitCode);
