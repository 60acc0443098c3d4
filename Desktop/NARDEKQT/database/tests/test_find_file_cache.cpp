/*
 * Checks where find-file data lives and for how long: a cache holds one entry that stack calls
 * cannot replace, and each database history has such an entry under the name FINDFILEDATA. Attach
 * makes a history or returns the one already there, Find looks it up by database address, and the
 * history ends with its database.
 */
#include "KrDatabaseHistoryImpl.h"
#include "KrFindFileDatabaseCache.h"
#include "OdDbDatabase.h"
#include "OdSmartPtr.h"
#include <doctest/doctest.h>

TEST_CASE("the find-file cache is a one-element stack that push and pop leave alone")
{
    CKrFindFileDatabaseCache cache;
    void* top = cache.Top();
    REQUIRE(top == &cache.GetFindFileData());
    int other = 0;
    cache.Push(&other);
    cache.Pop();
    // One pop more than there were pushes, so an entry that a pop could remove would be gone by
    // now.
    cache.Pop();
    CHECK_FALSE(cache.IsEmpty());
    CHECK(cache.Size() == 1);
    CHECK(cache.Top() == top);
    static_cast<CKrFindFileDatabaseData*>(top)->GetData().insert(CKrString("A.SHX"), CKrString("/x/a.shx"));
    CHECK(cache.GetFindFileData().GetData().value(CKrString("A.SHX")) == "/x/a.shx");
}

TEST_CASE("each database history has its own find-file entry and dies with its database")
{
    OdDbDatabasePtr first = OdRxObjectImpl<OdDbDatabase>::createObject();
    OdDbDatabasePtr second = OdRxObjectImpl<OdDbDatabase>::createObject();
    CKrDatabaseHistoryImpl* h1 = CKrDatabaseHistoryImpl::Attach(first.get());
    CKrDatabaseHistoryImpl* h2 = CKrDatabaseHistoryImpl::Attach(second.get());
    REQUIRE(h1);
    REQUIRE(h2);
    CHECK(CKrDatabaseHistoryImpl::Attach(first.get()) == h1);
    CHECK(CKrDatabaseHistoryImpl::Attach(nullptr) == nullptr);
    CHECK(h1->GetEntry(CKrString("UNKNOWN")) == nullptr);

    auto data = [](CKrDatabaseHistoryImpl* h) {
        return static_cast<CKrFindFileDatabaseData*>(h->GetEntry(CKrString("FINDFILEDATA"))->Top());
    };
    data(h1)->GetData().insert(CKrString("IMG.PNG"), CKrString("/d/img.png"));
    CHECK(data(h2)->GetData().isEmpty());

    // Kept as a lookup key alone: once the reference is dropped, the address must not be
    // dereferenced.
    OdDbDatabase* gone = first.get();
    first = OdDbDatabasePtr();
    CHECK(CKrDatabaseHistoryImpl::Find(gone) == nullptr);
    CHECK(CKrDatabaseHistoryImpl::Find(second.get()) == h2);
}
