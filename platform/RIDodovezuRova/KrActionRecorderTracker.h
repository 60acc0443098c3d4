#pragma once
// The tracker that a document's action recorder installs in the document's
// input point manager while it records. It sees the view's events with the
// other trackers and, here, neither handles nor draws anything.
#include "KrInputPointManager.h"

class CKrActionRecorderTracker : public CKrTracker
{
public:
    const char* GetName() const override { return "CKrActionRecorderTracker"; }
};
