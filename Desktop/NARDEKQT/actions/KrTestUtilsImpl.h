#pragma once
// The test-utilities object installed in the kernel for the whole run: the
// stack of test contexts (any thread), the comparison of two text files,
// pictures of the view, and the command KRATF_TR, registered while a
// context is pushed, which saves the active view to "kratf_tr.png".
#include "KrActionsModule.h"
#include "KrCommand.h"
#include "KrTestUtils.h"
#include <QRecursiveMutex>
#include <memory>
#include <vector>

// The context used when a test pushes none: each result goes to the command
// window as a green SUCCESS or a red bold FAILURE line.
class CKrDefaultTestContext : public IKrTestContext
{
public:
    CKrDocument* GetDocument() override;
    void ReportResult(bool success, const CKrString& message, const char* function, int line) override;
    // The folder of the active document's drawing once one has been seen,
    // "." before.
    CKrString GetDataFolder() override;
    CKrString GetReferenceFolder() override { return GetDataFolder(); }
    // The system's temporary folder.
    CKrString GetOutputFolder() override { return m_outputFolder; }

    // The line a result is written as.
    static CKrString ResultLine(bool success, const CKrString& message);

private:
    CKrString m_dataFolder = CKrString(QStringLiteral("."));
    CKrString m_outputFolder;

public:
    CKrDefaultTestContext();
};

class CKrTestPictureCommand : public CKrCommand
{
public:
    const OdString groupName() const override { return OdString(CKrCommand::kGroupName); }
    const OdString globalName() const override { return OdString("_KRATF_TR"); }
    const OdString localName() const override { return OdString("KRATF_TR"); }
    // 5100 when the picture was written; -5001 without test utilities, a
    // document or a device.
    int Execute(OdEdCommandContext* context) override;
};

class CKrTestUtilsImpl : public CKrTestUtils
{
public:
    ~CKrTestUtilsImpl() override;

    IKrTestContext* GetCurrentContext() const override;
    void PushContext(IKrTestContext* context) override;
    void PopContext(IKrTestContext* context) override;
    bool CompareXML(const CKrString& referencePath, const CKrString& outputPath) override;
    void PushDefaultContext() override;
    void PopDefaultContext() override;
    bool GrabDevicePicture(QImage& image) override;
    bool GrabTrackerPicture(QImage& image, QEvent* const* events, int flags) override;
    bool GrabPictureAtPoint(QImage& image, const OdGePoint3d& point, int flags) override;

    bool IsCommandRegistered() const { return m_commandRegistered; }

private:
    CKrDocument* Document() const;
    // Adds or removes the command on the GUI thread.
    void RegisterCommand(bool on);

    std::vector<IKrTestContext*> m_contexts;
    mutable QRecursiveMutex m_lock;
    bool m_commandRegistered = false;
    std::unique_ptr<CKrDefaultTestContext> m_defaultContext;
};
