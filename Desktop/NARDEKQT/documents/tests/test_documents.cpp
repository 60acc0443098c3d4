#include "KrDocumentManagerImpl.h"
#include <doctest/doctest.h>

TEST_CASE("new documents become active and closing one activates the last")
{
    CKrDocumentManagerImpl manager;
    CKrDocumentImpl* first = manager.NewDocument(CKrString());
    CKrDocumentImpl* second = manager.NewDocument(CKrString());
    REQUIRE(first);
    REQUIRE(second);
    CHECK(first->GetFileName() == "Drawing1.dwg");
    CHECK(second->GetFileName() == "Drawing2.dwg");
    CHECK(first->GetDatabase());
    CHECK(manager.GetActiveDocument() == second);
    manager.CloseDocument(second);
    CHECK(manager.GetActiveDocument() == first);
    CHECK(manager.GetDocumentCount() == 1);
    manager.CloseAllDocuments();
    CHECK(manager.GetActiveDocument() == nullptr);
}

TEST_CASE("queued input lands on the document's first list")
{
    CKrDocumentManagerImpl manager;
    CKrDocumentImpl* doc = manager.NewDocument(CKrString());
    auto expression = std::make_shared<CKrCommandExpression>(OdResBuf::newRb(kDxfText, OdString("LINE")),
                                                             CKrExpressionParserData());
    manager.QueueInput(doc, expression);
    REQUIRE(doc->GetInputList1().size() == 1);
    CHECK(doc->GetInputList1().front()->GetResBuf()->getString() == "LINE");
}
