// The file dialog of the prompts: its file types as a request gives them,
// and a save dialog that does not close on a name it refuses.
#include "KrMessageBox.h"
#include "KrServicesDialogs.h"
#include <QFileDialog>
#include <QTemporaryDir>
#include <doctest/doctest.h>

TEST_CASE("the file dialog: file types with texts of their own, the type asked for first, refused names kept open")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    CKrFileDialog::Request request;
    request.type = KrFileNamePrompt::kSave;
    request.title = CKrString("Save drawing as");
    request.extensions = CKrString("DXF 2018 (*.dxf);DXF 2000 (*.dxf);DXF R12 (*.dxf);!dwg");
    request.filterIndex = 1;
    request.folder = CKrString(dir.path());
    const std::unique_ptr<QFileDialog> dialog = CKrFileDialog::CreateDialog(request);
    // Only the types given: each version its own, no "All files".
    CHECK(dialog->nameFilters() == QStringList({"DXF 2018 (*.dxf)", "DXF 2000 (*.dxf)", "DXF R12 (*.dxf)"}));
    CHECK(dialog->selectedNameFilter() == QLatin1String("DXF 2000 (*.dxf)"));

    QStringList said;
    const CKrMessageBox::Hook previous = CKrMessageBox::GetHook();
    CKrMessageBox::SetHook([&](QMessageBox::Icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
        said << text;
        return QMessageBox::Ok;
    });
    dialog->setResult(QDialog::Rejected);
    for (const char* name : {"plan.dwg", "plan.DWG"}) {
        CAPTURE(name);
        said.clear();
        dialog->selectFile(dir.filePath(QString::fromLatin1(name)));
        static_cast<QDialog*>(dialog.get())->accept(); // public in QDialog
        CHECK(dialog->result() == QDialog::Rejected);
        REQUIRE(said.size() == 1);
        CHECK(said[0].contains(QLatin1String("does not write .")));
    }
    said.clear();
    dialog->selectFile(dir.filePath(QStringLiteral("plan.dxf")));
    static_cast<QDialog*>(dialog.get())->accept(); // public in QDialog
    CKrMessageBox::SetHook(previous);
    CHECK(dialog->result() == QDialog::Accepted);
    CHECK(said.isEmpty());
    CHECK(dialog->selectedFiles() == QStringList{dir.filePath(QStringLiteral("plan.dxf"))});

    // Plain extensions keep their generated types and "All files".
    request.extensions = CKrString("dxf;dwg");
    request.filterIndex = 0;
    CHECK(CKrFileDialog::CreateDialog(request)->nameFilters()
          == QStringList({"DXF (*.dxf)", "DWG (*.dwg)", "All files (*)"}));
}
