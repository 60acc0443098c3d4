#include "KrODASystemServices.h"
#include "KrEventHelperInfo.h"
#include "KrFileBuf.h"
#include "KrInterfaces.h"
#include "KrLogger.h"
#include "KrMainFrame.h"
#include "KrODAMessages.h"
#include "KrObjectRenderer.h"
#include "KrServices.h"
#include "KrStringFormat.h"
#include "KrSystemServices.h"
#include "KrTestUtils.h"
#include "KrThreadUtils.h"
#include "KrUtils.h"
#include "KrDocumentTransition.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QThread>
#include <cstdlib>
#include <ctime>

namespace {
// Codes from this one on have no text of their own.
constexpr OdUInt32 kFirstUnknownCode = 913;

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The kit's assertions are off while any module load runs in the kit. The
// handler is process-wide and loads may run on several threads at once: the
// first load to start keeps the handler, the last to end gives it back.
class KitAssertionsOff
{
public:
    KitAssertionsOff()
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (running()++ == 0)
            saved() = odSetAssertFunc(nullptr);
    }
    ~KitAssertionsOff()
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (--running() == 0)
            odSetAssertFunc(saved());
    }
    KitAssertionsOff(const KitAssertionsOff&) = delete;
    KitAssertionsOff& operator=(const KitAssertionsOff&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static int& running()
    {
        static int n = 0;
        return n;
    }
    static OdAssertFunc& saved()
    {
        static OdAssertFunc f = nullptr;
        return f;
    }
};

// Shows "Loading <path>..." in the status bar for its lifetime and then
// the message that was there before.
class LoadingStatus
{
public:
    LoadingStatus(CKrMainFrame* frame, CKrStatusBar* bar, const QString& path) : m_frame(frame), m_bar(bar)
    {
        if (!m_bar)
            return;
        m_previous = m_bar->GetText(true);
        m_bar->SetText(
            CKrString(QCoreApplication::translate("CODASystemServices", "Loading %1...").arg(path)), true);
        repaint();
    }
    ~LoadingStatus()
    {
        if (!m_bar)
            return;
        m_bar->SetText(m_previous, true);
        repaint();
    }
    LoadingStatus(const LoadingStatus&) = delete;
    LoadingStatus& operator=(const LoadingStatus&) = delete;

private:
    // The event loop does not run while a module loads.
    void repaint()
    {
        if (m_frame)
            m_frame->RepaintStatusBar();
    }
    CKrMainFrame* m_frame;
    CKrStatusBar* m_bar;
    CKrString m_previous;
};

OdInt64 fileTime(const OdString& fileName, bool created)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return -1;
    // A file system without birth times gives the time of the last change
    // of the file's metadata instead.
    QDateTime time = info.lastModified();
    if (created) {
        time = info.birthTime();
        if (!time.isValid())
            time = info.metadataChangeTime();
    }
    // An unsigned 32-bit count of seconds, 0xFFFFFFFF when the time has none.
    const qint64 seconds = time.isValid() ? time.toSecsSinceEpoch() : -1;
    if (seconds < 0 || seconds >= qint64(0xFFFFFFFF))
        return OdInt64(0xFFFFFFFFu);
    return OdInt64(seconds);
}

// A module name with Windows separators as it may come from drawings.
QString withSlashes(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}
} // namespace

CODASystemServices::CODASystemServices()
{
    std::srand(unsigned(std::time(nullptr)));
}

// The modules stay loaded: they belong to the kit, which unloads them.
CODASystemServices::~CODASystemServices() = default;

// ---------------------------------------------------------------------------
// Files

OdStreamBufPtr CODASystemServices::createFile(const OdString& fileName, OdUInt32 accessMode, OdUInt32 shareMode,
                                              OdUInt32 creationDisposition)
{
    CKrFileBufPtr buffer = CKrFileBuf::createObject();
    if (fileName.isEmpty())
        throw OdError(eNoFileName, formatMessage(OdUInt32(eNoFileName)));
    if (!buffer->Open(CKrString(fileName), accessMode, creationDisposition, shareMode))
        throw OdError(eCantOpenFile, formatMessage(OdUInt32(eCantOpenFile)));
    return OdStreamBufPtr(buffer);
}

bool CODASystemServices::accessFile(const OdString& fileName, OdUInt32 accessMode)
{
    const bool read = accessMode & Oda::kFileRead;
    const bool write = accessMode & Oda::kFileWrite;
    QIODevice::OpenMode mode = QIODevice::NotOpen;
    if (read && write)
        mode = QIODevice::ReadWrite | QIODevice::Append;
    else if (read)
        mode = QIODevice::ReadOnly;
    else if (write)
        mode = QIODevice::WriteOnly | QIODevice::Append;
    return CKrFile::access(CKrString(fileName), mode);
}

OdInt64 CODASystemServices::getFileCTime(const OdString& fileName) { return fileTime(fileName, true); }

OdInt64 CODASystemServices::getFileMTime(const OdString& fileName) { return fileTime(fileName, false); }

OdInt64 CODASystemServices::getFileSize(const OdString& fileName)
{
    const QFileInfo info(fileName);
    return (fileName.isEmpty() || !info.exists()) ? -1 : OdInt64(info.size());
}

// ---------------------------------------------------------------------------
// Messages

const char* CODASystemServices::MessageSource(OdUInt32 code, bool* translated)
{
    const CKrODAMessage* row = KrFindODAMessage(code);
    if (translated)
        *translated = row && row->translated;
    return row ? row->text : nullptr;
}

OdString CODASystemServices::formatMessage(OdUInt32 code, va_list* argList)
{
    if (code >= kFirstUnknownCode)
        return OdString(QStringLiteral("Unknown message (code: %1)").arg(code));
    bool translated = false;
    const char* source = MessageSource(code, &translated);
    if (!source)
        return OdString();
    QString text = QString::fromUtf8(source);
    if (translated) {
        // The arguments are read as the English text's conversions say: a
        // translation that would read them otherwise is not used.
        const QString translation = QCoreApplication::translate("CODASystemServices", source);
        if (KrFormatConversions(translation) == KrFormatConversions(text))
            text = translation;
    }
    if (!argList || text.isEmpty())
        return OdString(text);
    return OdString(KrVFormat(text, *argList));
}

OdInt32 CODASystemServices::systemCodePage()
{
    const CKrSystemServices* services = GetKrSystemServices();
    return services ? OdInt32(services->GetSystemCodePage()) : 0;
}

void CODASystemServices::warning(const char* group, const OdString& message)
{
    if (group && qstrcmp(group, "FNTSUBST") == 0)
        return;
    QString text = message + QLatin1Char('\n');
    text.remove(QStringLiteral("AcDb"));
    text.replace(QStringLiteral("AUDIT"), QStringLiteral("CHECK"));
    if (!GetKrSystemServices())
        return;
    // The task reads the text kept here: the hand-over returns only after it ran.
    KrThreadUtils::Task::StaticExecuteInMainThread([&text] {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteMessage(CKrString(text), nullptr);
    });
}

// ---------------------------------------------------------------------------
// Modules

CKrString CODASystemServices::GetProgramFolder() const
{
    return m_programFolder.isEmpty() ? CKrUtils::applicationDirPath() : m_programFolder;
}

CKrModuleHandler* CODASystemServices::GetModuleHandler() const
{
    return m_moduleHandler ? m_moduleHandler : GetKrModuleHandler();
}

CKrString CODASystemServices::ResolveModulePath(const CKrString& name) const
{
    if (name.isEmpty())
        return CKrString();
    const QString folder = QDir::cleanPath(withSlashes(GetProgramFolder()));
    QString path = withSlashes(name);
    if (QFileInfo(path).isRelative()) {
        if (folder.isEmpty())
            return CKrString();
        // A relative name may come from a drawing's contents: it names a
        // module of the program folder or none.
        path = QDir::cleanPath(folder + QLatin1Char('/') + path);
        if (!isInsideFolder(path, folder))
            return CKrString();
    } else {
        path = QDir::cleanPath(path);
    }
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    if (base.endsWith(QLatin1String(kModuleSuffix)))
        return info.isFile() ? CKrString(QDir::toNativeSeparators(path)) : CKrString();
    if (info.isFile())
        return CKrString(QDir::toNativeSeparators(path));
    if (folder.isEmpty() || base.isEmpty())
        return CKrString();
    const QString suffixed = base + QLatin1String(kModuleSuffix) + QLatin1Char('.') + info.suffix();
    const QString inFolder = folder + QLatin1Char('/') + suffixed;
    return QFileInfo(inFolder).isFile() ? CKrString(QDir::toNativeSeparators(inFolder)) : CKrString();
}

OdString CODASystemServices::resolveModuleName(const OdString& name)
{
    if (name.isEmpty())
        return OdString();
    const CKrString path = ResolveModulePath(CKrString(name));
    const CKrModuleHandler* handler = GetModuleHandler();
    if (handler && (handler->IsModuleBlocked(name) || (!path.isEmpty() && handler->IsModuleBlocked(path))))
        return OdString();
    return path.isEmpty() ? name : OdString(path);
}

OdRxModule* CODASystemServices::GetLoadedModule(const CKrString& path) const
{
    std::lock_guard<std::mutex> lock(m_modulesMutex);
    const auto it = m_modules.find(path);
    return it == m_modules.end() ? nullptr : it->second;
}

void CODASystemServices::logModuleRecord(const char* function, const QString& message) const
{
    CKrLogger& logger = m_logger ? *m_logger : GetNewLogger();
    logger.record(CKrLogRecord{CKrString(message), CKrString(__FILE__), __LINE__, CKrString("vc-system-logfile"),
                               CKrString(function), krCurrentThreadId(), 0x21, 1,
                               CKrString("vc_system_logfile.log")});
}

OdRxModulePtr CODASystemServices::loadModule(const OdString& name, bool silent)
{
    CKrString path = ResolveModulePath(CKrString(name));
    const bool builtIn = path.isEmpty() && odrxHasModuleFactory(name);
    if (builtIn)
        path = CKrString(name);
    if (path.isEmpty())
        return OdRxModulePtr();
    {
        std::lock_guard<std::mutex> lock(m_modulesMutex);
        const auto it = m_modules.find(path);
        if (it != m_modules.end())
            return OdRxModulePtr(it->second);
    }
    if (CKrSecurity* security = GetKrSecurity())
        if (!builtIn && !security->CanLoad(path))
            return OdRxModulePtr();
    if (const CKrModuleHandler* handler = GetModuleHandler())
        if (handler->IsModuleBlocked(path))
            return OdRxModulePtr();

    OdRxModulePtr module;
    {
        // The status text only on the GUI thread, outside paint events, and
        // not for a load nested in another (that one holds the scene lock).
        const CKrSceneUpdateLocker sceneLock;
        CKrMainFrame* frame = nullptr;
        CKrStatusBar* bar = nullptr;
        if (sceneLock.OwnsLock() && onGuiThread() && !CKrEventHelperInfo::Get().IsPaintEvent()) {
            CKrSystemServices* services = GetKrSystemServices();
            frame = services ? services->GetMainFrame() : nullptr;
            bar = frame ? frame->GetStatusBar() : nullptr;
        }
        const LoadingStatus status(frame, bar, path);
        logModuleRecord("loadModule", QStringLiteral("Loading %1").arg(path));
        {
            const KitAssertionsOff assertionsOff;
            module = OdRxSystemServices::loadModule(OdString(path), silent);
        }
        logModuleRecord("loadModule",
                        QStringLiteral("  --> %1").arg(module ? QStringLiteral("succeeded") : QStringLiteral("failed")));
    }
    if (!module)
        return OdRxModulePtr();

    std::unique_lock<std::mutex> lock(m_modulesMutex);
    const auto it = m_modules.find(path);
    if (it != m_modules.end() && it->second != module.get()) {
        // Another thread loaded the same file meanwhile: its module stays,
        // this one goes back to the kit.
        OdRxModulePtr loaded(it->second);
        lock.unlock();
        OdRxSystemServices::unloadModule(module.get());
        return loaded;
    }
    m_modules[path] = module.get();
    return module;
}

void CODASystemServices::unloadModule(OdRxModule* module)
{
    if (!module)
        return;
    // By the module, not by its name: a name that resolves elsewhere than
    // the name it was loaded under must not leave the entry behind.
    QString key;
    {
        std::lock_guard<std::mutex> lock(m_modulesMutex);
        for (auto it = m_modules.begin(); it != m_modules.end();) {
            if (it->second == module) {
                key = it->first;
                it = m_modules.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (key.isEmpty())
        key = ResolveModulePath(CKrString(module->moduleName()));
    logModuleRecord("unloadModule", QStringLiteral("Unloading %1").arg(key));
    OdRxSystemServices::unloadModule(module);
}

// ---------------------------------------------------------------------------
// User break

namespace {
// Takes the user's input off the queue while the poll delivers the other
// events (paints, the program's own events, the bus, signals): keys and
// mouse buttons would start work in the middle of the work that polls.
// Escape, or Control+C in the command window, asks for the break.
class KeyboardDrain : public QObject
{
public:
    bool escape = false;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape || (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier &&
                                                 inCommandWindow(receiver)))
                escape = true;
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

private:
    static bool inCommandWindow(QObject* object)
    {
        for (; object; object = object->parent())
            if (object->inherits("CKrCommandWindow"))
                return true;
        return false;
    }
};
} // namespace

bool CODASystemServices::PollUserBreak()
{
    if (CKrTestUtils::IsATFMode())
        return false;
    if (m_lastPoll.isValid() && m_lastPoll.elapsed() < kUserBreakPollMs)
        return false;
    m_lastPoll.start();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    // Work that polls in the middle of a switch, close or open of a drawing
    // (LISP or an add-in run by its notifications) delivers nothing: what
    // waits (posted requests, the bus, a close signal) would run in the
    // middle of that change. The poll resumes once it has ended.
    if (KrDocumentTransition::IsActive())
        return false;
    KeyboardDrain drain;
    app->installEventFilter(&drain);
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    app->removeEventFilter(&drain);
    return drain.escape;
}
