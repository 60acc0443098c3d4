// The LISP engine in the running program: typed LISP, a file loaded as a
// person loads it, a command that LISP defined, the editor's LISP events.
#include "KrAPI.h"
#include "KrAddin.h"
#include "KrHostAppServices.h"
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrLISPObject.h"
#include "KrRoutingTestSupport.h"
#include "KrSecurityTestScope.h"
#include "KrTestSupport.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTables.h"
#include "OdEditor.h"
#include "OdTestUndoMemory.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <dlfcn.h>
#include <string>

using namespace KrRoutingTest;

namespace krlisp_program_tests {
// What the services print while it lives; it stops listening however the
// case ends.
struct LispOutput : CKrOutputListener
{
    // Registration happens in the constructor, so messages printed before this object exists are
    // not collected. Create it ahead of the input whose output a check reads. The services must
    // outlive it, because the destructor still calls them.
    explicit LispOutput(CKrSystemServices& services) : listened(services) { listened.AddOutputListener(this); }
    ~LispOutput() override { listened.RemoveOutputListener(this); }
    // The services know a listener by its address. A copy would not have been added, yet its
    // destructor would ask for its removal, so copying is ruled out.
    LispOutput(const LispOutput&) = delete;
    LispOutput& operator=(const LispOutput&) = delete;

    CKrSystemServices& listened;
    // Messages are appended without regard to the document they came from. A check about one step
    // therefore needs the text cleared first, or earlier output could satisfy it.
    QString text;
    void OnMessage(const CKrString& message, CKrDocument*) override { text += message; }
    // Prompts are dropped, so the text searches in the cases below see printed messages and not
    // what the command line asks.
    void OnPrompt(const CKrString&, CKrDocument*) override {}
};

// Counts the start and end notices of LISP evaluations. The two counters are kept apart so that a
// start without its end shows up as a difference; the first case sets both back to 0 before each
// of its steps.
class LispEventCounter : public OdEditorReactor, public OdEdLispEngineReactor
{
public:
    int started = 0, ended = 0;
    void lispWillStart(OdEdCommandContext*, const OdString&) override { ++started; }
    void lispEnded(OdEdCommandContext*) override { ++ended; }
};

// What the probe add-in's TB changes: USERI1 of the active drawing, one up.
void bumpUserI1()
{
    // This runs as a plain callback without arguments, so it finds its drawing through the active
    // one. Without an interface or a database it changes nothing.
    CKrAPI2* api = KRAPI();
    OdDbDatabase* database = api ? api->GetDatabase() : nullptr;
    if (!database)
        return;
    // The variable is read and written as a result buffer holding a 16-bit integer, hence the cast
    // after the addition. From 0, two calls leave 2, the value the steps in the first case expect.
    const OdResBufPtr value = database->getSysVar(OdString("USERI1"));
    database->setSysVar(OdString("USERI1"), OdResBuf::newRb(70, OdInt16(value->getInt16() + 1)));
}

// Reads the given document, while bumpUserI1 writes to the active one. The two agree only while
// that document is the active drawing, which the first case requires before it uses them.
int userI1(CKrDocument* document)
{
    return document->GetDatabase()->getSysVar(OdString("USERI1"))->getInt16();
}
} // namespace krlisp_program_tests

TEST_CASE_FIXTURE(RoutingFixture, "typed LISP, a loaded file and its command run in the document's engine" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_program_tests;
    // Each requirement guards the next: a failed REQUIRE ends the case, so the kernel and its
    // engine are not reached through a null pointer.
    REQUIRE(KrLISPModuleHandle());
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    LispOutput output(services());
    OdSmartPtr<LispEventCounter> events = OdRxObjectImpl<LispEventCounter>::createObject();
    OdEditorPtr editor = odedEditor();
    REQUIRE(editor);
    editor->addReactor(events.get());
    // The services' editor reactor, as their start-up registers it: it
    // begins each LISP evaluation's undo record anew.
    OdSmartPtr<OdRxEventImpl> kitEditor(editor);
    REQUIRE(kitEditor);
    OdEditorReactor* servicesReactor = services().GetEditorReactor();
    REQUIRE(servicesReactor);
    // Remembers whether the reactor was there already. Adding it blindly could register it twice,
    // and removing it blindly at the end would take away a registration the program itself had
    // made.
    const bool registerServicesReactor = !kitEditor->hasReactor(servicesReactor);
    if (registerServicesReactor)
        editor->addReactor(servicesReactor);

    // The file lies in a folder the user trusts, as a person's own files do.
    QTemporaryDir dir;
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    const CKrSecurityTestScope security;
    // The trusted folder has to be set before the load is typed; the check for "LOAD refused"
    // further down stops the case if the file was turned away.
    host->setTRUSTEDPATHS(OdString(dir.path()));

    // The probe add-in gives the engine TB, which opens the interface's undo
    // record and changes USERI1, as changing functions do.
    void* probe = ::dlopen(KR_UNDO_PROBE_ADDIN, RTLD_NOW | RTLD_LOCAL);
    INFO(::dlerror());
    REQUIRE(probe);
    // The library is opened with RTLD_LOCAL, so its symbols are looked up through its own handle.
    // The result is cast to a function that takes a pointer to a plain function, the shape of
    // bumpUserI1.
    auto setChange = reinterpret_cast<void (*)(void (*)())>(::dlsym(probe, "KrUndoProbeSetChange"));
    REQUIRE(bool(setChange));
    // The callback is in place before the add-in is loaded and before any typed text calls TB.
    setChange(&bumpUserI1);
    // bumpUserI1 changes the active drawing and userI1 reads the fixture's document, so the counts
    // below mean something only if both are the same drawing.
    REQUIRE(KRAPI() == services().GetKrAPI(document));
    const std::wstring probePath = QString::fromUtf8(KR_UNDO_PROBE_ADDIN).toStdWString();
    REQUIRE(KRAPI()->LoadApiLibraryW(probePath.c_str()) == 5100);

    const QString file = dir.filePath(QStringLiteral("twice.lsp"));
    {
        // The inner block matters: leaving it destroys the QFile, which flushes and closes it, so
        // the text is on disk before LISP opens the file.
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        // Loading this only sets a variable and defines the command; TB is not called until TWICE
        // runs. The C: prefix is what makes the function a command that can be typed by name.
        out.write("(setq krtwice-n 0)\r\n(defun c:twice () (tb) (tb) (princ \"twice\"))\r\n");
    }
    Type(document, QStringLiteral("(load \"%1\")\n").arg(file));
    Drain();
    // The file holds two expressions, but typing the load is one evaluation, so one start and one
    // end are expected.
    CHECK(events->started == 1);
    CHECK(events->ended == 1);
    // Stops the case here because the first step below types TWICE, which exists only if the file
    // was accepted.
    REQUIRE_FALSE(output.text.contains(QLatin1String("LOAD refused")));

    struct Step
    {
        const char* typed; // lines typed one after the other, split at "|"
        int started;   // LISP evaluations announced by then
        int afterRun;  // USERI1 after the input, from 0
        int undos;     // U commands that bring it back to 0
    };
    // USERI1 ends at 2 in all three rows, so the value alone cannot tell them apart. The
    // difference lies in the number of evaluations announced and the number of U commands needed
    // to get back to 0.
    const Step steps[] = {
        {"TWICE\n", 1, 2, 1},              // the command's one undo step
        {"(progn (tb) (tb))\n", 1, 2, 1},  // one typed evaluation, one step
        {"(tb)\n|(tb)\n", 2, 2, 2},       // two typed evaluations, two steps
    };
    for (const Step& step : steps) {
        INFO(std::string(step.typed));
        // Sets the starting point each row counts from. The U commands at the end of the row must
        // come back to this 0 and not go past it.
        Type(document, QStringLiteral("USERI1\n0\n"));
        Drain();
        REQUIRE(userI1(document) == 0);
        // Cleared after the starting value is typed, so the counts cover the step's own input
        // alone.
        events->started = events->ended = 0;
        // Each piece is typed and drained by itself. For the third row this makes two separate
        // evaluations, where a single piece could be taken in together.
        for (const QString& line : QString::fromLatin1(step.typed).split(QLatin1Char('|'))) {
            Type(document, line);
            Drain();
        }
        CHECK(userI1(document) == step.afterRun);
        CHECK(events->started == step.started);
        CHECK(events->ended == step.started);
        // With two undo steps the value goes from 2 to 1 and then to 0. With one step the first U
        // must go from 2 straight to 0, which shows that both TB calls share one undo record.
        for (int i = 1; i <= step.undos; ++i) {
            Type(document, QStringLiteral("U\n"));
            Drain();
            CHECK(userI1(document) == (i == step.undos ? 0 : step.afterRun - i));
        }
    }
    CHECK(output.text.contains(QLatin1String("twice")));

    output.text.clear();
    Type(document, QStringLiteral("(princ (* 6 7))\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("42")));
    // An unknown function must end in a message and not in silence. The name is typed in lower
    // case and reported in upper case, as the LISP reader turns symbols into capitals.
    Type(document, QStringLiteral("(no-such-function)\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("no function definition: NO-SUCH-FUNCTION")));

    // The program lets go of the add-in before this case gives back its own handle with dlclose,
    // so the code stays mapped while the program unloads it.
    CHECK(KRAPI()->UnloadApiLibraryW(probePath.c_str()) == 5100);
    ::dlclose(probe);
    if (registerServicesReactor)
        editor->removeReactor(servicesReactor);
    // The counter is released when its smart pointer goes out of scope at the end of the case, so
    // the editor has to drop it before that.
    editor->removeReactor(events.get());
}

TEST_CASE_FIXTURE(RoutingFixture, "the sample add-in, loaded through the C interface, gives LISP a function until unloaded" *
                                      KrProgramOnly("the LISP module KRLISP.so and the sample add-in lie beside velmc"))
{
    using namespace krlisp_program_tests;
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    LispOutput output(services());
    REQUIRE(KRAPI() == services().GetKrAPI(document));
    const std::wstring sample =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KrSampleAddin.so")).toStdWString();
    REQUIRE(KRAPI()->LoadApiLibraryW(sample.c_str()) == 5100);

    // Its function prints, and its value is what it handed back.
    Type(document, QStringLiteral("(setq krsample-value (samplehello))\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("Hello from the sample add-in")));
    hvt_resbufW* value = nullptr;
    // The symbol is asked for in upper case although it was typed in lower case, because LISP
    // stores the name in capitals.
    REQUIRE(KRAPI()->GetLispNameValueW(L"KRSAMPLE-VALUE", &value) == 5100);
    REQUIRE(value);
    CHECK(value->restype == 5005);
    CHECK(QString::fromWCharArray(value->resval.rstring) == QStringLiteral("Hello from the sample add-in"));
    // The chain was handed to the caller, who gives it back. This comes after the last look at the
    // string, which belongs to the chain.
    KRAPI()->ReleaseResBufChainW(value);

    CHECK(KRAPI()->UnloadApiLibraryW(sample.c_str()) == 5100);
    // The greeting was printed earlier in this case, so the text is emptied before checking that
    // it does not appear again after the unload.
    output.text.clear();
    Type(document, QStringLiteral("(samplehello)\n"));
    Drain();
    CHECK(output.text.contains(QLatin1String("SAMPLEHELLO")));
    CHECK_FALSE(output.text.contains(QLatin1String("Hello from the sample add-in")));
}

TEST_CASE("fresh program: a new drawing's start-up loads the menu LISP file beside a loaded customization group, "
          "and the command it defines runs when typed, in each drawing that loaded it" *
          KrProgramOnly("it loads a customization group and opens drawings in the running program"))
{
    using namespace krlisp_program_tests;
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrUI* ui = services->GetUI();
    REQUIRE(ui);
    REQUIRE(KrLISPModuleHandle());
    LispOutput output(*services);

    // The group and its menu LISP file lie in a folder the user trusts.
    QTemporaryDir dir;
    // The group and the LISP file share folder and base name, krmnlcase, which is what ties the
    // menu LISP file to its group.
    const QString group = dir.filePath(QStringLiteral("krmnlcase.xml"));
    const QString mnl = dir.filePath(QStringLiteral("krmnlcase.mnl"));
    // The LISP file counts its own loads: an unset counter is taken as 0 and becomes 1, and a
    // second load in the same drawing would make it 2. Each pass closes its file before the next
    // begins, so both are complete on disk before the group is loaded.
    for (const auto& [file, text] :
         {std::pair{group, QByteArray("<?xml version='1.0' encoding='UTF-8'?><ui><group name='KRMNLCASE' "
                                      "id='GKRMNLCASE'></group></ui>")},
          std::pair{mnl, QByteArray("(setq krmnl-loads (1+ (if krmnl-loads krmnl-loads 0)))\n"
                                    "(defun c:mnlcmd () (princ \"mnlcmd ran\") (princ))\n")}}) {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    CKrHostAppServices* host = services->GetHostAppServices();
    REQUIRE(host);
    const CKrSecurityTestScope security;
    host->setTRUSTEDPATHS(OdString(dir.path()));
    // The group has to be in place before the drawings are opened, because the LISP file is loaded
    // in a drawing's start-up.
    REQUIRE(ui->LoadResourceFile(CKrString(group)));

    // How often the file loaded into the drawing's engine (0: not yet).
    const auto loadsIn = [services](CKrDocument* document) {
        hvt_resbufW* loads = nullptr;
        CKrAPI2* api = services->GetKrAPI(document);
        if (!api || api->GetLispNameValueW(L"KRMNL-LOADS", &loads) != 5100 || !loads)
            return 0;
        // LISP may hand an integer back in the short or the long form, each in its own field.
        // Another kind gives -1, which ends the waiting, being no longer 0, and then fails the
        // check for 1.
        const int count = loads->restype == 5003 ? int(loads->resval.rint)
                          : loads->restype == 5010 ? int(loads->resval.rlong)
                                                   : -1;
        api->ReleaseResBufChainW(loads);
        return count;
    };
    // Two drawings: each start-up loads the file once, and each drawing's
    // LISP defines the command in a group of its own.
    CKrDocumentManager& documents = services->GetDocumentManager();
    CKrDocument* drawings[2] = {};
    // The loop variable is a reference to the array's pointer, so each new drawing is stored in
    // the array for the checks and the closing further down.
    for (CKrDocument*& document : drawings) {
        document = documents.NewDocument(CKrString());
        REQUIRE(document);
        // Start-up work runs from the event loop, so events are processed until the counter
        // appears. The limit of 500 rounds turns a load that does not happen into a failed check
        // instead of an endless wait.
        for (int i = 0; i < 500 && loadsIn(document) == 0; ++i)
            QCoreApplication::processEvents();
        CHECK(loadsIn(document) == 1);
    }
    const CKrAppInfo* record = services->GetApplications().FindApplication(CKrString(mnl));
    REQUIRE(record);
    CHECK(record->GetState() == 2);
    CHECK(record->GetAppType() == 2);
    // A new drawing's window shows the arrow cursor, set for it.
    CKrDocumentWindow* window = drawings[1]->GetDocumentWindow();
    // The inner parentheses make the condition one value; doctest cannot take apart an expression
    // with && in it.
    REQUIRE((window && window->GetWidget()));
    // An unset cursor is inherited from the parent widget, so the arrow shape alone would not show
    // that this window was given its own. The attribute does.
    CHECK(window->GetWidget()->testAttribute(Qt::WA_SetCursor));
    CHECK(window->GetWidget()->cursor().shape() == Qt::ArrowCursor);

    // Typed in either drawing, the name runs that drawing's command (the
    // other drawing's command of that name stands earlier in the stack).
    for (CKrDocument* document : {drawings[1], drawings[0]}) {
        CAPTURE(int(document->GetDocumentId()));
        // Both commands print the same words, so the first pass's output would satisfy the second
        // pass if it were kept.
        output.text.clear();
        CKrExpressionParserData data;
        data.SetCommandLineText(true);
        // The newline at the end acts as Enter and completes the command name.
        services->SendStringToExecute(document, &data, OdResBuf::newRb(kDxfText, OdString("MNLCMD\n")));
        for (int i = 0; i < 500 && !output.text.contains(QLatin1String("mnlcmd ran")); ++i)
            QCoreApplication::processEvents();
        INFO(output.text.toStdString());
        CHECK(output.text.contains(QLatin1String("mnlcmd ran")));
        CHECK_FALSE(output.text.contains(QLatin1String("Unrecognized command")));
    }

    // No fixture cleans up here: the drawings opened by this case are closed first, then the group
    // it loaded is removed.
    for (CKrDocument* document : drawings)
        documents.CloseDocument(document);
    ui->RemoveGroup(CKrString("KRMNLCASE"));
}

namespace krlisp_entity_tests {
// Adds a line to the given space and returns its id. The database defaults include the current
// layer, so they are applied first and the wanted layer after them. The end point's x of 10 is
// what the entget check reads back later.
OdDbObjectId lineOn(OdDbDatabase* database, const OdDbObjectId& space, const OdDbObjectId& layer)
{
    OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    line->setDatabaseDefaults(database);
    line->setLayer(layer);
    line->setEndPoint(OdGePoint3d(10, 5, 0));
    OdDbObjectPtr block = space.openObject(OdDb::kForWrite);
    return OdDbBlockTableRecord::cast(block.get())->appendEntity(line.get());
}

// Goes from the entity to its layer record and takes the name there, so it shows what the drawing
// holds and not what LISP's list claims.
QString layerOf(const OdDbObjectId& entity)
{
    OdDbObjectPtr object = entity.openObject();
    OdDbObjectPtr layer = OdDbEntity::cast(object.get())->layerId().openObject();
    return static_cast<OdDbSymbolTableRecord*>(layer.get())->getName();
}

// Capitals on both sides let a handle from the drawing be compared with one that LISP returns
// through strcase.
QString handleText(const OdDbObjectId& id) { return QString(id.getHandle().ascii()).toUpper(); }

// The entities of a block, live ones only, by handle.
void collect(const OdDbObjectId& block, QStringList& handles)
{
    OdDbObjectPtr object = block.openObject();
    for (const OdDbObjectId& id : OdDbBlockTableRecord::cast(object.get())->entityIds())
        handles << handleText(id);
}

// A text answer of the document's engine ("nil" for nil).
QString evaluated(CKrDocument* document, const QString& text)
{
    auto* lisp = static_cast<CKrLISP*>(document->GetLISPKernel()->GetLISPEngine());
    hvt_resbufW* result = nullptr;
    if (lisp->EvaluateText(text.toStdWString().c_str(), &result) != 0)
        return QStringLiteral("(failed)");
    QString answer = QStringLiteral("nil");
    if (result && (result->restype == 5005))
        answer = QString::fromWCharArray(result->resval.rstring);
    else if (result && result->restype == 5010)
        answer = QString::number(result->resval.rlong);
    else if (result && result->restype != 5019)
        answer = QStringLiteral("(kind %1)").arg(result->restype);
    KRAPI(document)->ReleaseResBufChainW(result);
    return answer;
}
} // namespace krlisp_entity_tests

TEST_CASE_FIXTURE(RoutingFixture, "LISP reads the data of the last line, writes a new layer back, walks the drawing" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_entity_tests;
    REQUIRE(KrLISPModuleHandle());
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    OdDbDatabase* database = document->GetDatabase().get();
    REQUIRE(database);
    OdSmartPtr<OdTestUndoMemory> undo = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    // The case calls undo on the database itself, which needs somewhere to keep the records. The
    // next call reads as a double negative: passing false switches recording on.
    database->setUndoController(undo.get());
    database->disableUndoRecording(false);

    OdDbObjectId layerZero, layerA;
    {
        OdDbObjectPtr table = database->getLayerTableId().openObject(OdDb::kForWrite);
        auto* layers = static_cast<OdDbSymbolTable*>(table.get());
        layerZero = layers->getAt(OdString("0"));
        OdSmartPtr<OdDbLayerTableRecord> a = OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
        // The record gets its name before it joins the table, since the table finds its records by
        // name.
        a->setName(OdString("A"));
        layerA = layers->add(a.get());
    }
    REQUIRE(!layerA.isNull());
    // The walk takes model space, then paper space: the line drawn last on
    // the sheet is the drawing's last entity.
    const OdDbObjectId first = lineOn(database, database->getModelSpaceId(), layerZero);
    const OdDbObjectId second = lineOn(database, database->getModelSpaceId(), layerZero);
    const OdDbObjectId last = lineOn(database, database->getPaperSpaceId(), layerZero);
    // Begins a new record after the layer and the three lines are made, so the single undo below
    // takes back the layer change and leaves them in place.
    database->startUndoRecord();

    // Read, replace the layer group, write back: typed as a person types it.
    Type(document, QStringLiteral("(setq krd (entget (entlast)) krd (entmod (subst (cons 8 \"A\") (assoc 8 krd) krd)))\n"));
    Drain();
    CHECK(layerOf(last) == QStringLiteral("A"));
    CHECK(layerOf(first) == QStringLiteral("0"));
    CHECK(evaluated(document, QStringLiteral("(cdr (assoc 8 krd))")) == QStringLiteral("A"));
    CHECK(evaluated(document, QStringLiteral("(cdr (assoc 0 (entget (entlast))))")) == QStringLiteral("LINE"));
    // The points come back as three reals.
    CHECK(evaluated(document, QStringLiteral("(itoa (fix (cadr (assoc 11 krd))))")) == QStringLiteral("10"));
    // One undo puts it back.
    REQUIRE(database->undo());
    CHECK(layerOf(last) == QStringLiteral("0"));

    // Walking from nil: every entity once, then nil.
    QStringList expected;
    collect(database->getModelSpaceId(), expected);
    collect(database->getPaperSpaceId(), expected);
    REQUIRE(expected.contains(handleText(second)));
    // The checks on the end of the walk use the last handle in this list, so it has to be the line
    // on the sheet.
    REQUIRE(expected.last() == handleText(last));
    QStringList visited;
    {
        auto* lisp = static_cast<CKrLISP*>(document->GetLISPKernel()->GetLISPEngine());
        hvt_resbufW* names = nullptr;
        // cons puts each new name in front, so the list is built backwards and reversed at the
        // end. entnext returns nil after the last entity, which ends the loop.
        REQUIRE(lisp->EvaluateText(L"(progn (setq krwalk nil e (entnext)) "
                                   L"(while e (setq krwalk (cons e krwalk) e (entnext e))) (reverse krwalk))",
                                   &names) == 0);
        for (const hvt_resbufW* r = names; r; r = r->rbnext) {
            // A list comes back as a flat chain that also holds its opening and closing marks, so
            // buffers that are not entity names are passed over.
            if (r->restype != 5006)
                continue;
            OdDbObjectId id;
            CHECK(CKrAPI::GetObjectId(id, r->resval.rlname, database) == 5100);
            visited << handleText(id);
        }
        KRAPI(document)->ReleaseResBufChainW(names);
    }
    CHECK(visited == expected);
    CHECK(evaluated(document, QStringLiteral("(entnext (handent \"%1\"))").arg(expected.last())) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(strcase (cdr (assoc 5 (entget (handent \"%1\")))))").arg(handleText(first))) ==
          handleText(first));

    // The layer table walked and searched from LISP.
    QStringList layerNames;
    {
        OdDbObjectPtr table = database->getLayerTableId().openObject();
        for (const OdDbObjectId& id : static_cast<OdDbSymbolTable*>(table.get())->recordIds()) {
            OdDbObjectPtr record = id.openObject();
            layerNames << QString(static_cast<OdDbSymbolTableRecord*>(record.get())->getName());
        }
    }
    // The T starts the walk at the first record, and the later calls without it move on. Layers 0
    // and A give "0,A,", and skipping empty parts drops the piece after the last comma. The
    // table's name is given in both cases of letters.
    CHECK(evaluated(document, QStringLiteral("(progn (setq krn \"\" r (tblnext \"LAYER\" T)) "
                                             "(while r (setq krn (strcat krn (cdr (assoc 2 r)) \",\") r (tblnext \"layer\"))) krn)"))
              .split(QLatin1Char(','), Qt::SkipEmptyParts) == layerNames);
    // The layer is named A and searched for as a, so the search must ignore case.
    CHECK(evaluated(document, QStringLiteral("(cdr (assoc 0 (tblsearch \"LAYER\" \"a\")))")) == QStringLiteral("LAYER"));
    CHECK(evaluated(document, QStringLiteral("(cdr (assoc 2 (entget (tblobjname \"LAYER\" \"A\"))))")) == QStringLiteral("A"));
    CHECK(evaluated(document, QStringLiteral("(tblsearch \"LAYER\" \"NOLAYER\")")) == QStringLiteral("nil"));
    // The named objects: their layout dictionary found by key.
    CHECK(evaluated(document, QStringLiteral("(cdr (assoc 0 (dictsearch (namedobjdict) \"ACAD_LAYOUT\")))")) ==
          QStringLiteral("DICTIONARY"));

    // A name that names no object: nil everywhere, nothing changes.
    hvt_resbufW* ghost = nullptr;
    const hvt_name nowhere{0, 0x7FFFFF};
    // The two interfaces report success differently: this call answers 0, while SetSymbolValue
    // below answers 5100.
    REQUIRE(KRAPI(document)->MakeNameResBuf(5006, nowhere, &ghost) == 0);
    auto* lisp = static_cast<CKrLISP*>(document->GetLISPKernel()->GetLISPEngine());
    REQUIRE(lisp->SetSymbolValue(L"KRGHOST", ghost) == 5100);
    KRAPI(document)->ReleaseResBufChainW(ghost);
    CHECK(evaluated(document, QStringLiteral("(entget krghost)")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(entmod (list (cons -1 krghost) (cons 8 \"A\")))")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(entdel krghost)")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(entupd krghost)")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(entnext krghost)")) == QStringLiteral("nil"));
    // Collected afresh after the failed calls, so an entity added, erased or moved in the order
    // would show as a difference from the earlier list.
    QStringList after;
    collect(database->getModelSpaceId(), after);
    collect(database->getPaperSpaceId(), after);
    CHECK(after == expected);
    CHECK(layerOf(first) == QStringLiteral("0"));
    CHECK(layerOf(last) == QStringLiteral("0"));

    // A line made from LISP, measured by the curve questions, then erased.
    CHECK(evaluated(document, QStringLiteral("(progn (setq krl (entmakex '((0 . \"LINE\") (8 . \"A\") (10 0.0 0.0 0.0) "
                                             "(11 10.0 0.0 0.0)))) (cdr (assoc 8 (entget krl))))")) == QStringLiteral("A"));
    // fix cuts off the fraction, so a distance of 3.9999999 would become 3. Adding 0.5 first
    // rounds it to 4.
    CHECK(evaluated(document, QStringLiteral("(itoa (fix (+ 0.5 (vlax-curve-getDistAtPoint krl '(4 0 0)))))")) ==
          QStringLiteral("4"));
    CHECK(evaluated(document, QStringLiteral("(itoa (fix (car (vlax-curve-getPointAtDist krl 4))))")) == QStringLiteral("4"));
    CHECK(evaluated(document, QStringLiteral("(vlax-curve-isClosed krl)")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(if (entupd krl) \"drawn\")")) == QStringLiteral("drawn"));
    CHECK(evaluated(document, QStringLiteral("(if (entdel krl) \"gone\")")) == QStringLiteral("gone"));
}

TEST_CASE_FIXTURE(RoutingFixture, "a LISP file makes a polyline and a block from lists, walks the layers and curve-fits "
                                  "the polyline" *
                                      KrProgramOnly("the LISP module KRLISP.so lies beside velmc"))
{
    using namespace krlisp_program_tests;
    using namespace krlisp_entity_tests;
    REQUIRE(KrLISPModuleHandle());
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    OdDbDatabase* database = document->GetDatabase().get();
    REQUIRE(database);
    LispOutput output(services());
    QTemporaryDir dir;
    CKrHostAppServices* host = services().GetHostAppServices();
    REQUIRE(host);
    const CKrSecurityTestScope security;
    host->setTRUSTEDPATHS(OdString(dir.path()));

    const QString file = dir.filePath(QStringLiteral("makes.lsp"));
    {
        QFile out(file);
        REQUIRE(out.open(QIODevice::WriteOnly));
        // The order of these expressions matters. The vertices belong to the polyline opened
        // before them, and SEQEND completes it. The line and circle between BLOCK and ENDBLK go
        // into block X, not into model space. Each layer is printed in brackets so that its name
        // can be picked out of the other output.
        out.write("(entmake '((0 . \"POLYLINE\") (8 . \"0\") (70 . 0)))\n"
                  "(entmake '((0 . \"VERTEX\") (10 0.0 0.0 0.0)))\n"
                  "(entmake '((0 . \"VERTEX\") (10 10.0 0.0 0.0)))\n"
                  "(entmake '((0 . \"VERTEX\") (10 10.0 10.0 0.0)))\n"
                  "(setq krpl (entmakex '((0 . \"SEQEND\"))))\n"
                  "(entmake '((0 . \"BLOCK\") (2 . \"X\") (10 0.0 0.0 0.0) (70 . 0)))\n"
                  "(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0)))\n"
                  "(entmake '((0 . \"CIRCLE\") (10 0.0 0.0 0.0) (40 . 1.0)))\n"
                  "(setq krblock (entmake '((0 . \"ENDBLK\"))))\n"
                  "(setq r (tblnext \"LAYER\" T))\n"
                  "(while r (princ (strcat \"[layer \" (cdr (assoc 2 r)) \"]\")) (setq r (tblnext \"LAYER\")))\n"
                  "(setq krfit (curvefitpolyline krpl 4 0.5))\n");
    }
    Type(document, QStringLiteral("(load \"%1\")\n").arg(file));
    Drain();
    REQUIRE_FALSE(output.text.contains(QLatin1String("LOAD refused")));
    CHECK(evaluated(document, QStringLiteral("(if krblock \"made\")")) == QStringLiteral("made"));
    CHECK(evaluated(document, QStringLiteral("(if krfit \"fitted\")")) == QStringLiteral("fitted"));

    // The printed names are the drawing's layers, in the table's order.
    QStringList layers, printed;
    {
        OdDbObjectPtr table = database->getLayerTableId().openObject();
        for (const OdDbObjectId& id : static_cast<OdDbSymbolTable*>(table.get())->recordIds()) {
            OdDbObjectPtr record = id.openObject();
            layers << QString(static_cast<OdDbSymbolTableRecord*>(record.get())->getName());
        }
    }
    // Works on a shrinking copy of the output: each pass cuts up to and past the seven characters
    // of "[layer " and takes the name up to the closing bracket, so the loop ends when no mark is
    // left.
    for (QString rest = output.text; rest.contains(QLatin1String("[layer "));) {
        rest = rest.mid(rest.indexOf(QLatin1String("[layer ")) + 7);
        printed << rest.left(rest.indexOf(QLatin1Char(']')));
    }
    CHECK(!layers.isEmpty());
    CHECK(printed == layers);

    // The fitted 2D polyline: poly type 1, three control vertices, 11
    // samples per segment between the doubled ends.
    OdDbObjectId polylineId;
    {
        OdDbObjectPtr space = database->getModelSpaceId().openObject();
        for (const OdDbObjectId& id : OdDbBlockTableRecord::cast(space.get())->entityIds()) {
            OdDbObjectPtr entity = id.openObject();
            if (OdDb2dPolyline::cast(entity.get()))
                polylineId = id;
        }
    }
    REQUIRE(!polylineId.isNull());
    OdDbObjectPtr polylineObject = polylineId.openObject();
    // The plain pointer stays valid only as long as polylineObject holds the entity open.
    const auto* polyline = OdDb2dPolyline::cast(polylineObject.get());
    CHECK(polyline->polyType() == 1);
    int control = 0, fitted = 0;
    for (const OdDbObjectId& id : polyline->liveVertexIds()) {
        OdDbObjectPtr vertex = id.openObject();
        const int type = OdDbVertex::cast(vertex.get())->vertexType();
        control += type == 1 ? 1 : 0;
        fitted += type == 2 ? 1 : 0;
    }
    CHECK(control == 3);
    // Three control vertices make two segments, so 2 * 11 + 3 gives 25 fitted vertices.
    CHECK(fitted == 2 * 11 + 3);
    // Block X with its line and circle.
    {
        OdDbObjectPtr table = database->getBlockTableId().openObject();
        const OdDbObjectId x = static_cast<OdDbSymbolTable*>(table.get())->getAt(OdString("X"));
        REQUIRE(!x.isNull());
        OdDbObjectPtr block = x.openObject();
        // Two entities, the line and the circle, show that both were put into the block while it
        // was being defined.
        CHECK(OdDbBlockTableRecord::cast(block.get())->entityIds().length() == 2);
    }
}
