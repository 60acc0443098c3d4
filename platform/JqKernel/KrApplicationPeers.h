#pragma once
// The kernel's objects that the application starts and stops with the
// drawing kit and with its main window: the event processor, the tablet
// utilities, the dimension palette, the word-list thread, the note spell
// checker, the reactors of the document manager and the sheet-set interface.
//
// On this platform none of them has a device or a library behind it: each
// keeps the state that its callers rely on (started or not, registered or
// not) and tells the call observer about every start and stop.
#include "KrString.h"
#include <functional>
#include <QStringList>

class QObject;
class QWidget;
class CKrDocumentManager;
class CKrProfile;

// Told the name of every start and stop of the objects below, in order
// ("CKrEventProcessor::Init", ...). One observer at a time; empty for none.
using KrApplicationPeerObserver = std::function<void(const char* call)>;
void SetKrApplicationPeerObserver(KrApplicationPeerObserver observer);

// Dispatches the kernel's own events while the drawing kit runs.
class CKrEventProcessor
{
public:
    static void Init();
    static void Uninit();
    static bool IsInitialized();
};

// The tablet: made when the profile enables it, then bound to the main window.
class CKrTabletUtils
{
public:
    static CKrTabletUtils* Create();
    // The object made by Create, else null.
    static CKrTabletUtils* Get();
    // Ends the object (made again by the next Create).
    static void Destroy();

    void InitializeTablet(QWidget* window);
    void UnInitializeTablet();
    QWidget* GetWindow() const { return m_window; }
    // Whether a tablet device is attached. This system has no tablet
    // interface: false unless set (tests set a device).
    bool DeviceAvailable() const { return m_deviceAvailable; }
    void SetDeviceAvailable(bool available) { m_deviceAvailable = available; }

private:
    QWidget* m_window = nullptr;
    bool m_deviceAvailable = false;
};

// The dimension palette's manager.
class CKrDimPaleteManager
{
public:
    static CKrDimPaleteManager& getInstance();
    void Initialize();
    static void UnInitialize();
    bool IsInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};

// The thread that keeps the spelling word lists in memory.
class CKrWordThreadConnector
{
public:
    static CKrWordThreadConnector& GetInstance();
    void signal_Initialize();
    static void signal_unloadWordFromMemory();
    bool IsLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// The spell checker of notes.
class CKrNoteSpell
{
public:
    static void UnInitialize();
};

// Reactors of the document manager, registered with the system services'
// manager from Create (Initialize) to Destroy (UnInitialize).
class CKrDynamicInputDocumentManagerReactor
{
public:
    static void Create();
    static void Destroy();
    static bool Exists();
};

class CKrObjectDocumentManagerReactor
{
public:
    static void Create();
    static void Destroy();
    static bool Exists();
};

class CKrDigitalSignatureReactor
{
public:
    static CKrDigitalSignatureReactor& getInstance();
    void Initialize();
    static void UnInitialize();
    bool IsInitialized() const;
};

// The sheet-set manager, when a library provides one; none by default.
class QMimeData;

class CKrSheetSetInterface
{
public:
    virtual ~CKrSheetSetInterface() = default;
    // Opens the sheet set of the file, shown when show is true.
    virtual void Open(const CKrString& fileName, bool show) = 0;
    // The sheet set that the drawing (full path, native separators) belongs
    // to; empty for none.
    virtual CKrString FindSheetSet(const CKrString& /*drawingPath*/) const { return CKrString(); }
    // Whether the current sheet set decides the print stamp of its sheets,
    // and then whether it wants one (neither by default).
    virtual bool DecidesPrintStamp() const { return false; }
    virtual bool WantsPrintStamp() const { return false; }
    // Whether the dragged data is the sheet set's (perform false), or takes
    // it (perform true); the default takes nothing.
    virtual bool Drop(const QMimeData* /*data*/, bool /*perform*/) { return false; }
    // The sheets of the current sheet set that the drawing file could
    // import (none by default).
    virtual QStringList ListSheets(const CKrString& /*drawingPath*/) const { return {}; }
    // Imports the named layouts of the drawing file into the sheet set
    // (kind 1: as new sheets); answers the names of the sheets made (none
    // by default).
    virtual QStringList ImportSheets(int /*kind*/, const CKrString& /*drawingPath*/, const QStringList& /*layouts*/)
    {
        return {};
    }
};

CKrSheetSetInterface* GetKrSheetSetInterface();
void SetKrSheetSetInterface(CKrSheetSetInterface* sheetSets);

// The folder and file name of the template that the profile's last new
// drawing came from, kept in the profile's settings (group "NewDrawing").
// False, with both empty, when none was recorded.
bool GetLastNewFileTemplatePath(CKrProfile* profile, CKrString& folder, CKrString& name);
void SetLastNewFileTemplatePath(CKrProfile* profile, const CKrString& folder, const CKrString& name);

// The tool palettes' manager: it may take data dragged onto a drawing
// window (a tool dragged out of a palette).
class CKrToolPaletteManager
{
public:
    virtual ~CKrToolPaletteManager() = default;
    // Whether the dragged data is a palette's (perform false), or takes it
    // (perform true).
    virtual bool Drop(const QMimeData* data, bool perform) = 0;
};

CKrToolPaletteManager* GetKrToolPaletteManager();
void SetKrToolPaletteManager(CKrToolPaletteManager* manager);

// The block library's event handler: it takes the block-library items
// dropped on drawing windows as events 1313 (CKrBlockLibraryEvent). Null
// while no block library runs.
QObject* GetBlockLibEventHandlerInterface();
void SetBlockLibEventHandlerInterface(QObject* handler);
