#pragma once
// What the user-input subsystem offers the rest of the program besides the
// kernel's user-input interface: the user-input service of a new document.
#include "KrUserIO.h"
#include <memory>

std::unique_ptr<CKrUserIO> CreateKrUserIO(CKrDocument* document);

// Makes drawing databases use the user-input library's coordinate-system
// and in-place edit histories and its list of recently erased entities
// (idempotent), and lets go of them again.
// The point browsed with Up and Down is marked in the view (a cross).
void KrRegisterInputHistories();
void KrUnregisterInputHistories();

class CKrLastPointTracker;
struct CKrTrackerContext;
class QPainter;
// The mark of a browsed point: a cross of kKrLastPointMarkArm pixels each
// way at the point, in the context's view.
constexpr double kKrLastPointMarkArm = 6.0;
void KrDrawLastPointMark(const CKrLastPointTracker& tracker, const CKrTrackerContext& context, QPainter& painter);

class CKrTracker;
// The default tracker of a document's view (see CKrMainTracker).
std::unique_ptr<CKrTracker> CreateKrMainTracker(CKrDocument* document);

class CKrInferencePointManager;
// The inference points of the program's drawings (the system services own
// the one manager).
std::unique_ptr<CKrInferencePointManager> CreateKrInferencePointManager();

// Lets every document made from now on have its dynamic-input tooltip (the
// kernel's dynamic-input document-manager reactor makes them).
void KrRegisterDynamicInput();
