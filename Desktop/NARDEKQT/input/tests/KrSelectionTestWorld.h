/*
 * Puts a real user-input service and selection sets to work on a small drawing shown in a bitmap
 * view. A SelWorld first builds the plain input world, then registers services and a document of
 * its own over it; the host, and so the variables, stay those of the inner world. Its constructor
 * fills the model space before it makes the view, and makes the sets and the service last, since
 * they are given the document. A case queues answers, calls select, and then looks at the set's
 * members or at the recorded command window.
 */
#pragma once
// The selection cases' world: the user-input cases' world with a drawing of
// two lines and a circle seen through a bitmap view, the document's
// pickfirst set, a selection set and the document's user-input service.
#include "KrInputTestWorld.h"
#include "KrUserIOImpl.h"
#include "KrViSelectionSet.h"
#include "OdDbDrawables.h"
#include "OdGsDevices.h"
#include <doctest/doctest.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {
// The selection cases' own drawing type (ERRNO and LASTPOINT kept as the
// input cases' drawing keeps them).
class SelTestDatabase : public InputTestDatabase
{
};

class SelTestDocument : public InputTestDocument
{
public:
    SelTestDocument()
    {
        // The base constructor has already made an InputTestDatabase; this one replaces it and
        // needs its own initialize for its model space. The static_cast in Database relies on the
        // type made here.
        database = OdRxObjectImpl<SelTestDatabase>::createObject();
        database->initialize(OdDb::kEnglish);
    }
    // The selection cases' database is not the input cases' one.
    SelTestDatabase* Database() const { return static_cast<SelTestDatabase*>(database.get()); }
    OdGsView* GetActiveView() const override { return view; }
    CKrSelectionSet* GetSelectionSet() const override { return pickfirst.get(); }
    // Replaces the base's answer, so inputService has no effect in this world; userIO decides.
    CKrUserIO* GetUserIO() const override { return userIO; }
    // A case's own input point manager (trackers and their events).
    CKrInputPointManager* GetInputPointManager() const override
    {
        return ownPoints ? ownPoints : InputTestDocument::GetInputPointManager();
    }
    CKrInputPointManager* ownPoints = nullptr;
    CKrDisplayDeviceBase* GetDevice() const override { return device; }
    CKrDisplayDeviceBase* device = nullptr;
    CKrUserIO* userIO = nullptr;
    OdGsView* view = nullptr;
    std::unique_ptr<CKrSelectionSetImplPrivate> pickfirst;
    // The drawing view's widget, when a case gives one.
    QWidget* FindViewWidget() const override { return viewWidget; }
    QWidget* viewWidget = nullptr;
};

class SelTestServices : public InputTestServices
{
public:
    void WriteMessage(const CKrString& text, CKrDocument*) override { messages << text; }
    void PostCommand(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        postedCommands << chain;
        // A null data is kept as a default one, so postedData and postedCommands stay in step and
        // share their indexes.
        postedData << (data ? *data : CKrExpressionParserData());
    }
    QStringList messages;
    QList<OdResBufPtr> postedCommands;
    QList<CKrExpressionParserData> postedData;
};

OdResBufPtr selText(const char* text) { return OdResBuf::newRb(kRtString, OdString(text)); }
OdResBufPtr selPoint(double x, double y) { return OdResBuf::newRb(kRt3dPoint, OdGePoint3d(x, y, 0)); }

// Line A (0,0)-(10,0), line B (20,0)-(30,0), circle C about (50,0) with
// radius 5 (added last), in a view of (-10,-20)-(70,20).
struct SelWorld
{
    InputTestWorld world;
    SelTestServices services;
    std::shared_ptr<SelTestDocument> document = std::make_shared<SelTestDocument>();
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    OdGsViewPtr view;
    OdDbObjectId a, b, c;
    std::unique_ptr<CKrSelectionSetImplPrivate> set;
    std::unique_ptr<CKrUserIOImpl> io;

    SelWorld()
    {
        services.host = &world.host;
        services.manager.document = document;
        SetKrSystemServices(&services);
        a = line({0, 0, 0}, {10, 0, 0});
        b = line({20, 0, 0}, {30, 0, 0});
        auto circle = OdRxObjectImpl<OdDbCircle>::createObject();
        circle->setCenter({50, 0, 0});
        circle->setRadius(5);
        c = append(circle.get());
        device->onSize(OdGsDCRect(0, 400, 0, 200));
        view = device->createView();
        device->addView(view.get());
        OdDbObjectPtr space;
        REQUIRE(document->database->getModelSpaceId().openObject(space) == eOk);
        view->add(dynamic_cast<OdGiDrawable*>(space.get()), nullptr);
        // The window is 80 by 40 units on a device of 400 by 200 pixels, so both axes get 5 pixels
        // to a unit.
        REQUIRE(view->zoomWindow({-10, -20}, {70, 20}));
        document->view = view.get();
        document->pickfirst.reset(new CKrSelectionSetImplPrivate(document.get(), false, false));
        set.reset(new CKrSelectionSetImplPrivate(document.get(), false, false));
        io = std::make_unique<CKrUserIOImpl>(document.get());
        document->userIO = io.get();
        world.host.setPICKFIRST(true);
        world.host.setPICKAUTO(5);
        world.host.setPICKADD(2);
        world.host.setPICKBOX(3);
    }
    // Hands back to the inner world's services: members are destroyed after this body, world last,
    // and its own destructor then restores what was registered before the case.
    ~SelWorld() { SetKrSystemServices(&world.services); }
    SelWorld(const SelWorld&) = delete;
    SelWorld& operator=(const SelWorld&) = delete;

    OdDbObjectId append(OdDbEntity* entity)
    {
        OdDbObjectPtr space;
        REQUIRE(document->database->getModelSpaceId().openObject(space, OdDb::kForWrite) == eOk);
        return static_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(entity);
    }
    OdDbObjectId line(const OdGePoint3d& from, const OdGePoint3d& to)
    {
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(from);
        line->setEndPoint(to);
        return append(line.get());
    }
    // Answers join the end of the queue, so those left unread by one request go to the next.
    void answer(std::initializer_list<OdResBufPtr> answers)
    {
        for (const OdResBufPtr& rb : answers)
            services.script.answers << rb;
    }
    std::vector<OdDbObjectId> members() const { return set->GetIdArray(); }
    int select(int mode, std::vector<OdGePoint3d>* points = nullptr, int options = 0x7F1FF, bool single = false)
    {
        return io->DoSSGet(mode, set.get(), options, "Pick", "", nullptr, points, single, 0, nullptr);
    }
    // Looks for the text inside the lines written to the command window since the world was made;
    // the command line is recorded apart and not searched.
    bool wrote(const QString& text) const
    {
        for (const QString& line : services.commandWindow)
            if (line.contains(text))
                return true;
        return false;
    }
};
using SelIds = std::vector<OdDbObjectId>;
} // namespace
