// What a run with a window registers for the kernel's help service and for
// the font dialog of a missing font.
#include "KrDlgFontStyle.h"
#include "KrFontFileDialog.h"
#include "KrHelpOpener.h"
#include "KrWebView.h"
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <doctest/doctest.h>

namespace {
// Writes a file with the permissions given.
QString helpFile(const QTemporaryDir& dir, const QString& name, QFile::Permissions permissions)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write("help");
    file.close();
    REQUIRE(file.setPermissions(permissions));
    return path;
}

// Answers the next modal file dialog: the file chosen, or a cancel when
// the path is empty; keeps the dialog's title and filters.
struct FileDialogAnswer
{
    QString title;
    QStringList filters;
    QTimer timer;
    explicit FileDialogAnswer(const QString& path)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer.stop();
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        timer.start();
    }
};
} // namespace

TEST_CASE("help files open in the desktop's viewer; a program, a launcher or a missing file does not")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner;
    const QString manual = helpFile(dir, QStringLiteral("manual.html"), readable);
    const QString program = helpFile(dir, QStringLiteral("manual.sh"), readable | QFile::ExeOwner);
    const QString launcher = helpFile(dir, QStringLiteral("manual.Desktop"), readable);
    QDir(dir.path()).mkdir(QStringLiteral("folder"));

    // The desktop's opening of files, caught.
    CKrWebView receiver;
    QList<QUrl> opened;
    QObject::connect(&receiver, &CKrWebView::linkClicked, [&opened](const QUrl& url) { opened << url; });
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &receiver, "linkClicked");

    const std::pair<QString, bool> rows[] = {
        {manual, true},
        {program, false},
        {launcher, false},
        {dir.filePath(QStringLiteral("missing.chm")), false},
        {dir.filePath(QStringLiteral("folder")), false},
        {QString(), false},
    };
    for (const auto& row : rows) {
        CAPTURE(row.first);
        opened.clear();
        CKrHelp::Request request;
        request.file = CKrString(row.first);
        CHECK(KrOpenHelpRequest(request, nullptr) == row.second);
        CHECK(opened == (row.second ? QList<QUrl>{QUrl::fromLocalFile(row.first)} : QList<QUrl>{}));
    }

    // Registered, it serves the help service's topics and files alike.
    CKrHelp help;
    SetKrHelpForTests(&help);
    KrRegisterHelpOpener();
    opened.clear();
    GetKrHelp()->Help(CKrString(manual), 3082, false, nullptr, 16);
    GetKrHelp()->OpenHelp(CKrString(program), true, nullptr, 16);
    GetKrHelp()->OpenHelp(CKrString(manual), true, nullptr, 16);
    CHECK(opened == QList<QUrl>{QUrl::fromLocalFile(manual), QUrl::fromLocalFile(manual)});
    CHECK(help.GetRequests().size() == 3);
    SetKrHelpForTests(nullptr);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST_CASE("a missing font is asked for with a file dialog of its kind")
{
    const std::pair<int, const char*> filters[] = {{1, "*.shx"}, {2, "*.ttf"}, {3, "*.shx"}, {4, "*.shx"}, {0, "*"}};
    for (const auto& row : filters) {
        CAPTURE(row.first);
        CHECK(KrFontFileFilter(row.first).contains(QLatin1String(row.second)));
    }
    CHECK_FALSE(KrFontFileFilter(2).contains(QLatin1String("*.shx")));

    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString font = helpFile(dir, QStringLiteral("romans.shx"), QFile::ReadOwner | QFile::WriteOwner);
    const CKrDlgFontStyle::Runner previous = CKrDlgFontStyle::SetRunner({});
    KrRegisterFontFileDialog();

    SUBCASE("a file chosen is the font's substitute")
    {
        FileDialogAnswer answer(font);
        CKrDlgFontStyle dialog(1, CKrString("txt"), nullptr);
        CHECK(dialog.exec() == 1);
        CHECK(QFileInfo(QString(dialog.getSelectedFile())) == QFileInfo(font));
        CHECK(answer.title.contains(QLatin1String("txt")));
        REQUIRE(answer.filters.size() == 1);
        CHECK(answer.filters.first().contains(QLatin1String("*.shx")));
    }
    SUBCASE("a cancel chooses nothing")
    {
        FileDialogAnswer answer{QString()};
        CKrDlgFontStyle dialog(2, CKrString("Arial"), nullptr);
        CHECK(dialog.exec() == 0);
        CHECK(dialog.getSelectedFile().isEmpty());
        CHECK(answer.filters.value(0).contains(QLatin1String("*.ttf")));
    }
    CKrDlgFontStyle::SetRunner(previous);
}
