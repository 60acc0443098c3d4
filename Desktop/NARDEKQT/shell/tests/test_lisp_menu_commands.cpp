// LISP's menucmd in the running program: the menu-command language reaches
// the menu bar of the workspace in force, its queries answer, and a DIESEL
// string is evaluated in the active drawing.
#include "KrAPI.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrLISPKernel.h"
#include "KrLISPModuleShim.h"
#include "KrLISPObject.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestSupport.h"
#include "KrUI.h"
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <doctest/doctest.h>

namespace krlisp_menu_command_tests {

// What the drawing's LISP gives for the text: a string as it is, T, nil, or
// "(failed)" when the evaluation failed.
QString evaluated(CKrDocument* document, const QString& text)
{
    auto* lisp = static_cast<CKrLISP*>(document->GetLISPKernel()->GetLISPEngine());
    hvt_resbufW* result = nullptr;
    if (lisp->EvaluateText(text.toStdWString().c_str(), &result) != 0)
        return QStringLiteral("(failed)");
    QString answer = QStringLiteral("nil");
    if (result && result->restype == 5005)
        answer = QStringLiteral("\"%1\"").arg(QString::fromWCharArray(result->resval.rstring));
    else if (result && result->restype == 5021)
        answer = QStringLiteral("T");
    else if (result && result->restype != 5019)
        answer = QStringLiteral("(kind %1)").arg(result->restype);
    GetKrSystemServices()->GetKrAPI(document)->ReleaseResBufChainW(result);
    return answer;
}

// The first menu of the main window's menu bar, rebuilt as when it opens.
QMenu* firstMenu()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services->GetUI();
    auto* bar = qobject_cast<QMenuBar*>(ui->GetClassicMenuBar());
    if (auto* window = qobject_cast<QMainWindow*>(services->GetMainWidget()); !bar && window)
        bar = qobject_cast<QMenuBar*>(window->menuWidget());
    if (!bar || bar->actions().isEmpty())
        return nullptr;
    QMenu* menu = bar->actions().first()->menu();
    if (menu)
        emit menu->aboutToShow();
    return menu;
}

} // namespace krlisp_menu_command_tests

TEST_CASE("fresh program: LISP's menucmd grays out, marks and queries a menu bar item, and evaluates DIESEL in the "
          "active drawing" *
          KrProgramOnly("it changes the running program's menu bar"))
{
    using namespace krlisp_menu_command_tests;
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    REQUIRE(services->GetUI());
    REQUIRE(KrLISPModuleHandle());
    CKrDocumentManager& documents = services->GetDocumentManager();
    CKrDocument* made = documents.GetActiveDocument() ? nullptr : documents.NewDocument(CKrString());
    CKrDocument* document = documents.GetActiveDocument();
    REQUIRE(document);
    REQUIRE(document->GetLISPKernel());
    REQUIRE(document->GetLISPKernel()->GetLISPEngine());
    CKrHostAppServices* host = services->GetHostAppServices();
    REQUIRE(host);
    const OdInt16 menuBarBefore = host->getMENUBAR();
    host->setMENUBAR(1);
    QCoreApplication::processEvents();

    // DIESEL in the active drawing; a text without "$" is nothing to do.
    CHECK(evaluated(document, QStringLiteral("(menucmd \"M=$(getvar,clayer)\")")) == QStringLiteral("\"0\""));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"M=$(+,2,3)\")")) == QStringLiteral("\"5\""));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"M=no value\")")) == QStringLiteral("nil"));

    // The first item of the first menu: grayed out, queried, checked, back.
    QMenu* menu = firstMenu();
    REQUIRE(menu);
    REQUIRE_FALSE(menu->actions().isEmpty());
    REQUIRE(menu->actions().first()->isEnabled());
    CHECK(evaluated(document, QStringLiteral("(menucmd \"P1.1=?\")")) == QStringLiteral("\"\""));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"P1.1=~\")")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"P1.1=?\")")) == QStringLiteral("\"~\""));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"P1.1=#?\")")) == QStringLiteral("\"P1.1=~\""));
    menu = firstMenu();
    REQUIRE(menu);
    CHECK_FALSE(menu->actions().first()->isEnabled());

    CHECK(evaluated(document, QStringLiteral("(menucmd \"P1.1=\")")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"P1.1=!.\")")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"P1.1=?\")")) == QStringLiteral("\"!.\""));
    menu = firstMenu();
    REQUIRE(menu);
    CHECK(menu->actions().first()->isEnabled());

    CHECK(evaluated(document, QStringLiteral("(menucmd \"P1.1=\")")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"P1.1=?\")")) == QStringLiteral("\"\""));

    // Places that are no menu or item change nothing and give nil.
    CHECK(evaluated(document, QStringLiteral("(menucmd \"P99.1=~\")")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"Px.1=~\")")) == QStringLiteral("nil"));
    CHECK(evaluated(document, QStringLiteral("(menucmd \"\")")) == QStringLiteral("nil"));

    host->setMENUBAR(menuBarBefore);
    if (made)
        documents.CloseDocument(made);
}
