/*
 * Puts fakes into the program's global slots so that a case can replay undo records and see what
 * the replay calls. Building a Fixture installs them in member order: Services becomes the system
 * services, View takes the slots of the editing view, the bars and the block utilities, and
 * Backgrounds recolours the current profile through those services. A case then writes a step with
 * record(), undoes it and compares the logs the fakes have kept. What was in a slot before is
 * remembered and put back by the destructors, so nested scopes have to end in the reverse order of
 * their making.
 */
#pragma once
// What the replay cases share: system services with one document for the
// drawing, host services that keep the edit names and log what they are
// asked, the in-place editing view and custom-block utilities that log,
// and edits whose block state the stacks carry.
#include "KrCustBlockUtils.h"
#include "KrDatabaseImpl.h"
#include "KrDocumentStub.h"
#include "KrHostAppServices.h"
#include "KrInPlaceEditing.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrRefEditHistory.h"
#include "KrSystemServicesStub.h"
#include "KrUndoControllers.h"
#include <QStringList>
#include <doctest/doctest.h>
#include <memory>

namespace KrUndoReplay {

// Host services: the program's pairs answer defaults, except the two edit
// names, which are kept; every set of a name and every replayed host record
// is logged. A record of id `refusedId` is refused as a setter would refuse.
struct Host : CKrHostAppServices
{
    // Holds the sets of the two edit names and the replayed records in one order of time; sets of
    // other variables leave no trace here.
    QStringList log;
    OdString refEditName, blockEditName;
    // With 0 no record is refused, unless its own id is 0.
    OdInt16 refusedId = 0;

// The program's variable list is expanded once with these macros: a PUBLIC entry becomes a getter
// and a setter override, a HIDDEN one becomes nothing. ACCESS is pasted into the macro name to
// choose between the two, so an entry with another access word would not compile. The name travels
// on as a string, which is how fakeGet and fakeSet tell the variables apart.
#define KR_FAKE_PAIR_PUBLIC(NAME, T)                     \
    T get##NAME() const override { return fakeGet<T>(#NAME); } \
    void set##NAME(OdHostVarParam<T> value) override { fakeSet<T>(#NAME, value); }
#define KR_FAKE_PAIR_HIDDEN(NAME, T)
#define KR_FAKE_PAIR(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) KR_FAKE_PAIR_##ACCESS(NAME, T)
    KR_HOST_VARIABLES_PROGRAM(KR_FAKE_PAIR)
#undef KR_FAKE_PAIR
#undef KR_FAKE_PAIR_HIDDEN
#undef KR_FAKE_PAIR_PUBLIC

    template <class T>
    T fakeGet(const char* name) const
    {
        // The branch is discarded at compile time for other types, where returning an OdString
        // would not fit T.
        if constexpr (std::is_same_v<T, OdString>) {
            if (QLatin1String(name) == QLatin1String("REFEDITNAME"))
                return refEditName;
            if (QLatin1String(name) == QLatin1String("BEDITNAME"))
                return blockEditName;
        }
        // This is T's own zero, false or empty string, not the DEFAULT that the variable list
        // gives, which the macros leave out.
        return T();
    }
    template <class T, class V>
    void fakeSet(const char* name, const V& value)
    {
        // A set of another variable is dropped: it is neither kept nor logged, and a later get
        // still answers T().
        if constexpr (std::is_same_v<T, OdString>) {
            if (QLatin1String(name) == QLatin1String("REFEDITNAME")) {
                refEditName = value;
                log << QStringLiteral("REFEDITNAME=") + QString(value);
            } else if (QLatin1String(name) == QLatin1String("BEDITNAME")) {
                blockEditName = value;
                log << QStringLiteral("BEDITNAME=") + QString(value);
            }
        }
    }

    bool GetMappedFontName(const CKrString&, CKrString&, bool) override { return false; }
    CKrString GetSettingsKey(const CKrString& name) const override { return name; }
    void LoadVariables(CKrSettings*) override {}
    void SaveVariables(CKrSettings*) override {}
    void InitVariableDefaults() override {}
    void PrintMessage(const OdString&) override {}
    bool ReplayVariableUndo(OdInt16 id, OdDbDwgFiler* filer) override
    {
        // The value is read before the refusal is decided, so the filer stands behind the payload
        // in both outcomes.
        CKrResBufVariant value;
        value.Read(filer);
        // A value that is not an OdInt16 is logged as -1: a string under id 12 gives "replay 12 =
        // -1", the same text as a real -1.
        log << QStringLiteral("replay %1 = %2").arg(id).arg(value.holds<OdInt16>() ? value.value<OdInt16>() : -1);
        // The log line is already written, so a refused record shows there too. The name in the
        // error is fixed, whatever the id.
        if (id == refusedId)
            throw OdError_InvalidSysvarValue(OdString("LOGFILEPATH"));
        return true;
    }
    // Access by name knows no variable at all: the lookups below throw eKeyNotFound, so the two
    // edit names are reached through their typed pairs or the fields.
    bool HasVariable(const OdString&) const override { return false; }
    OdResBufPtr GetVariable(const OdString&) const override { throw OdError(eKeyNotFound); }
    void SetVariable(const OdString&, const OdResBufPtr&) override { throw OdError(eKeyNotFound); }
    QStringList VariableNames() const override { return {}; }
    int VariableKind(const char*) const override { return 0; }
};

struct Document : CKrDocumentStub
{
    // Null until a case assigns it, as Fixture does with its own drawing. The smart pointer keeps
    // the drawing alive as long as the document lives.
    OdDbDatabasePtr database;
    OdDbDatabasePtr GetDatabase() const override { return database; }
};

struct DocumentManager : CKrDocumentManager
{
    // Shared, so that the two Ref methods can hand out owners; the raw pointers that the other
    // methods return are borrowed from it.
    std::shared_ptr<Document> document = std::make_shared<Document>();
    // Opening and creating answer null and closing does nothing, so the one document stays for the
    // manager's whole life.
    CKrDocument* OpenDocument(const CKrString&, const OdCodePageId*, const CKrOpenDocumentRequest&, const OdString&) override
    {
        return nullptr;
    }
    CKrDocument* NewDocument(const CKrString&, const CKrNewDocumentRequest&, const OdString&, const CKrString&) override
    {
        return nullptr;
    }
    void CloseDocument(CKrDocument*) override {}
    void CloseAllDocuments() override {}
    CKrDocument* GetActiveDocument() const override { return document.get(); }
    CKrDocument* ActivateDocument(CKrDocument*) override { return GetActiveDocument(); }
    int GetDocumentCount() const override { return 1; }
    CKrDocument* GetDocument(int index) const override { return index == 0 ? document.get() : nullptr; }
    bool IsOpenDocument(const CKrDocument* d) const override { return d == document.get(); }
    CKrDocument* FindDocumentByDatabase(const OdDbDatabase* db) const override
    {
        // Null is turned away first: a document that has no drawing yet holds null as well and
        // would otherwise match.
        return db && document->database.get() == db ? document.get() : nullptr;
    }
    std::shared_ptr<CKrDocument> GetDocumentRef(const CKrDocument* d) const override
    {
        return d == document.get() ? document : nullptr;
    }
    std::shared_ptr<CKrDocument> GetActiveDocumentRef() const override { return document; }
    void UpdateAllDocuments() override {}
    void CheckAndReportXrefFileNotFound(OdDbDatabase*) override {}
    void QueueInput(CKrDocument*, const CKrCommandExpressionPtr&) override {}
    void AddReactor(CKrDocumentManagerReactor*) override {}
    void RemoveReactor(CKrDocumentManagerReactor*) override {}
    bool HasReactor(CKrDocumentManagerReactor*) const override { return false; }
};

struct Services : CKrSystemServicesStub
{
    DocumentManager documents;
    Host host;
    QStringList commandLine;
    // Initialised before the constructor body runs, thus while the old services are still current.
    // Read after SetKrSystemServices it would point to this object, and the destructor would leave
    // a dangling pointer behind.
    CKrSystemServices* previous = GetKrSystemServices();
    Services() { SetKrSystemServices(this); }
    ~Services() override { SetKrSystemServices(previous); }
    CKrDocumentManager& GetDocumentManager() override { return documents; }
    // The method is const but must give a pointer that callers can change the host through, hence
    // the cast on the member.
    CKrHostAppServices* GetHostAppServices() const override { return const_cast<Host*>(&host); }
    // The document is ignored: texts for whatever document end in one list, in the order they were
    // written.
    void WriteToCommandLine(const CKrString& text, CKrDocument*) override { commandLine << text; }
    // The running program's profiles, where there are any (velmc /ut).
    CKrProfileManager& GetProfileManager() override
    {
        // The question goes to the services that were current before, so nested Services pass it
        // outward until one has no predecessor and falls back on the stub.
        if (previous)
            return previous->GetProfileManager();
        return CKrSystemServicesStub::GetProfileManager();
    }
};

// The window backgrounds that in-place editing switches between, as the
// user sets them in the current profile's display options: three colours of
// their own while the case lives, the profile's own after it. Without a
// profile (a folder's runner) every background is 0.
struct Backgrounds
{
    // Stays null without services, without a profile or when the lookup throws an OdError. It is
    // the one sign that the preferences were touched, and the destructor goes by it.
    CKrPreferencesDisplay* display = nullptr;
    int oldModel = 0, oldLayout = 0, oldRefEdit = 0;
    OdUInt32 model = 0, layout = 0, refEdit = 0;
    Backgrounds()
    {
        CKrSystemServices* services = GetKrSystemServices();
        try {
            CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
            display = profile ? profile->GetPreferences().GetDisplay() : nullptr;
        } catch (const OdError&) {
            display = nullptr;
        }
        if (!display)
            return;
        // The old colours are all saved before the first one is replaced. The destructor writes
        // them back even when a failed REQUIRE leaves the case by an exception.
        oldModel = display->GetGraphicsWinModelBackgrndColor();
        oldLayout = display->GetGraphicsWinLayoutBackgrndColor();
        oldRefEdit = display->GetRefeditBackgrndColor();
        display->SetGraphicsWinModelBackgrndColor(0x0A0B0C);
        display->SetGraphicsWinLayoutBackgrndColor(0x1A1B1C);
        display->SetRefeditBackgrndColor(0x2A2B2C);
        // Read back instead of copied from the constants, so that a case compares with what the
        // preferences really answer.
        model = OdUInt32(display->GetGraphicsWinModelBackgrndColor());
        layout = OdUInt32(display->GetGraphicsWinLayoutBackgrndColor());
        refEdit = OdUInt32(display->GetRefeditBackgrndColor());
    }
    ~Backgrounds()
    {
        if (!display)
            return;
        display->SetGraphicsWinModelBackgrndColor(oldModel);
        display->SetGraphicsWinLayoutBackgrndColor(oldLayout);
        display->SetRefeditBackgrndColor(oldRefEdit);
    }
    // A copy would put the old colours back when it is destroyed, even while the first object's
    // case still runs.
    Backgrounds(const Backgrounds&) = delete;
    Backgrounds& operator=(const Backgrounds&) = delete;
};

// The view and the custom-block utilities log what they are told.
struct View : CKrInPlaceEditView, CKrBlockEditorBars, CKrCustBlockUtils
{
    // One log serves all three interfaces, so a case can check the order of calls across the view,
    // the bars and the utilities.
    QStringList log;
    bool classic = true;
    std::vector<OdDbObjectId> workingSet;
    OdUInt32 background = 0;
    // The view and the block editor's bars of the running program give way
    // meanwhile.
    CKrInPlaceEditView* previousView = KrGetInPlaceEditView();
    CKrBlockEditorBars* previousBars = KrGetBlockEditorBars();
    CKrCustBlockUtils* previousUtils = CKrCustBlockUtils::Get();
    View()
    {
        // The initialisers above have read the old pointers by now. The same object goes into
        // three slots, each time converted to the base that the slot expects.
        KrSetInPlaceEditView(this);
        KrSetBlockEditorBars(this);
        CKrCustBlockUtils::Set(this);
    }
    ~View() override
    {
        KrSetInPlaceEditView(previousView);
        KrSetBlockEditorBars(previousBars);
        CKrCustBlockUtils::Set(previousUtils);
    }
    void SetWorkingSelection(CKrDocument*, const std::vector<OdDbObjectId>& ids) override
    {
        // The new set replaces the old one, and the log keeps just its size: two ids give "working
        // set 2".
        workingSet = ids;
        log << QStringLiteral("working set %1").arg(ids.size());
    }
    void ClearWorkingSelection(CKrDocument*) override
    {
        // Setting an empty selection logs "working set 0", so it can be told from a clearing.
        workingSet.clear();
        log << QStringLiteral("working set cleared");
    }
    void SetBackground(CKrDocument*, OdUInt32 colour) override
    {
        background = colour;
        // The number is decimal: a background of 0x2A2B2C is logged as "background 2763564".
        log << QStringLiteral("background %1").arg(colour);
    }
    bool IsClassicToolbarMode() const override { return classic; }
    void ShowBlockEditorToolBars(bool show) override { log << (show ? "toolbars shown" : "toolbars hidden"); }
    // Neither vetoes nor logs, so being asked leaves no trace in a case's log.
    bool IsVetoChangeVariable(CKrDocument*, const OdString&) override { return false; }
    void EnterBlockEditor(CKrDocument*, const OdDbObjectId&, const OdDbObjectId&, bool) override
    {
        // The block editor calls log fixed texts; the ids and flags they are given are not kept.
        log << QStringLiteral("enter block editor");
    }
    void SwitchBlockEditor(CKrDocument*, const OdDbObjectId&) override { log << QStringLiteral("switch block editor"); }
    void LeaveBlockEditor(CKrDocument*, bool) override { log << QStringLiteral("leave block editor"); }
};

// The settings of one edit as the stacks carry them.
struct Edit : CKrRefEditSettings, CKrRefEditBlockState
{
    // A case fills these fields directly. Of the ids, flags and translation, just the block id and
    // the base translation can also be changed through the interface.
    OdDbObjectId block, xrefBlock, reference;
    bool xref = false, dynamic = false;
    OdGeVector3d translation;
    std::vector<OdDbObjectId> objects;
    OdDbObjectId GetBlockId() const override { return block; }
    void SetBlockId(const OdDbObjectId& id) override { block = id; }
    OdDbObjectId GetXrefBlockId() const override { return xrefBlock; }
    OdDbObjectId GetBlockReferenceId() const override { return reference; }
    bool IsXref() const override { return xref; }
    bool IsDynBlock() const override { return dynamic; }
    OdGeVector3d GetBaseTranslation() const override { return translation; }
    void SetBaseTranslation(const OdGeVector3d& t) override { translation = t; }
    // The object must not be null, since its id is read at once. The id alone is kept, and
    // appending the same object twice gives two entries.
    void AppendObject(OdDbObject* object, bool) override { objects.push_back(object->objectId()); }
    void RemoveObject(const OdDbObjectId& id) override
    {
        // std::remove moves the ids that stay to the front and erase cuts off the rest: taking B
        // out of A, B, A, B leaves A, A. An id that is not in the list changes nothing.
        objects.erase(std::remove(objects.begin(), objects.end(), id), objects.end());
    }
};

// An edit as the stacks hold it.
inline void* element(Edit& edit)
{
    // Edit has two bases, which may lie at different addresses. A void pointer forgets which one
    // it came from, so the conversion to CKrRefEditSettings is made first, and whoever takes the
    // pointer back must cast it to that same type.
    return static_cast<CKrRefEditSettings*>(&edit);
}

// A drawing in the document, recording undo, with the fakes above and the
// colours 1 (model), 2 (layout) and 3 (in-place edit).
struct Fixture
{
    // Comes first because the constructor of `colours` finds the profile through the current
    // services. Destruction runs backwards, so the colours are put back while these services still
    // stand.
    Services services;
    View view;
    Backgrounds colours;
    QStringList reports;
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    CKrUndoControllerPtr controller = CreateKrUndoController();
    // Three objects of the drawing, made before undo is recorded.
    std::vector<OdDbObjectId> objects;
    Fixture()
    {
        for (int i = 0; i < 3; ++i)
            objects.push_back(db->addOdDbObject(OdRxObjectImpl<OdDbObject>::createObject().get()));
        // Ties the two together: the document answers with this drawing, and the manager finds the
        // document by it.
        services.documents.document->database = db;
        db->setUndoController(controller.get());
        db->startUndoRecord();
        // The lambda holds a pointer to this fixture, so the destructor has to replace it with an
        // empty reporter before the object is gone.
        KrSetUndoLossReporter([this](const CKrString& text) { reports << QString(text); });
    }
    ~Fixture()
    {
        KrSetUndoLossReporter({});
    }
    CKrHistoryStack* stack(const char* name) const
    {
        return db->GetDatabaseHistory()->GetHistory(CKrString(QLatin1String(name)));
    }
    // One step of one record: the class header, the id, then the payload.
    template <class Payload>
    void record(OdInt16 id, Payload payload)
    {
        // Closes what came before, so that the payload does not join an earlier step. The same
        // call at the end closes this step, and the next undo takes back this record alone.
        db->startUndoRecord();
        OdDbUndoFiler* filer = db->undoFiler();
        // Without undo recording there may be no filer; the case stops here instead of writing
        // through a null pointer.
        REQUIRE(filer);
        // The record names the kit's OdDbDatabase, not the program's class, and the id then says
        // how the payload is to be read. What payload() writes must therefore match what the
        // reader of that id takes.
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(id);
        payload(filer);
        db->startUndoRecord();
    }
};

} // namespace KrUndoReplay
