// What a run with a window registers for the kernel's help service and for
// the font dialog of a missing font.
#include "KrDlgFontStyle.h"
#include "KrHostAppServices.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrTTFDatabase.h"
#include "KrTestSupport.h"
#include "KrFontFileDialog.h"
#include "KrHelpOpener.h"
#include "KrWebView.h"
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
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
    // The files all hold the same text, so only the name and these permissions can make the opener
    // treat them differently.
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
    // Has to be constructed before the dialog opens, because exec() blocks the caller; the timer
    // then fires inside the dialog's own event loop. The callback keeps a pointer to this object,
    // so the object must stay in scope until the dialog has closed.
    explicit FileDialogAnswer(const QString& path)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, path] {
            // Another modal widget, such as the font dialog that opens the file dialog, fails the
            // cast, and the timer tries again 10 ms later.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before answering, so that one object answers one dialog.
            timer.stop();
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                // accept() is protected in QFileDialog, so it is invoked by name through the
                // meta-object.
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
    // Not executable, so the name alone must refuse it; the capital D checks that the suffix is
    // matched without regard to case.
    const QString launcher = helpFile(dir, QStringLiteral("manual.Desktop"), readable);
    QDir(dir.path()).mkdir(QStringLiteral("folder"));

    // The desktop's opening of files, caught.
    CKrWebView receiver;
    QList<QUrl> opened;
    QObject::connect(&receiver, &CKrWebView::linkClicked, [&opened](const QUrl& url) { opened << url; });
    // While this handler is set, QDesktopServices passes file URLs to the receiver instead of
    // starting a viewer. Its linkClicked signal then adds them to the list.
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
        // A refused file must also leave the list empty: returning false after opening it would
        // not do.
        CHECK(opened == (row.second ? QList<QUrl>{QUrl::fromLocalFile(row.first)} : QList<QUrl>{}));
    }

    // Registered, it serves the help service's topics and files alike.
    CKrHelp help;
    // The service is a local object, so the pointer to it is reset below before the object goes
    // out of scope.
    SetKrHelpForTests(&help);
    KrRegisterHelpOpener();
    opened.clear();
    GetKrHelp()->Help(CKrString(manual), 3082, false, nullptr, 16);
    GetKrHelp()->OpenHelp(CKrString(program), true, nullptr, 16);
    GetKrHelp()->OpenHelp(CKrString(manual), true, nullptr, 16);
    // Three requests are made and recorded, but the program among them is not opened, which leaves
    // the manual twice.
    CHECK(opened == QList<QUrl>{QUrl::fromLocalFile(manual), QUrl::fromLocalFile(manual)});
    CHECK(help.GetRequests().size() == 3);
    SetKrHelpForTests(nullptr);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST_CASE("a missing font is asked for in a dialog of its kind: Browse chooses a font file, Cancel nothing")
{
    const std::pair<int, const char*> filters[] = {{1, "*.shx"}, {2, "*.ttf"}, {3, "*.shx"}, {4, "*.shx"}, {0, "*"}};
    for (const auto& row : filters) {
        CAPTURE(row.first);
        CHECK(KrFontFileFilter(row.first).contains(QLatin1String(row.second)));
    }
    CHECK_FALSE(KrFontFileFilter(2).contains(QLatin1String("*.shx")));
    // Types 1, 3 and 4 share list kind 1 and type 2 has kind 2; type 0 and the unknown type 7 both
    // give 0.
    const std::pair<int, unsigned> kinds[] = {{1, 1u}, {3, 1u}, {4, 1u}, {2, 2u}, {0, 0u}, {7, 0u}};
    for (const auto& row : kinds)
        CHECK(KrFontListKind(row.first) == row.second);

    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString font = helpFile(dir, QStringLiteral("romans.shx"), QFile::ReadOwner | QFile::WriteOwner);
    // The runner is shared by all font dialogs. It is emptied so that the one registered next is
    // the one under test, and the previous one is put back at the end of each subcase's run.
    const CKrDlgFontStyle::Runner previous = CKrDlgFontStyle::SetRunner({});
    KrRegisterFontFileDialog();
    // Presses a button of the font dialog once it is up (and keeps its title).
    QString title;
    // Arms a timer and returns before any dialog exists, so the timer lives on the heap and
    // deletes itself once it has found the dialog.
    const auto press = [&title](const QString& button) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, button, &title] {
            QWidget* dialog = QApplication::activeModalWidget();
            // The object name tells the font dialog from other modal widgets; until it is up, the
            // timer keeps polling.
            if (!dialog || dialog->objectName() != QLatin1String("CKrDlgFontStyle"))
                return;
            timer->stop();
            timer->deleteLater();
            title = dialog->windowTitle();
            if (button == QLatin1String("cancel")) {
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            auto* pressed = dialog->findChild<QPushButton*>(button);
            REQUIRE(pressed);
            // Queued, so that this timer callback returns before the click runs; Browse opens a
            // second modal dialog with an event loop of its own.
            QMetaObject::invokeMethod(pressed, "click", Qt::QueuedConnection);
        });
        timer->start();
    };

    SUBCASE("a file browsed for is the font's substitute")
    {
        press(QStringLiteral("browse"));
        // Both timers run before exec() starts: the first presses Browse in the font dialog, the
        // second waits for the file dialog that follows.
        FileDialogAnswer answer(font);
        CKrDlgFontStyle dialog(1, CKrString("txt"), nullptr);
        CHECK(dialog.exec() == 1);
        // Comparing QFileInfo objects compares the files meant, not the spelling of their paths.
        CHECK(QFileInfo(QString(dialog.getSelectedFile())) == QFileInfo(font));
        CHECK(title.contains(QLatin1String("txt")));
        CHECK(answer.title.contains(QLatin1String("txt")));
        REQUIRE(answer.filters.size() == 1);
        CHECK(answer.filters.first().contains(QLatin1String("*.shx")));
    }
    SUBCASE("a cancel chooses nothing")
    {
        press(QStringLiteral("cancel"));
        CKrDlgFontStyle dialog(2, CKrString("Arial"), nullptr);
        CHECK(dialog.exec() == 0);
        CHECK(dialog.getSelectedFile().isEmpty());
    }
    CKrDlgFontStyle::SetRunner(previous);
}

TEST_CASE("a font the running program misses is asked for in a dialog that lists the fonts of its kind: the "
          "TrueType families for a TrueType font, the shape fonts of the font folders for an SHX font; the one "
          "picked stands in for it" *
          KrProgramOnly("it asks the running program's host services for a substitute"))
{
    CKrSystemServices* services = GetKrSystemServices();
    REQUIRE(services);
    CKrHostAppServices* host = services->GetHostAppServices();
    REQUIRE(host);
    CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
    REQUIRE(profile);
    REQUIRE(profile->GetSystemFiles());
    // A shape font in the first font folder.
    QString shapeFile;
    // Takes the first folder that exists or can be created; once the path is set, the later
    // folders are left untouched.
    for (const CKrString& folder : profile->GetSystemFiles()->GetFontsPaths())
        if (shapeFile.isEmpty() && QDir().mkpath(QString(folder)))
            shapeFile = QDir(QString(folder)).filePath(QStringLiteral("w129shape.shx"));
    REQUIRE_FALSE(shapeFile.isEmpty());
    {
        // The scope closes the file, so its content is on disk before the dialog lists the folder.
        QFile file(shapeFile);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("AutoCAD-86 shapes 1.0\r\n\x1a");
    }
    // Without a font database the list stays empty, and the TrueType half below is skipped.
    const QStringList families = CKrTTFDatabase::instance() ? CKrTTFDatabase::instance()->getFamilyNames()
                                                            : QStringList();
    // Picks the last font the dialog lists; keeps the list.
    QStringList listed;
    const auto pickLast = [&listed] {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, &listed] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QLatin1String("CKrDlgFontStyle"))
                return;
            timer->stop();
            timer->deleteLater();
            auto* fonts = dialog->findChild<QListWidget*>(QStringLiteral("fonts"));
            REQUIRE(fonts);
            listed.clear();
            for (int i = 0; i < fonts->count(); ++i)
                listed << fonts->item(i)->text();
            // With an empty list nothing is selected, and the dialog is still accepted so that the
            // caller does not block.
            if (fonts->count() > 0)
                fonts->setCurrentRow(fonts->count() - 1);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        timer->start();
    };

    // Armed first, because getSubstituteFont() does not return until the dialog is answered.
    pickLast();
    const QString shape = QString(host->getSubstituteFont(OdString("w129missing.shx"), 1));
    CHECK(listed.contains(QStringLiteral("w129shape.shx")));
    for (const QString& family : families)
        CHECK_FALSE(listed.contains(family));
    // value() gives an empty string for an index out of range, so an empty list fails the check
    // instead of asserting.
    CHECK(shape == listed.value(listed.size() - 1));

    if (!families.isEmpty()) {
        pickLast();
        const QString trueType = QString(host->getSubstituteFont(OdString("W129 Missing Family"), 2));
        // Equality also fixes the order and rules out shape fonts, so the last row picked is
        // families.last().
        CHECK(listed == families);
        CHECK(trueType == families.last());
    }
    // The file was written to a font folder of the running profile, not to a temporary one, so
    // nothing else removes it.
    QFile::remove(shapeFile);
}
