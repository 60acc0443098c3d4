#pragma once
// A caller that puts this tracker in a point request's tracker list lets a
// press-and-drag answer: the press answers one prompt and the release of
// the button, where the drag ended, the next (a window dragged open in one
// stroke). It draws nothing and takes no event; the request knows it by
// its name.
#include "KrInputPointManager.h"

class CKrPickDragEnablerTracker : public CKrTracker
{
public:
    const char* GetName() const override { return "CKrPickDragEnablerTracker"; }
};
