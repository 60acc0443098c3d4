#include "KrDynamicInputTracker.h"
#include "KrDocumentManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <map>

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

CKrDynamicInputTracker* CKrDynamicInputTracker::CreateFor(CKrDocument* document)
{
    if (!document)
        return nullptr;
    if (CKrDynamicInputTracker* existing = GetTracker(document))
        return existing;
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
    auto& trackers = dynamicTrackers();
    CKrSystemServices* services = GetKrSystemServices();
    while (!trackers.empty()) {
        CKrDocument* document = trackers.begin()->first;
        // A document that left without its events is not reached.
        if (services && services->GetDocumentManager().IsOpenDocument(document)) {
            DestroyFor(document);
        } else {
            trackers.erase(trackers.begin());
        }
    }
}
