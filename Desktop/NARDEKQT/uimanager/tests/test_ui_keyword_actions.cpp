// The keyword actions of the prompt now waiting.
#include "KrUIFilesTestWorld.h"
#include "KrUIMenuActions.h"
#include "KrUIMenuBuilder.h"
#include "KrUserIOImpl.h"
#include <QAction>
#include <QPointer>
#include <doctest/doctest.h>
#include <memory>

namespace {
// A document whose user input is the program's own.
class KeywordActionsDocument : public UIModelDocument
{
public:
    // The input object gets the address of a document whose construction is not finished: the base
    // is complete, the derived part is not.
    KeywordActionsDocument() : io(this) {}
    CKrUserIO* GetUserIO() const override { return &io; }
    // Mutable because GetUserIO is const but hands out a pointer through which callers change the
    // prompt.
    mutable CKrUserIOImpl io;
};
} // namespace

TEST_CASE("keyword actions: one per option of the prompt, _FENCE only outside toolbars, none without a document")
{
    UIFilesWorld world;
    QObject owner;
    // No document is active yet, so the list is empty.
    CHECK(world.ui->BuildKeywordActions(&owner).isEmpty());

    auto document = std::make_shared<KeywordActionsDocument>();
    world.services.documents.documents.push_back(document);
    world.services.documents.active = document.get();
    document->io.SetPromptText("\nSelect objects or [ Window/Crossing/_Fence ]:", false);

    // Without a second argument the toolbar's rules apply: of the three options _Fence drops out.
    // The blanks inside the brackets do not reach the labels.
    const QList<QAction*> toolbar = world.ui->BuildKeywordActions(&owner);
    REQUIRE(toolbar.size() == 2);
    CHECK(toolbar[0]->text() == "&Window");
    CHECK(toolbar[1]->text() == "&Crossing");
    // The owner deletes its child actions, so the case does not, and a second build simply adds
    // more children.
    CHECK(toolbar[0]->parent() == &owner);
    auto* keyword = qobject_cast<CKrKeywordAction*>(toolbar[1]);
    REQUIRE(keyword);
    // The keyword is kept apart from the label and carries no ampersand.
    CHECK(keyword->GetKeyword() == "Crossing");
    const QList<QAction*> menu = world.ui->BuildKeywordActions(&owner, false);
    REQUIRE(menu.size() == 3);
    CHECK(menu[2]->text().remove('&') == "_Fence");

    // Triggered, an action answers the prompt with its keyword as typed text.
    world.services.sent.clear();
    toolbar[0]->trigger();
    REQUIRE(world.services.sent.size() == 1);
    CHECK(world.services.sent[0].chain.toStdString() == "5005 Window");

    // A prompt without options gives none.
    document->io.SetPromptText("\nSpecify next point:", false);
    CHECK(world.ui->BuildKeywordActions(&owner).isEmpty());
    world.services.documents.active = nullptr;
}

TEST_CASE("keyword actions: a command menu lists every option of the prompt, _FENCE too")
{
    UIFilesWorld world;
    auto document = std::make_shared<KeywordActionsDocument>();
    document->commandActive = true;
    world.services.documents.documents.push_back(document);
    world.services.documents.active = document.get();
    document->io.SetPromptText("\nSelect objects or [ Window/_Fence ]:", false);
    world.host.setSHORTCUTMENU(4);
    CKrUIMenuItem* item = world.ui->CreateMenuItem(CKrUIMenuItem::kContextCommand, CKrString(), CKrString(), CKrString());
    {
        // The menu is built on the item, so this block ends its life before DeleteItem below.
        CKrMenuImpl menu(item, nullptr, CKrUIMenuItem::kContextCommand);
        menu.Populate();
        QStringList texts;
        for (QAction* action : menu.actions())
            if (qobject_cast<CKrKeywordAction*>(action))
                texts << action->text().remove(QLatin1Char('&'));
        CHECK(texts == QStringList({"Window", "_Fence"}));
    }
    // The item was never added to a group, so the case has to remove it itself.
    world.ui->DeleteItem(item);
    world.services.documents.active = nullptr;
}
