// The C interface's DCL dialogs, the dialog host's operations, image
// libraries, drawing-file previews, the main window's handles, the help of
// LISP commands, extended-data sizes and loaded applications.
#include "KrAPIBitmaps.h"
#include "KrApplications.h"
#include "KrCApiTestSupport.h"
#include "KrCommand.h"
#include "KrDCL.h"
#include "KrHvtDialogs.h"
#include "KrLISPKernel.h"
#include "KrLISPObject.h"
#include "KrKitExtensions.h"
#include "KrMainFrameStub.h"
#include "KrRasterImageAccess.h"
#include "OdDbDatabase.h"
#include "OdEdCommandStack.h"
#include "OdRxRasterServices.h"
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>

using namespace KrCApiTest;

namespace capidialogstest {

// An engine that records what it is told about dialogs; the active dialog
// is what the case sets.
class DialogEngine : public CKrLISP
{
public:
    // The notifications in the order they arrive. Cases compare the whole list, so an extra or
    // missing call fails as well as a wrong order.
    QStringList calls;
    // The interface reads this through GetActiveDialog. It is changed by DialogCreated or by a
    // case, and is a plain handle that the engine does not own.
    void* active = nullptr;
    std::vector<std::wstring> loaded;

    // From here on the overrides that no case depends on give fixed answers, mostly the error
    // -5001, and leave the log alone.
    int ForwardCode(int) noexcept override { return 5100; }
    int GetApplications(hvt_resbufW** chain) noexcept override
    {
        *chain = nullptr;
        return 5000;
    }
    hvt_resbufW* GetArguments() noexcept override { return nullptr; }
    int GetSymbolValue(const wchar_t*, hvt_resbufW**) noexcept override { return -5001; }
    int EvaluateList(const hvt_resbufW*, hvt_resbufW**) noexcept override { return -5001; }
    int LoadLispFile(const wchar_t*) noexcept override { return -5001; }
    int LoadApiLibrary(const wchar_t*) noexcept override { return -5001; }
    int UnloadApiLibrary(const wchar_t*) noexcept override { return -5001; }
    // The value passed in is owned by the engine from here on, so it is released even though it is
    // not kept; otherwise the chain would leak.
    int SetResult(hvt_resbufW* value) noexcept override
    {
        KrAPIReleaseW(value);
        return 5100;
    }
    hvt_resbufW* GetArguments2() noexcept override { return nullptr; }
    int SetSymbolValue(const wchar_t*, const hvt_resbufW*) noexcept override { return -5001; }
    int SetNamePair(const wchar_t*, const wchar_t*) noexcept override { return -5001; }
    int SetNamePairAndCode(const wchar_t*, const wchar_t*, int) noexcept override { return -5001; }
    int UndefineFunction(const wchar_t*) noexcept override { return -5001; }
    int DefineFunction(const wchar_t*, int) noexcept override { return -5001; }
    int EvaluateText(const wchar_t*, hvt_resbufW**) noexcept override { return -5001; }
    void AttachKernel(CKrLISPKernel*) noexcept override {}
    void* GetDialogHostValue() noexcept override { return nullptr; }
    void* GetActiveDialog() noexcept override { return active; }
    // As the engine does: a new dialog is the active one.
    void DialogCreated(void* dialog) noexcept override
    {
        calls << "created";
        active = dialog;
    }
    // The active dialog is deliberately not reset here, so cases can still compare it after an end
    // was reported.
    void DialogEnded() noexcept override { calls << "ended"; }
    void DialogsTerminated() noexcept override { calls << "terminated"; }
    int Evaluate(const OdResBuf*, OdResBufPtr&, bool) noexcept override { return 5100; }
    void RunDocumentStartup() noexcept override {}
    void DocumentClosing() noexcept override {}
    // Replaces whatever the caller's list held with a copy of the names set by the case.
    void GetLoadedApplications(std::vector<std::wstring>& names) noexcept override { names = loaded; }
    void Reserved27() noexcept override {}
    void CompleteDocumentStartup() noexcept override {}
};

// A kernel that only hands out the engine it was given. The engine is borrowed and may be null,
// which is how a case plays a document without LISP.
class DialogKernel : public CKrLISPKernel
{
public:
    void AttachEngine(CHvtWrapper*) override {}
    void ReleaseEngine() override {}
    void* GetLISPEngine() const override { return engine; }
    CKrLISP* GetEngine() override { return engine; }
    CKrLISP* engine = nullptr;
};

// The document number 2 matters: the help case expects this document's LISP commands in the group
// KRLISP2, and those of KRLISP3 to belong to another document.
struct DialogDocument : ApiDocument
{
    CKrLISPKernel* GetLISPKernel() const override { return &kernel; }
    OdInt16 GetDocumentId() const override { return 2; }
    // Mutable because the const getter has to return a pointer to a changeable kernel.
    mutable DialogKernel kernel;
};

// A document with the recording engine and its attached interface object.
struct DialogWorld
{
    // The members already exist when this body runs, since the database and document are made by
    // their initializers. The document is completed first and attached to the interface last.
    DialogWorld()
    {
        database->initialize(OdDb::kEnglish);
        document->database = database;
        document->api = &api;
        document->kernel.engine = &engine;
        api.SetDocument(document.get());
    }
    // Detaching comes before the members are destroyed. They go in reverse order, engine first, so
    // the interface must no longer reach the engine through the document by then.
    ~DialogWorld() { api.SetDocument(nullptr); }

    std::shared_ptr<DialogDocument> document = std::make_shared<DialogDocument>();
    OdSmartPtr<ApiDatabase> database = OdRxObjectImpl<ApiDatabase>::createObject();
    CHvtWrapper api;
    DialogEngine engine;
};

// A described application whose path also serves as its name and description. Only the path, type
// and state vary between cases; the setters ignore what they are given.
struct AppInfo : CKrAppInfo
{
    AppInfo(const char* path, int type, int state) : path(path), type(type), state(state) {}
    const CKrString& GetModulePath() const override { return path; }
    void SetName(const CKrString&) override {}
    const CKrString& GetName() const override { return path; }
    void SetLoadControls(int) override {}
    int GetLoadControls() const override { return 0; }
    void SetDescription(const CKrString&) override {}
    const CKrString& GetDescription() const override { return path; }
    void SetManaged(bool) override {}
    bool IsManaged() const override { return false; }
    void SetGroups(const QStringList&) override {}
    const QStringList& GetGroups() const override { return none; }
    void SetCommandValues(const QStringList&) override {}
    const QStringList& GetCommandValues() const override { return none; }
    void SetCommandNames(const QStringList&) override {}
    const QStringList& GetCommandNames() const override { return none; }
    // State 2 is the only one that counts as loaded; the application with state 1 in the case
    // below is known but not loaded.
    bool IsLoaded() const override { return state == 2; }
    int GetAppType() const override { return type; }
    int GetState() const override { return state; }
    CKrString path;
    int type;
    int state;
    QStringList none;
};

struct Applications : CKrApplications
{
    std::vector<std::unique_ptr<AppInfo>> apps;
    CKrAppInfo* CreateAppInfo(const CKrString&) override { return nullptr; }
    int GetAppInfoCount() const override { return int(apps.size()); }
    // The index is not checked, so it must lie between 0 and GetAppInfoCount() - 1. The returned
    // pointer stays owned by apps.
    CKrAppInfo* GetAppInfo(int index) const override { return apps[std::size_t(index)].get(); }
    void SetLoadGate(LoadGate) override {}
    bool HasLoadGate() const override { return false; }
    bool CanLoad(const CKrString&) const override { return false; }
    bool LoadApp(CKrAppInfo&) override { return false; }
    void LoadStartupApps() override {}
    void UnloadAll() override {}
    int GetLoadedCount() const override { return 0; }
};

struct DialogsAppServices : ActiveDocument
{
    using ActiveDocument::ActiveDocument;
    CKrApplications& GetApplications() override { return applications; }
    // Null until a case sets a frame, which is how a program without a main window is played.
    CKrMainFrame* GetMainFrame() const override { return frame.get(); }
    Applications applications;
    std::unique_ptr<CKrMainFrame> frame;
};

// A command of a LISP group that keeps its help (as the documents' LISP
// commands do), and one that keeps none.
class HelpCommand : public CKrCommand
{
public:
    HelpCommand(const char* group, const char* name, bool keepsHelp) : m_group(group), m_name(name), m_keeps(keepsHelp)
    {
    }
    const OdString groupName() const override { return m_group; }
    const OdString globalName() const override { return m_name; }
    const OdString localName() const override { return m_name; }
    int Execute(OdEdCommandContext*) override { return 5100; }
    // A command that keeps no help returns false and stores nothing. Otherwise file and topic are
    // joined with a bar, so one comparison covers both: "/help/box.chm" and "12" become
    // "/help/box.chm|12", and an empty file leaves "|7".
    bool SetHelp(const CKrString& file, const CKrString& topic) override
    {
        if (!m_keeps)
            return false;
        help = QString(file) + "|" + QString(topic);
        return true;
    }
    QString help;

private:
    OdString m_group;
    OdString m_name;
    bool m_keeps;
};

// Registers three commands in two groups for the scope. The cases keep their own references and
// can read the stored help directly from the objects.
struct HelpCommands
{
    HelpCommands()
    {
        for (auto& command : {own, plain, other})
            odedRegCmds()->addCommand(command.get());
    }
    ~HelpCommands()
    {
        // The groups are removed by name, which takes all three commands off the shared stack, so
        // no later case finds them.
        for (const char* group : {"KRLISP2", "KRLISP3"})
            odedRegCmds()->removeGroup(OdString(group));
    }
    OdSmartPtr<HelpCommand> own = OdRxObjectImpl<HelpCommand>::createObject("KRLISP2", "DRAWBOX", true);
    OdSmartPtr<HelpCommand> plain = OdRxObjectImpl<HelpCommand>::createObject("KRLISP2", "PLAIN", false);
    // The same name in another document's LISP group.
    OdSmartPtr<HelpCommand> other = OdRxObjectImpl<HelpCommand>::createObject("KRLISP3", "OTHERBOX", true);
};

// A kernel raster image of the thumbnails below.
class PreviewRaster : public OdGiRasterImage, public CKrRasterImageAccess
{
public:
    OdUInt32 pixelWidth() const override { return OdUInt32(m_image.width()); }
    OdUInt32 pixelHeight() const override { return OdUInt32(m_image.height()); }
    // The image is kept unchanged and the second argument is ignored; the sizes above are read
    // from the kept image.
    void Fill(const QImage& image, int) override { m_image = image; }
    const QImage& GetImage() const override { return m_image; }

private:
    QImage m_image;
};

// The kit's core extension for the scope: its thumbnail of a drawing is a
// red picture twice as wide as high when the drawing's LTSCALE is 2 (blue
// otherwise); it keeps the file names of the drawings it was given.
class PreviewCore : public CKrDbCoreExtension
{
public:
    // The member previous is initialized before this body runs, so it still receives the extension
    // that was installed earlier. Reading it after the Set call would return this object and the
    // destructor could not restore the old one.
    PreviewCore() { SetKrDbCoreExtension(this); }
    ~PreviewCore() override { SetKrDbCoreExtension(previous); }
    // For a request of 100 by 100 the picture is 100 by 50. The uneven shape lets the case check
    // placement, and the colour depends on a value stored in the drawing, which shows that the
    // file's content was really read.
    OdSmartPtr<OdGiRasterImage> CreateThumbnailBitmap(OdDbDatabase* database, int width, int height) override
    {
        // The name is recorded before the check of makes, so a request is logged even when no
        // thumbnail is given.
        files << QString(database->getFilename());
        if (!makes)
            return OdSmartPtr<OdGiRasterImage>();
        QImage picture(width, height / 2, QImage::Format_RGB32);
        picture.fill(database->getLTSCALE() == 2.0 ? Qt::red : Qt::blue);
        auto raster = OdRxObjectImpl<PreviewRaster>::createObject();
        raster->Fill(picture, 4);
        return OdSmartPtr<OdGiRasterImage>(raster.get());
    }
    // Runs the function at once on the calling thread; the cases have no event loop to hand it to.
    void ExecuteInMainThread(const std::function<void()>& f) override { f(); }
    bool& SaveInProgressFlag() override { return saving; }
    OdString& SaveTargetFileName() override { return target; }
    void SetCoreFlag(bool flag) override { coreFlag = flag; }
    bool GetCoreFlag() override { return coreFlag; }
    void SetPointList(OdUInt32 count, const OdGePoint2d* list) override { points.assign(list, list + count); }
    OdArray<OdGePoint2d>& GetPointList() override { return points; }
    QStringList files;
    bool makes = true;
    bool saving = false;
    bool coreFlag = false;
    OdString target;
    OdArray<OdGePoint2d> points;
    // The extension that was installed before this one, put back by the destructor.
    CKrDbCoreExtension* previous = GetKrDbCoreExtension();
};

// A main window with fixed handle values. Setting workspace to 0 plays a window without a
// workspace.
struct HandlesFrame : CKrMainFrameStub
{
    quintptr GetWindowHandle() override { return 0x51; }
    quintptr GetWorkspaceHandle() override { return workspace; }
    quintptr workspace = 0x52;
};

// The action of the tile "go": opens a second dialog of the file and ends
// the first with status 2.
DialogWorld* g_actionWorld = nullptr;
// The tile action is a plain function and cannot capture anything, so the case passes its world
// and file number, and gets the nested dialog back, through these globals. They must be set before
// the first dialog is started.
int g_actionFile = 0;
hvt_dialog g_nested = nullptr;
void openSecondDialog(hvt_callback_packetW* packet)
{
    // The order matters: the new dialog becomes the engine's active one before the first is ended.
    // When the start of the first dialog returns, the active dialog has therefore changed, which
    // is the situation the case is about.
    g_actionWorld->api.NewDialogW(L"t", g_actionFile, nullptr, &g_nested);
    g_actionWorld->api.DoneDialog(packet->dialog, 2);
}

// The case's runner (none: dialogs are not shown) for the scope; the
// program's is back afterwards.
struct RunnerScope
{
    // KrDCLSetRunner returns the runner it replaces, and that one is kept for the destructor. The
    // default empty runner means that StartDialog shows nothing.
    explicit RunnerScope(KrDCLRunner runner = {}) : previous(KrDCLSetRunner(std::move(runner))) {}
    ~RunnerScope() { KrDCLSetRunner(std::move(previous)); }
    KrDCLRunner previous;
};

// Takes over the list: it is released here, so the caller must not use its pointer again. A null
// list gives an empty result.
QStringList Strings(hvt_resbufW* list)
{
    QStringList items;
    for (const hvt_resbufW* r = list; r; r = r->rbnext)
        items << KrAPIRecordText(r);
    KrAPIReleaseW(list);
    return items;
}

} // namespace capidialogstest

using namespace capidialogstest;

// The steps build on each other: the log of engine calls grows from one dialog to the next and is
// cleared only once, so a step inserted between them can change later comparisons.
TEST_CASE("DCL operations reach the DCL library and tell the document's engine about dialogs")
{
    DialogWorld world;
    Utf8Locale utf8;
    RunnerScope notShown;
    CHvtWrapper& api = world.api;
    QTemporaryDir dir;
    QFile file(dir.filePath("t.dcl"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    // The value is longer than the small buffers below can hold, which is what makes the cutting
    // visible.
    file.write("t : dialog { : edit_box { key = \"name\"; value = \"abcdef\"; } ok_only; }\n");
    file.close();

    int id = 0;
    CHECK(api.LoadDialogA(nullptr, &id) == -5001);
    REQUIRE(api.LoadDialogA(file.fileName().toUtf8().constData(), &id) == 5100);
    hvt_dialog dialog = nullptr;
    // A failing new-dialog call is not told to the engine.
    CHECK(api.NewDialogA("none", id, nullptr, &dialog) == -5001);
    // The log is still empty after both failing forms. This has to be checked before the first
    // successful call adds an entry.
    CHECK(api.NewPositionedDialogW(L"none", id, nullptr, 1, 2, &dialog) == -5001);
    CHECK(world.engine.calls.isEmpty());
    REQUIRE(api.NewDialogA("t", id, nullptr, &dialog) == 5100);
    CHECK(world.engine.calls == QStringList{"created"});

    char narrow[4] = "xyz";
    // The size counts the closing zero: with 4 bytes, "abcdef" comes back as "abc" and the call
    // still succeeds. With the size 0 there is no room even for the zero, so the call fails and
    // the buffer keeps its text.
    CHECK(api.GetTileA(dialog, "name", narrow, 4) == 5100);
    CHECK(QByteArray(narrow) == "abc");
    CHECK(api.GetTileA(dialog, "name", narrow, 0) == -5001);
    CHECK(QByteArray(narrow) == "abc");
    // The escapes are the UTF-8 bytes of two characters of two bytes each. The narrow form reads
    // them by the locale set at the top of the case, and the wide read below must give the same
    // text.
    CHECK(api.SetTileA(dialog, "name", "gr\xC3\xBC\xC3\x9F") == 5100);
    wchar_t wide[20] = {};
    CHECK(api.GetTileW(dialog, L"name", wide, 20) == 5100);
    CHECK(QString::fromWCharArray(wide) == QString::fromUtf8("grüß"));
    // A two-byte character that does not fit is left out whole.
    char cut[4] = {};
    // Of the 4 bytes one is for the closing zero, leaving 3. "gr" takes two, and the next
    // character needs two more where only one is left.
    CHECK(api.GetTileA(dialog, "name", cut, 4) == 5100);
    CHECK(QByteArray(cut) == "gr");

    // Started and ended while the engine's active dialog stayed the same.
    int status = -1;
    // The dialog is ended before it is started. As no runner shows it, StartDialog returns at once
    // and delivers the status 3 stored here.
    CHECK(api.DoneDialog(dialog, 3) == 5100);
    CHECK(api.StartDialog(dialog, &status) == 5100);
    CHECK(status == 3);
    CHECK(world.engine.calls == QStringList{"created", "ended"});
    // A fresh dialog is needed, as the earlier one has ended; its "created" entry is then cleared
    // so that only the termination is compared.
    REQUIRE(api.NewDialogW(L"t", id, nullptr, &dialog) == 5100);
    world.engine.calls.clear();
    CHECK(api.TermDialog() == 5100);
    CHECK(world.engine.calls == QStringList{"terminated"});
    CHECK(api.UnloadDialog(id) == 5100);

    // Without an engine nobody is told.
    world.document->kernel.engine = nullptr;
    // Unloading made the old file number unusable, so the file is loaded again under a new one.
    // The dialog calls must succeed without an engine.
    REQUIRE(api.LoadDialogW(file.fileName().toStdWString().c_str(), &id) == 5100);
    CHECK(api.NewDialogW(L"t", id, nullptr, &dialog) == 5100);
    CHECK(api.StartDialog(dialog, &status) == 5100);
    // The log still holds only the entry from before the engine was taken away.
    CHECK(world.engine.calls == QStringList{"terminated"});
}

TEST_CASE("image libraries, extended-data sizes and loaded applications")
{
    DialogWorld world;
    DialogsAppServices services(world.document);
    CHvtWrapper& api = world.api;

    // Library and image names are matched without regard to case: "Lib" and "Img" are found as
    // "LIB" and "img", and deleted as "lib" and "IMG". An empty library name is refused.
    CHECK(api.AddImageLibraryW(L"Lib", L"Img", L"/img/a.png", 3) == 5100);
    CHECK(api.GetImageTypeA("LIB", "img") == 3);
    CHECK(api.AddImageLibraryW(L"", L"Img", L"/img/a.png", 3) == -5001);
    CHECK(api.DeleteImageLibraryW(L"lib", L"IMG") == 5100);
    // An image that is not there has the type 0, and deleting it a second time is an error.
    CHECK(api.GetImageTypeW(L"Lib", L"Img") == 0);
    CHECK(api.DeleteImageLibraryW(L"lib", L"IMG") == -5001);

    // (-3)(1001 "APP")(1000 "abc"): wide 12, narrow 9.
    hvt_resbufW* wide = KrAPIBuildList(-3, 1001, L"APP", 1000, L"abc", 0);
    REQUIRE(wide);
    // The conversion makes a separate chain, so the wide and the narrow one are both released
    // below, each by its own function. The two sizes differ by 3, the number of letters in "abc".
    hvt_resbufA* narrow = api.ConvertChainToA(wide, 0);
    int size = -1;
    CHECK(api.GetXDataSizeW(wide, &size) == 5100);
    CHECK(size == 12);
    CHECK(api.GetXDataSizeA(narrow, &size) == 5100);
    CHECK(size == 9);
    api.ReleaseResBufChainA(narrow);
    KrAPIReleaseW(wide);
    const double point[3] = {1, 2, 3};
    // The lists are built while the table is initialized, and each is released at the end of its
    // own pass through the loop. In the second row "app" and "b" repeat earlier names in another
    // case and must count as repeats.
    const struct
    {
        hvt_resbufW* list;
        int size;
    } rows[] = {
        {KrAPIBuildList(1001, L"APP", 0), 0},
        // a second name adds nothing, a third different one 3; the list's own name nothing
        {KrAPIBuildList(1001, L"APP", 1070, 1, 1001, L"B", 1001, L"app", 1001, L"C", 1001, L"b", 0), 9},
        {KrAPIBuildList(1001, L"APP", 1010, point, 1040, 1.0, 1071, 5, 1002, L"{", 0), 44},
    };
    // A failing size check does not leave the loop, so every list is still released and the
    // remaining rows are still tested.
    for (const auto& row : rows) {
        CAPTURE(row.size);
        CHECK(api.GetXDataSizeW(row.list, &size) == 5100);
        CHECK(size == row.size);
        KrAPIReleaseW(row.list);
    }
    // A null list is an error, unlike a list that holds only a name, which has the size 0.
    CHECK(api.GetXDataSizeW(nullptr, &size) == -5001);

    // The data covers the choices of the filter: a LISP file from the engine, a loaded application
    // of type 1, one of the same type that is not loaded, and a loaded one of another type.
    world.engine.loaded = {L"/lisp/a.lsp"};
    services.applications.apps.push_back(std::make_unique<AppInfo>("/addins/one.krx", 1, 2));
    services.applications.apps.push_back(std::make_unique<AppInfo>("/addins/two.krx", 1, 1));
    services.applications.apps.push_back(std::make_unique<AppInfo>("/addins/three.dll", 4, 2));
    hvt_resbufW* list = nullptr;
    // With 0x104 only the loaded application of type 1 is listed, by its file name alone and in
    // upper case: "/addins/one.krx" becomes "ONE.KRX".
    CHECK(api.GetLoadedApplicationsW(0x104, &list) == 5100);
    CHECK(Strings(list) == QStringList{"ONE.KRX"});
    // The value 0x100 by itself selects nothing: the call succeeds and the list is null. The value
    // 0 below, in contrast, lists both the LISP file and the application.
    CHECK(api.GetLoadedApplicationsW(0x100, &list) == 5100);
    CHECK(list == nullptr);
    CHECK(api.GetLoadedApplicationsW(0, &list) == 5100);
    // LISP files come first and keep their spelling, while the application's full path is given in
    // upper case.
    const QStringList all = Strings(list);
    CHECK(all.first() == "/lisp/a.lsp");
    CHECK(all.last() == "/ADDINS/ONE.KRX");
    // The value 1 selects the LISP files alone.
    CHECK(api.GetLoadedApplicationsW(1, &list) == 5100);
    CHECK(Strings(list) == QStringList{"/lisp/a.lsp"});
    // Without a document the engine's source lists nothing.
    CHvtWrapper detached;
    CHECK(detached.GetLoadedApplicationsW(0x101, &list) == 5100);
    CHECK(list == nullptr);
}

TEST_CASE("the help of the document's LISP commands, the main window's handles")
{
    DialogWorld world;
    CHvtWrapper& api = world.api;
    HelpCommands commands;

    // The command is found whatever the case of the letters, and the help is stored on the
    // registered object, where it can be read back.
    CHECK(api.SetLispCommandHelpW(L"drawBox", L"/help/box.chm", L"12") == 5100);
    CHECK(commands.own->help == "/help/box.chm|12");
    // A missing help file is allowed and stored as an empty name, which replaces the earlier one.
    // A missing topic is not allowed, as the table below shows.
    CHECK(api.SetLispCommandHelpA("drawbox", nullptr, "7") == 5100);
    CHECK(commands.own->help == "|7");
    const struct
    {
        const wchar_t* name;
        const wchar_t* topic;
        const char* why;
    } refused[] = {
        {L"PLAIN", L"1", "a command of the group that keeps no help"},
        {L"OTHERBOX", L"1", "another document's LISP command"},
        {L"NOSUCH", L"1", "no command of that name"},
        {L"", L"1", "no name"},
        {L"DRAWBOX", L"", "no topic"},
        {L"DRAWBOX", nullptr, "no topic"},
    };
    for (const auto& row : refused) {
        CAPTURE(row.why);
        CHECK(api.SetLispCommandHelpW(row.name, L"/x.chm", row.topic) == -5001);
    }
    // After all refusals the last accepted help is still there and the other document's command
    // has none, so a refused call changes nothing.
    CHECK(commands.own->help == "|7");
    CHECK(commands.other->help.isEmpty());
    // Without a document there are no LISP commands of its.
    CHvtWrapper detached;
    CHECK(detached.SetLispCommandHelpW(L"DRAWBOX", L"/x.chm", L"1") == -5001);

    DialogsAppServices services(world.document);
    // The value -1 is none of the handles the frame gives, so an untouched variable can be told
    // from a written one.
    std::int64_t main = -1, workspace = -1;
    // No main window: nothing to give.
    CHECK(api.GetMainWindowHandles(&main, &workspace) == -5001);
    // The inner parentheses are needed because the CHECK macro cannot take an expression apart
    // that joins two comparisons with &&.
    CHECK((main == -1 && workspace == -1));
    services.frame = std::make_unique<HandlesFrame>();
    // Both result pointers are required: a null one makes the call fail even though there is a
    // main window.
    CHECK(api.GetMainWindowHandles(&main, nullptr) == -5001);
    CHECK(api.GetMainWindowHandles(&main, &workspace) == 5100);
    CHECK((main == 0x51 && workspace == 0x52));
    // The top-level-windows mode has no workspace: its argument stays.
    static_cast<HandlesFrame*>(services.frame.get())->workspace = 0;
    workspace = -1;
    CHECK(api.GetMainWindowHandles(&main, &workspace) == 5100);
    CHECK((main == 0x51 && workspace == -1));
}

TEST_CASE("a drawing file's preview is drawn into a bitmap of the interface")
{
    PreviewCore core;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plan.dxf"));
    {
        // The inner block releases the drawing before the preview reads the file, so the scale of
        // 2 can reach the thumbnail only through the file.
        OdSmartPtr<OdDbDatabase> drawing = OdRxObjectImpl<OdDbDatabase>::createObject();
        drawing->initialize(OdDb::kMetric);
        drawing->setLTSCALE(2.0);
        drawing->writeFile(OdString(file), OdDb::kDxf, OdDb::kDHL_CURRENT);
    }
    // This file has the extension of a drawing but not its content, so refusing it depends on
    // reading it and not on its name.
    QFile text(dir.filePath(QStringLiteral("notes.dxf")));
    REQUIRE(text.open(QIODevice::WriteOnly));
    text.write("no drawing\n");
    text.close();

    CHvtWrapper api;
    QImage white(100, 100, QImage::Format_ARGB32);
    white.fill(Qt::white);
    // The image is stored under a handle, through which the interface draws and the case reads it
    // back; it has to be released at the end.
    const std::int64_t bitmap = KrAPIStoreBitmap(white);
    const std::wstring path = file.toStdWString();
    REQUIRE(api.DrawFilePreviewW(path.c_str(), bitmap, 0) == 5100);
    // The thumbnail was asked for once, for a database that carries the path of the file given.
    CHECK(core.files == QStringList{file});
    // Twice as wide as high: 100 by 50, centred, the rest as it was.
    const QImage drawn = KrAPIBitmapImage(bitmap);
    CHECK(drawn.size() == QSize(100, 100));
    // The picture is 50 high in a bitmap of 100, so it begins at row (100 - 50) / 2 = 25 and ends
    // before row 75. Rows 30 and 50 are inside and red, rows 10 and 90 outside and still white.
    CHECK(QColor(drawn.pixel(50, 50)).rgb() == qRgb(255, 0, 0));
    CHECK(QColor(drawn.pixel(50, 30)).rgb() == qRgb(255, 0, 0));
    CHECK(QColor(drawn.pixel(50, 10)).rgb() == qRgb(255, 255, 255));
    CHECK(QColor(drawn.pixel(50, 90)).rgb() == qRgb(255, 255, 255));
    CHECK(api.DrawFilePreviewA(file.toUtf8().constData(), bitmap, 0) == 5100);

    // The drawn bitmap is made white again under the same handle. Without this the centre would
    // already be red and the failing calls could not be shown to leave it alone.
    KrAPIReplaceBitmap(bitmap, white);
    const struct
    {
        QString file;
        std::int64_t bitmap;
        bool thumbnail;
        const char* why;
    } failing[] = {
        {dir.filePath(QStringLiteral("none.dxf")), bitmap, true, "no such file"},
        {text.fileName(), bitmap, true, "a file that is no drawing"},
        {file, bitmap, false, "no thumbnail made"},
        {file, bitmap + 1000, true, "a handle that names no bitmap"},
    };
    // Each row breaks one condition only. The white centre is checked on the real bitmap every
    // time, also for the row whose handle, 1000 higher, names none.
    for (const auto& row : failing) {
        CAPTURE(row.why);
        core.makes = row.thumbnail;
        const std::wstring name = row.file.toStdWString();
        CHECK(api.DrawFilePreviewW(name.c_str(), row.bitmap, 0) == -5001);
        CHECK(KrAPIBitmapImage(bitmap).pixel(50, 50) == white.pixel(50, 50));
    }
    CHECK(api.DrawFilePreviewW(nullptr, bitmap, 0) == -5001);
    KrAPIReleaseBitmap(bitmap);
}

TEST_CASE("a dialog whose action opens another: the engine hears the end only of a dialog left active")
{
    DialogWorld world;
    CHvtWrapper& api = world.api;
    QTemporaryDir dir;
    QFile file(dir.filePath("t.dcl"));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write("t : dialog { : button { key = \"go\"; } ok_cancel; }\n");
    file.close();
    // The file number goes into the global so that the action can open its dialog from the same
    // file.
    REQUIRE(api.LoadDialogW(file.fileName().toStdWString().c_str(), &g_actionFile) == 5100);
    g_actionWorld = &world;
    hvt_dialog first = nullptr;
    REQUIRE(api.NewDialogW(L"t", g_actionFile, nullptr, &first) == 5100);
    REQUIRE(api.ActionTileW(first, L"go", openSecondDialog) == 5100);
    std::vector<hvt_dialog> ran;
    // StartDialog calls this runner in place of showing the dialog. It presses "go" in the first
    // dialog and the OK tile in any other. It refers to first and ran, which are declared earlier
    // and so outlive the scope that installs it.
    RunnerScope runner([&](hvt_dialog dialog) {
        ran.push_back(dialog);
        KrDCLActivateTile(dialog, dialog == first ? L"go" : L"accept", nullptr, 1);
    });

    // The action made the second dialog the engine's active one.
    int status = -1;
    // Starting the first dialog runs its action, which creates the second dialog and then ends the
    // first. The status is therefore the 2 given by the action and not that of a button.
    CHECK(api.StartDialog(first, &status) == 5100);
    CHECK(status == 2);
    REQUIRE(g_nested);
    CHECK(world.engine.active == g_nested);
    // There are two creations and no end: when the first dialog finished, the engine's active
    // dialog was already the second one.
    CHECK(world.engine.calls == QStringList{"created", "created"});
    // The second runs and ends by its OK while it stays active.
    CHECK(api.StartDialog(g_nested, &status) == 5100);
    // OK gives the status 1. This time the active dialog is the same before and after the run, so
    // the engine is told of the end.
    CHECK(status == 1);
    CHECK(world.engine.calls == QStringList{"created", "created", "ended"});
    // The runner was called once for each dialog, in the order they were started; creating the
    // second inside the action did not run it.
    CHECK(ran == std::vector<hvt_dialog>{first, g_nested});
    CHECK(api.UnloadDialog(g_actionFile) == 5100);
    // The world is local to this case, so the global must not keep pointing to it.
    g_actionWorld = nullptr;
}
