/*
 * Defines the run-time class data of the action records and registers or removes all nine classes
 * from one table. Init walks the table forwards and uninit walks it backwards, so the table's
 * order is the single place that keeps parents registered before, and removed after, their
 * children.
 */
#include "KrActionRecords.h"
#include <iterator>

KR_RX_DEFINE_MEMBERS(CKrActionRecord, OdRxObject, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrUserCommand, CKrActionRecord, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrUserInteraction, CKrActionRecord, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrUserSelection, CKrActionRecord, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrPropertyChanged, CKrActionRecord, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrObjectAdded, CKrActionRecord, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrObjectModified, CKrActionRecord, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrSysVarChanged, CKrActionRecord, OdString("JqKernel"))
KR_RX_DEFINE_MEMBERS(CKrCustomAction, CKrActionRecord, OdString("JqKernel"))

namespace {
using Step = void (*)();
// Pairs both steps of a class in one entry, so a class added to the table cannot be registered
// without also being removed.
struct ClassSteps
{
    Step init;
    Step uninit;
};
// The order of registration.
const ClassSteps kClasses[] = {
    {&CKrActionRecord::rxInit, &CKrActionRecord::rxUninit},
    {&CKrUserCommand::rxInit, &CKrUserCommand::rxUninit},
    {&CKrUserInteraction::rxInit, &CKrUserInteraction::rxUninit},
    {&CKrPropertyChanged::rxInit, &CKrPropertyChanged::rxUninit},
    {&CKrObjectAdded::rxInit, &CKrObjectAdded::rxUninit},
    {&CKrObjectModified::rxInit, &CKrObjectModified::rxUninit},
    {&CKrSysVarChanged::rxInit, &CKrSysVarChanged::rxUninit},
    {&CKrUserSelection::rxInit, &CKrUserSelection::rxUninit},
    {&CKrCustomAction::rxInit, &CKrCustomAction::rxUninit},
};
} // namespace

void KrInitActionRecordClasses()
{
    // CKrActionRecord comes first because the other eight name it as their parent; a repeated call
    // therefore throws at that entry, before it reaches the others.
    for (const ClassSteps& c : kClasses)
        c.init();
}

void KrUninitActionRecordClasses()
{
    // Derived classes go before the class they name as parent.
    for (auto it = std::rbegin(kClasses); it != std::rend(kClasses); ++it)
        it->uninit();
}

bool KrActionRecordClassesRegistered()
{
    // Looks up the base class alone: it is first in and last out, so its presence stands for the
    // whole set except while one of the two loops is running.
    return odrxFindClass(OdString("CKrActionRecord")) != nullptr;
}
