/*
 * Drives the editor's reactor hand-over, class registration, feature queries, the module loaders
 * and small user-interface services with local objects that record calls or give fixed answers.
 * Much of the state it touches belongs to the process: the installed resources, the class table,
 * the linker's modules, the display scale and the version manager pointer. A replaced pointer,
 * scale or variable is put back before its case ends. The class and modeler cases first ask what
 * the running process has already set up and leave out the checks that would not hold then.
 */
#include "KrVersionManagerUtils.h"
#include "KrUtils.h"
#include "KrUserIOStub.h"
#include <QIcon>
#include "KrDatabase.h"
#include "KrEditor.h"
#include "KrKernelFeatures.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrWvAPILoader.h"
#include "OdRxDynamicLinker.h"
#include "OdRxSystemServices.h"
#include <QStringList>
#include <doctest/doctest.h>

namespace {
struct Listener : CKrEditorReactor
{
    QStringList events;
    void mainFrameCreated(QWidget*) override { events << QStringLiteral("created"); }
    void mainFrameDestroyed(QWidget*) override { events << QStringLiteral("destroyed"); }
    void quitWillStart() override { events << QStringLiteral("quit"); }
};

struct PlainReactor : OdEditorReactor
{
};

// Adds the feature interface to ordinary resources. One answer stays false, to show that the value
// read is passed on and not just that the interface is there.
struct FeatureResources : CKrResourcesImpl, CKrResourcesFeatures
{
    FeatureResources() : CKrResourcesImpl(CKrString(), false) {}
    CKrString moduleFilename() const override { return CKrString("KrEdition_24.7_17.tx"); }
    bool apiVsta() const override { return true; }
    bool featureElectrical() const override { return true; }
    bool featureAcis() const override { return false; }
};

struct EnvGuard
{
    // m_old and m_had are taken before the body overwrites the variable; m_had separates unset
    // from empty, which qgetenv reports alike.
    EnvGuard(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};
} // namespace

TEST_CASE("the maker's editor takes the kit editor's reactors over and gives them back")
{
    OdSmartPtr<OdEditorImpl> kit = OdRxObjectImpl<OdEditorImpl>::createObject();
    Listener listener;
    PlainReactor plain;
    kit->addReactor(&listener);
    kit->addReactor(&plain);

    CKrEditorPtr editor = CKrEditor::createObject();
    editor->CopyFrom(kit.get());
    // The order of registration is kept, and a second copy skips reactors already in the list.
    CHECK(editor->reactors() == OdArray<OdRxEventReactor*>({&listener, &plain}));
    editor->CopyFrom(kit.get()); // nothing twice
    CHECK(editor->reactors().size() == 2);

    editor->fire_mainFrameCreated(nullptr);
    editor->fire_quitWillStart();
    editor->fire_mainFrameDestroyed(nullptr);
    CHECK(listener.events == QStringList({"created", "quit", "destroyed"}));

    OdSmartPtr<OdEditorImpl> other = OdRxObjectImpl<OdEditorImpl>::createObject();
    editor->CopyTo(other.get());
    // CopyTo has to come before Clear, which empties the list it copies from. The copy in other is
    // its own, so it keeps both reactors.
    editor->Clear();
    CHECK(editor->reactors().empty());
    CHECK(other->reactors().size() == 2);
    CHECK(OdEditorImpl::cast(editor.get()) == editor.get());
}

TEST_CASE("kernel run-time classes register once and unregister once")
{
    // Going on would hit the error for a second registration, and rxUninit would take the class
    // from the application.
    if (odrxFindClass(OdString("CKrDatabase")))
        return; // registered by the running application
    CKrDatabase::rxInit();
    CHECK(odrxFindClass(OdString("CKrDatabase")) == CKrDatabase::desc());
    CHECK(CKrDatabase::desc()->isDerivedFrom(OdDbDatabase::desc()));
    try {
        CKrDatabase::rxInit();
        FAIL("registered twice");
    } catch (const OdError& e) {
        CHECK(e.code() == 315);
    }
    CKrDatabase::rxUninit();
    CHECK(odrxFindClass(OdString("CKrDatabase")) == nullptr);
    // Once unregistered, desc() gives the parent's descriptor instead of null.
    CHECK(CKrDatabase::desc() == OdDbDatabase::desc());
    try {
        CKrDatabase::rxUninit();
        FAIL("removed twice");
    } catch (const OdError& e) {
        CHECK(e.code() == 255);
    }
}

TEST_CASE("feature queries read resources that offer them, else answer nothing")
{
    // plain and rich are locals, so the earlier pointer must be back in place before they go out
    // of scope.
    CKrResources* previous = GetKrResources();
    CKrResourcesImpl plain(CKrString(), false);
    SetKrResources(&plain);
    CHECK(KrResourcesModuleFilename().isEmpty());
    CHECK_FALSE(KrResourcesApiVsta());
    CHECK_FALSE(KrResourcesFeatureElectrical());

    FeatureResources rich;
    SetKrResources(&rich);
    CHECK(KrResourcesModuleFilename() == "KrEdition_24.7_17.tx");
    CHECK(KrResourcesApiVsta());
    CHECK(KrResourcesFeatureElectrical());
    CHECK_FALSE(KrResourcesFeatureAcis());
    SetKrResources(previous);

    CHECK(IsGuiApplication());
    {
        // Both variables are set together here; the check after the block shows that the answer is
        // worked out anew and not kept from an earlier call.
        EnvGuard atf("ATFINSTANCEID", "7");
        EnvGuard noGui("ATFNOGUI", "1");
        CHECK_FALSE(IsGuiApplication());
    }
    CHECK(IsGuiApplication());
}

TEST_CASE("the modeler loads through the dynamic linker")
{
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    const OdString name("ModelerGeometry");
    const bool wasLoaded = linker->isModuleLoaded(name);
    linker->setModuleAvailability(name, OdRxModuleAvailability::kMissing);
    // Refusal can be expected only if the module was not loaded before, so a process that already
    // has it skips this check.
    if (!wasLoaded)
        CHECK_FALSE(KrLoadModeler());
    linker->setModuleAvailability(name, OdRxModuleAvailability::kPresent);
    CHECK(KrLoadModeler());
    linker->unloadModule(name);
    linker->setModuleAvailability(name, OdRxModuleAvailability::kDefault);
    if (!wasLoaded && !odIsInitialized() && !odrxHasModuleFactory(name)) {
        // Undeclared, and without the modeler library's factory, it is the
        // kit's stand-in.
        CHECK(KrLoadModeler());
        CHECK(linker->isStandInModule(name));
        CHECK(linker->lastRequest().resultText() == "stand-in");
        linker->unloadModule(name);
    }
}

TEST_CASE("the Wv API loader keeps its state and loads no module, which does not exist here")
{
    CKrWvAPILoader loader;
    CHECK_FALSE(loader.LoadModule(false, true));
    loader.Init(false);
    CHECK(loader.IsInitialized());
    CHECK_FALSE(loader.IsEnabled());
    CHECK_FALSE(loader.LoadModule(false, true));
    loader.Init(true);
    CHECK(loader.IsEnabled());
    CHECK_FALSE(loader.LoadModule(false, true));
    CHECK_FALSE(loader.IsModuleLoaded());
    loader.Uninit();
    CHECK_FALSE(loader.IsModuleLoaded());
    CHECK_FALSE(loader.IsInitialized());
}

TEST_CASE("kernel stand-ins of the drawing tabs: dpi-scaled sizes, icon numbers, version management")
{
    CHECK(CKrUtils::dpiScaled(29) == 29);
    CKrUtils::SetDpiScale(1.5);
    // 29 * 1.5 = 43.5 is rounded up to 44.
    CHECK(CKrUtils::dpiScaled(29) == 44);
    CHECK(CKrUtils::dpiScaled(-10) == -15);
    CKrUtils::SetDpiScale(0); // refused: back to 1
    CHECK(CKrUtils::dpiScaled(225) == 225);
    // Numbers outside the table have no picture.
    CHECK(CKrUtils::GetIcon(9999, 16, false).isNull());
    CHECK(CKrUtils::GetIcon(-1, 16, false).isNull());

    struct Managed : CKrVersionManagerUtils
    {
        bool IsVersionManagedDocument(CKrDocument* document) override { return document != nullptr; }
    } managed;
    CHECK(GetVersionManagerUtils() == nullptr);
    SetVersionManagerUtils(&managed);
    CHECK(GetVersionManagerUtils() == &managed);
    // The service was given the address of a local, so it is set back to null before managed is
    // gone.
    SetVersionManagerUtils(nullptr);
    CHECK(GetVersionManagerUtils() == nullptr);
}

TEST_CASE("a user-input service with only the plain string request answers the string request with options")
{
    // Only the request with a prompt is overridden; the one with options comes from the stub and
    // must call this one. The using line is needed because the override would otherwise hide it.
    struct Plain : CKrUserIOStub
    {
        std::vector<OdResBufPtr> answers;
        OdResBufPtr GetString(const CKrString&) override
        {
            // front() needs an entry, so one answer must be queued for each request made.
            OdResBufPtr next = answers.front();
            answers.erase(answers.begin());
            return next;
        }
        using CKrUserIO::GetString;
    };
    struct Row
    {
        const char* name;
        OdResBufPtr answer;
        bool allowSpaces;
        const char* defaultText;
        int code;
        const char* text;
    };
    // Rows with a text return 5100; the others return a negative code and an empty text. In the
    // fourth row the single blank is trimmed, which leaves nothing, and there is no default, hence
    // -5005. Cancel ignores the default: -5002 although dflt is given.
    const Row rows[] = {
        {"text, trailing blanks and line feeds go", OdResBuf::newRb(5005, OdString("ab c  \n")), false, "", 5100, "ab c"},
        {"blanks allowed stay", OdResBuf::newRb(5005, OdString("ab  \n")), true, "", 5100, "ab  "},
        {"empty gives the default", OdResBuf::newRb(5005, OdString("")), false, "dflt", 5100, "dflt"},
        {"empty without default", OdResBuf::newRb(5005, OdString(" ")), false, "", -5005, ""},
        {"none gives the default", OdResBuf::newRb(5000), false, "dflt", 5100, "dflt"},
        {"a whole number", OdResBuf::newRb(5003, OdInt16(7)), false, "", 5100, "7"},
        {"cancel", OdResBuf::newRb(-5002), false, "dflt", -5002, ""},
        {"a point is no text", OdResBuf::newRb(5009, OdGePoint3d(1, 2, 3)), false, "", -5001, ""},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        Plain io;
        io.answers.push_back(row.answer);
        // Starts filled so that the rows expecting an empty text show it was cleared.
        CKrString text("old");
        CHECK(io.GetString(row.allowSpaces, CKrString("P"), CKrString(row.defaultText), &text) == row.code);
        CHECK(QString(text).toStdString() == std::string(row.text));
    }
}
