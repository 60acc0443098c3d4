#include "KrDynamicInputTracker.h"
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <map>
#include <vector>

namespace {
CKrDynamicInputTracker::Creator& dynamicCreator()
{
    static CKrDynamicInputTracker::Creator creator;
    return creator;
}

// The trackers by document; the GUI thread alone touches them.
std::map<CKrDocument*, std::unique_ptr<CKrDynamicInputTracker>>& dynamicTrackers()
{
    static std::map<CKrDocument*, std::unique_ptr<CKrDynamicInputTracker>> trackers;
    return trackers;
}

void dynamicUnregister(CKrDocument* document, CKrDynamicInputTracker* tracker)
{
    if (CKrInputPointManager* points = document ? document->GetInputPointManager() : nullptr)
        points->RemoveTracker(tracker);
}
} // namespace

CKrDynamicInputTracker* CKrDynamicInputTracker::GetTracker(CKrDocument* document)
{
    if (!document)
        return nullptr;
    const auto& trackers = dynamicTrackers();
    const auto it = trackers.find(document);
    return it == trackers.end() ? nullptr : it->second.get();
}

void CKrDynamicInputTracker::SetCreator(Creator creator)
{
    dynamicCreator() = std::move(creator);
}

bool CKrDynamicInputTracker::HasCreator()
{
    return bool(dynamicCreator());
}

CKrDynamicInputTracker* CKrDynamicInputTracker::CreateFor(CKrDocument* document, bool created)
{
    if (!document)
        return nullptr;
    if (created) {
        // A document is created once: an entry under its address belongs
        // to a document that went without its events, whose input point
        // manager went with it.
        dynamicTrackers().erase(document);
    } else if (CKrDynamicInputTracker* existing = GetTracker(document)) {
        return existing;
    }
    if (!dynamicCreator())
        return nullptr;
    std::unique_ptr<CKrDynamicInputTracker> tracker = dynamicCreator()(document);
    if (!tracker)
        return nullptr;
    CKrDynamicInputTracker* made = tracker.get();
    dynamicTrackers()[document] = std::move(tracker);
    if (CKrInputPointManager* points = document->GetInputPointManager())
        points->AddTracker(made, true);
    return made;
}

void CKrDynamicInputTracker::DestroyFor(CKrDocument* document)
{
    auto& trackers = dynamicTrackers();
    const auto it = trackers.find(document);
    if (it == trackers.end())
        return;
    std::unique_ptr<CKrDynamicInputTracker> tracker = std::move(it->second);
    trackers.erase(it);
    dynamicUnregister(document, tracker.get());
}

void CKrDynamicInputTracker::DestroyAll()
{
    // Only the documents of the current manager are reached: a tracker of a
    // document that the manager does not know may still be registered with
    // that document's input point manager, so it stays until its document's
    // own events remove it.
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return;
    CKrDocumentManager& manager = services->GetDocumentManager();
    std::vector<CKrDocument*> open;
    for (const auto& entry : dynamicTrackers())
        if (manager.IsOpenDocument(entry.first))
            open.push_back(entry.first);
    for (CKrDocument* document : open)
        DestroyFor(document);
}
