#pragma once
// What the kit-hook cases give the kernel in place of the application: system
// services that record their output and find files in a table, a status bar
// and a main frame, and a scope that registers them.
#include "KrMainFrameStub.h"
#include "KrServices.h"
#include "KrSystemServicesStub.h"
#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <QThread>
#include <mutex>

class CKrTestStatusBar : public CKrStatusBar
{
public:
    void BeginProgress(const CKrString&) override {}
    void SetProgress(double) override {}
    void EndProgress() override {}
    CKrString GetText(bool message) const override { return message ? text : CKrString(); }
    void SetText(const CKrString& t, bool message) override
    {
        if (!message)
            return;
        text = t;
        shown << t;
    }

    void UpdateFromDocument(CKrDocument* document) override { updatedFrom << document; }

    CKrString text;
    QStringList shown;
    QList<CKrDocument*> updatedFrom;
};

class CKrTestMainFrame : public CKrMainFrameStub
{
public:
    CKrStatusBar* GetStatusBar() override { return &bar; }
    void RepaintStatusBar() override { ++repaints; }

    CKrTestStatusBar bar;
    int repaints = 0;
};

class CKrTestServices : public CKrSystemServicesStub
{
public:
    // What WriteMessage and WriteToCommandLine were given, each with
    // whether it came on the GUI thread.
    struct Output
    {
        QString text;
        bool onGuiThread;
    };

    CKrHostAppServices* GetHostAppServices() const override { return host; }
    CKrMainFrame* GetMainFrame() const override { return frame; }
    CKrApplications& GetApplications() override
    {
        if (!applications)
            throw OdError(eNotImplemented);
        return *applications;
    }
    int GetSystemCodePage() const override { return codePage; }
    void WriteMessage(const CKrString& text, CKrDocument*) override { record(messages, text); }
    void WriteToCommandLine(const CKrString& text, CKrDocument*) override { record(commandLine, text); }
    // The file of the table, or none.
    CKrString FindFile(const CKrString& name, bool, OdRxObject*, int hint) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        hints << hint;
        return files.value(name);
    }

    QStringList messageTexts() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList texts;
        for (const Output& o : messages)
            texts << o.text;
        return texts;
    }

    mutable std::mutex mutex;
    QList<Output> messages;
    QList<Output> commandLine;
    QHash<QString, CKrString> files;
    QList<int> hints;
    CKrHostAppServices* host = nullptr;
    CKrMainFrame* frame = nullptr;
    CKrApplications* applications = nullptr;
    int codePage = 0;

private:
    void record(QList<Output>& list, const CKrString& text)
    {
        const QCoreApplication* app = QCoreApplication::instance();
        std::lock_guard<std::mutex> lock(mutex);
        list << Output{text, app && QThread::currentThread() == app->thread()};
    }
};

// Registers the services for its lifetime, then the ones before.
class CKrTestServicesScope
{
public:
    explicit CKrTestServicesScope(CKrSystemServices* services) : m_previous(GetKrSystemServices())
    {
        SetKrSystemServices(services);
    }
    ~CKrTestServicesScope() { SetKrSystemServices(m_previous); }
    CKrTestServicesScope(const CKrTestServicesScope&) = delete;
    CKrTestServicesScope& operator=(const CKrTestServicesScope&) = delete;

private:
    CKrSystemServices* m_previous;
};
