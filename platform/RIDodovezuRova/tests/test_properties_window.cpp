// The properties palette's content: what the active drawing has selected.
#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrPropertiesWindow.h"
#include "KrSelectionSet.h"
#include "KrSystemServicesStub.h"
#include "OdEditor.h"
#include <doctest/doctest.h>

namespace {
// The window's text depends on the number of selected objects, so only GetCount gives a real
// answer; the ids are null and the changes are refused.
struct PropertiesSelection : CKrSelectionSet
{
    int count = 0;
    int GetCount() const override { return count; }
    OdDbObjectId GetAt(int) const override { return OdDbObjectId(); }
    bool Contains(const OdDbObjectId&) const override { return false; }
    bool Append(const OdDbObjectId&) override { return false; }
    bool Remove(const OdDbObjectId&) override { return false; }
    void Clear() override { count = 0; }
};

// Borrows the selection set, which the test keeps on its stack; a null pointer stands for a
// document without one.
struct PropertiesDocument : CKrDocumentStub
{
    PropertiesSelection* selection = nullptr;
    CKrSelectionSet* GetSelectionSet() const override { return selection; }
};

struct PropertiesServices : CKrSystemServicesStub
{
    CKrDocumentManagerStub documents;
    CKrDocumentManager& GetDocumentManager() override { return documents; }
};
} // namespace

TEST_CASE("the properties window names the active drawing's pickfirst set each time it is updated")
{
    PropertiesServices services;
    // The services are a global pointer to an object on this stack, so the former pointer has to
    // be set again before the case ends.
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    PropertiesSelection selection;
    auto document = std::make_shared<PropertiesDocument>();
    document->selection = &selection;

    // Making the window counts as no update: the counter stays at 0 until UpdateProperties is
    // called or an event arrives.
    CKrPropertiesWindow window;
    CHECK(window.GetSelectionText() == "No selection");
    CHECK(window.GetUpdateCount() == 0);
    struct Case
    {
        bool withDocument;
        int count;
        const char* text;
    };
    // The first row has five objects in the set but no active document, so a count taken from
    // anywhere but the active document would fail. The counts 1 and 12 separate the singular from
    // the plural wording.
    const Case cases[] = {{false, 5, "No selection"},
                          {true, 0, "No selection"},
                          {true, 1, "1 object selected"},
                          {true, 12, "12 objects selected"}};
    int updates = 0;
    for (const Case& c : cases) {
        CAPTURE(c.count);
        services.documents.document = c.withDocument ? document : nullptr;
        selection.count = c.count;
        window.UpdateProperties();
        CHECK(window.GetSelectionText() == c.text);
        // Each call counts, also when the text stays the same, as between the first two rows.
        CHECK(window.GetUpdateCount() == ++updates);
    }
    // Without services the window still answers.
    SetKrSystemServices(nullptr);
    window.UpdateProperties();
    CHECK(window.GetSelectionText() == "No selection");
    SetKrSystemServices(previous);

    // Disabled while a command runs only when told to.
    window.OnCommandRunning(true);
    CHECK(window.isEnabled());
    window.SetDisabledOnCommand(true);
    window.OnCommandRunning(true);
    CHECK_FALSE(window.isEnabled());
    window.OnCommandRunning(false);
    CHECK(window.isEnabled());
}

TEST_CASE("the properties window reads the selection again when a pickfirst set changes, while it exists")
{
    PropertiesServices services;
    CKrSystemServices* previous = GetKrSystemServices();
    SetKrSystemServices(&services);
    PropertiesSelection selection;
    auto document = std::make_shared<PropertiesDocument>();
    document->selection = &selection;
    services.documents.document = document;
    // The test's own editor is set before the window is made, because the window has to be among
    // this editor's reactors when the event is fired.
    const OdEditorPtr editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    const OdEditorPtr previousEditor = odedSetEditor(editor);
    {
        // The inner block ends the window's life while the editor is still held, so the reactor
        // list can be looked at afterwards.
        CKrPropertiesWindow window;
        selection.count = 2;
        static_cast<OdEditorImpl*>(editor.get())->fire_pickfirstModified();
        // Nothing here calls UpdateProperties; the one update comes from the event alone.
        CHECK(window.GetUpdateCount() == 1);
        CHECK(window.GetSelectionText() == "2 objects selected");
    }
    // The window has left the editor with its end.
    CHECK(static_cast<OdEditorImpl*>(editor.get())->reactors().empty());
    odedSetEditor(previousEditor);
    SetKrSystemServices(previous);
}
