/*
 * Supports test code running inside the program: it keeps a stack of contexts that say which
 * document to use and where results go, compares text files and takes pictures of a view. The last
 * context in the stack is the current one, and the picture functions ask it for the document,
 * falling back to the active document when the stack is empty. The first context pushed registers
 * the picture command and the removal of the last one takes it away. Contexts pushed from outside
 * are held as plain pointers, so they must outlive their time in the stack.
 */
#include "KrTestUtilsImpl.h"
#include "KrActionRecordsImpl.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrInputPointManager.h"
#include "KrKitExtensions.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrVariableSources.h"
#include "OdDbDatabase.h"
#include "OdEdCommandStack.h"
#include "OdGsView.h"
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QTextStream>
#include <algorithm>

namespace {
CKrTestUtilsImpl* g_testUtils = nullptr;

// One static object serves registration and removal alike, so the command stack is given the same
// address both times.
CKrTestPictureCommand& pictureCommand()
{
    static OdStaticRxObject<CKrTestPictureCommand> command;
    return command;
}

// The lines of a text file, each without leading and trailing white space;
// false when it cannot be read.
bool readLines(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    // Without a codec set, the stream would read by the system's locale and the same file could
    // compare differently on another machine.
    in.setCodec("UTF-8");
    while (!in.atEnd())
        lines << in.readLine().trimmed();
    return true;
}
} // namespace

// --- the default context ---------------------------------------------------------

CKrDefaultTestContext::CKrDefaultTestContext() : m_outputFolder(QDir::tempPath()) {}

CKrDocument* CKrDefaultTestContext::GetDocument()
{
    return KrActionsActiveDocument();
}

CKrString CKrDefaultTestContext::ResultLine(bool success, const CKrString& message)
{
    // Escaping makes a message such as "a < b" show as text and not be taken for markup in the
    // line built below.
    const QString text = message.toHtmlEscaped();
    return CKrString(success ? QStringLiteral("<p style=\"color:#009900\">SUCCESS: %1</p>").arg(text)
                             : QStringLiteral("<p style=\"color:#990000;font-weight:bold\">FAILURE: %1</p>").arg(text));
}

void CKrDefaultTestContext::ReportResult(bool success, const CKrString& message, const char*, int)
{
    if (CKrSystemServices* services = GetKrSystemServices())
        services->WriteMessage(ResultLine(success, message), GetDocument());
}

CKrString CKrDefaultTestContext::GetDataFolder()
{
    if (CKrDocument* document = KrActionsActiveDocument())
        if (const OdDbDatabasePtr database = document->GetDatabase()) {
            const QString folder = QFileInfo(QString(database->getFilename())).absolutePath();
            // A drawing without a file name would give the process's current folder, so it is
            // skipped and the folder of the last named drawing stays in use.
            if (!QString(database->getFilename()).isEmpty())
                m_dataFolder = CKrString(folder);
        }
    return m_dataFolder;
}

// --- the picture command -----------------------------------------------------------

int CKrTestPictureCommand::Execute(OdEdCommandContext*)
{
    CKrTestUtils* utils = GetKrTestUtils();
    if (!utils)
        return -5001;
    QImage image;
    // Takes the picture with the pointer placed at the world origin.
    if (!utils->GrabPictureAtPoint(image, OdGePoint3d(0, 0, 0), 0))
        return -5001;
    // The name is relative, so the file lands in the process's current folder and replaces an
    // earlier picture there.
    return image.save(QStringLiteral("kratf_tr.png")) ? 5100 : -5001;
}

// --- the utilities -----------------------------------------------------------------

CKrTestUtilsImpl::~CKrTestUtilsImpl()
{
    // Covers destruction while contexts are still pushed, when no pop has taken the command away.
    if (m_commandRegistered)
        odedRegCmds()->removeCmd(&pictureCommand());
}

IKrTestContext* CKrTestUtilsImpl::GetCurrentContext() const
{
    QMutexLocker locker(&m_lock);
    return m_contexts.empty() ? nullptr : m_contexts.back();
}

void CKrTestUtilsImpl::RegisterCommand(bool on)
{
    // The command stack belongs to the GUI thread.
    CKrDbCoreExtension::StaticExecuteInMainThread([on] {
        if (on)
            odedRegCmds()->addCommand(&pictureCommand());
        else
            odedRegCmds()->removeCmd(&pictureCommand());
    });
}

void CKrTestUtilsImpl::PushContext(IKrTestContext* context)
{
    if (!context)
        return;
    // The lock is recursive because the default-context functions call this one and its
    // counterpart while already holding it.
    QMutexLocker locker(&m_lock);
    const bool wasEmpty = m_contexts.empty();
    // A context pushed again moves to the top and is not stored twice: with A, B in the stack,
    // pushing A gives B, A. One pop therefore undoes any number of pushes of the same context.
    m_contexts.erase(std::remove(m_contexts.begin(), m_contexts.end(), context), m_contexts.end());
    m_contexts.push_back(context);
    if (wasEmpty && !m_commandRegistered) {
        RegisterCommand(true);
        m_commandRegistered = true;
    }
}

void CKrTestUtilsImpl::PopContext(IKrTestContext* context)
{
    QMutexLocker locker(&m_lock);
    if (m_contexts.empty())
        return;
    // The context is removed wherever it stands, so pops need not mirror the pushes. One that is
    // not in the stack changes nothing.
    m_contexts.erase(std::remove(m_contexts.begin(), m_contexts.end(), context), m_contexts.end());
    if (m_contexts.empty() && m_commandRegistered) {
        RegisterCommand(false);
        m_commandRegistered = false;
    }
}

void CKrTestUtilsImpl::PushDefaultContext()
{
    QMutexLocker locker(&m_lock);
    if (!m_defaultContext)
        m_defaultContext = std::make_unique<CKrDefaultTestContext>();
    PushContext(m_defaultContext.get());
}

void CKrTestUtilsImpl::PopDefaultContext()
{
    QMutexLocker locker(&m_lock);
    if (!m_defaultContext)
        return;
    // The pointer must leave the stack before the object is destroyed, or the stack would keep a
    // dangling entry. The next push makes a new default context whose data folder starts at "."
    // again.
    PopContext(m_defaultContext.get());
    m_defaultContext.reset();
}

bool CKrTestUtilsImpl::CompareXML(const CKrString& referencePath, const CKrString& outputPath)
{
    IKrTestContext* context = GetCurrentContext();
    // Returns false in every case, so each failure can be reported and returned in one statement;
    // with no context the reason is dropped.
    auto report = [&](const QString& message) {
        if (context)
            context->ReportResult(false, CKrString(message), "CKrTestUtils::CompareXML", 0);
        return false;
    };
    QStringList reference;
    if (!readLines(referencePath, reference))
        return report(QStringLiteral("Can't load reference: %1").arg(referencePath));
    QStringList output;
    if (!readLines(outputPath, output))
        return report(QStringLiteral("Can't load output: %1").arg(outputPath));
    // Compares trimmed lines in order and parses no XML. Different indentation is accepted, but
    // the same elements broken into lines differently, or an extra blank line, count as a
    // difference.
    if (reference == output)
        return true;
    return report(QStringLiteral("The files are different."));
}

CKrDocument* CKrTestUtilsImpl::Document() const
{
    IKrTestContext* context = GetCurrentContext();
    // A current context decides alone: if it gives no document, the active one is not tried.
    return context ? context->GetDocument() : KrActionsActiveDocument();
}

bool CKrTestUtilsImpl::GrabDevicePicture(QImage& image)
{
    // Cleared first, so a failure leaves a null image and not the caller's earlier picture.
    image = QImage();
    CKrDocument* document = Document();
    CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr;
    if (!device)
        return false;
    device->RenderToImage(image);
    return true;
}

bool CKrTestUtilsImpl::GrabTrackerPicture(QImage& image, QEvent* const* events, int flags)
{
    image = QImage();
    CKrDocument* document = Document();
    CKrDisplayDeviceBase* device = document ? document->GetDevice() : nullptr;
    if (!device)
        return false;
    // The events are a list ended by a null pointer, and may be null or empty. They reach the
    // trackers before the picture is taken, so that it shows the state they lead to.
    if (events && events[0]) {
        if (CKrInputPointManager* points = document->GetInputPointManager())
            for (QEvent* const* event = events; *event; ++event)
                points->UpdateTrackers(*event);
    }
    CViReveroVaroGate* gate = GetViReveroVaroGate();
    return gate && gate->GetTrackerPicture(device, image, flags);
}

bool CKrTestUtilsImpl::GrabPictureAtPoint(QImage& image, const OdGePoint3d& point, int flags)
{
    image = QImage();
    CKrDocument* document = Document();
    if (!document)
        return false;
    QPointF position;
    if (OdGsView* view = document->GetActiveView()) {
        OdGePoint3d device = point;
        device.transformBy(view->worldToDeviceMatrix());
        // The casts cut off the fraction, so 12.7 becomes 12 and -0.5 becomes 0. Without an active
        // view the position stays at (0,0).
        position = QPointF(int(device.x), int(device.y));
    }
    QMouseEvent move(QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The closing null is needed, as the loop over the events stops at nothing else.
    QEvent* const events[] = {&move, nullptr};
    return GrabTrackerPicture(image, events, flags);
}

void CreateTestUtils()
{
    // An object installed by someone else is respected: then nothing is created and the matching
    // destroy call has nothing to do.
    if (!g_testUtils && !GetKrTestUtils()) {
        g_testUtils = new CKrTestUtilsImpl;
        SetKrTestUtils(g_testUtils);
    }
}

void DestroyTestUtils()
{
    if (!g_testUtils)
        return;
    // Uninstalled before it is deleted, so the kernel does not hand out a dead object; another
    // object installed meanwhile is left in place.
    if (GetKrTestUtils() == g_testUtils)
        SetKrTestUtils(nullptr);
    delete g_testUtils;
    g_testUtils = nullptr;
}
