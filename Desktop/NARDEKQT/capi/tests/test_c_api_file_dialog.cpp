// The C interface's file dialog (scripted), file search, alerts and error
// lines.
#include "KrCApiScreenSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <cstring>
#include <string>

using namespace KrCApiScreenTest;

namespace krApiFileDialogTest {

// The screen services with a scripted file dialog: it answers `answer`
// with `chosen`, and notes what it was asked and what EXPERT read then.
struct Dialogs : Screen
{
    // Gives its answer both through result and as the return value, so callers may read either
    // one.
    int GetFileNameEx(int& result, CKrString* fileName, quint64, int type, const CKrString& title,
                      const CKrString& defaultName, const CKrString& extensions, const CKrString&, int*,
                      CKrString* folder, unsigned, int*, std::shared_ptr<CKrCommonFileItem>*, bool) override
    {
        // Noted before answering, because EXPERT has to be read while the interface still has the
        // dialog running.
        Note(type, title, defaultName, extensions, folder);
        result = answer;
        // fileName is left as it was when the dialog is not accepted or nothing was chosen.
        if (answer == 5100 && !chosen.isEmpty())
            *fileName = CKrString(chosen.first());
        return result;
    }
    int GetFileNames(int& result, std::vector<CKrString>* fileNames, quint64, int type, const CKrString& title,
                     const CKrString& defaultName, const CKrString& extensions, const CKrString&, int*,
                     CKrString* folder, unsigned, int*) override
    {
        Note(type, title, defaultName, extensions, folder);
        result = answer;
        if (answer == 5100)
            for (const QString& file : chosen)
                fileNames->push_back(CKrString(file));
        return result;
    }
    void GetDialogFolder(int kind, CKrString& folder, const CKrDialogFolderContext*) override
    {
        // Only kind 5 has a remembered folder here; a request for another kind gets an empty one.
        folder = kind == 5 ? remembered : CKrString();
    }
    void SetDialogFolder(int kind, const CKrString& path) override
    {
        // The services remember the folder of the path.
        if (kind == 5)
            remembered = CKrString(QFileInfo(QString(path)).path());
    }
    int ShowAlert(const CKrString& text, const CKrString& title, unsigned flags) override
    {
        // The flags are written in hexadecimal, so 0x2010 appears as (2010) in the expected texts.
        alerts << QStringLiteral("%1: %2 (%3)").arg(QString(title), QString(text)).arg(flags, 0, 16);
        return 1;
    }
    CKrString FindFile(const CKrString& name, bool, OdRxObject*, int) override
    {
        searched << QString(name);
        // The scripted path is returned whatever the name; an empty one stands for a file not
        // found.
        return found;
    }
    void Note(int type, const CKrString& title, const CKrString& defaultName, const CKrString& extensions,
              const CKrString* folder)
    {
        // One line per dialog in the order type, title, default name, extensions, folder. A null
        // folder reads like an empty one.
        asked << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(type)
                     .arg(QString(title), QString(defaultName), QString(extensions),
                          folder ? QString(*folder) : QString());
        const OdResBufPtr expert = host.HasVariable(OdString("EXPERT")) ? host.GetVariable(OdString("EXPERT"))
                                                                         : OdResBufPtr();
        // -1 says that a dialog ran without an EXPERT value to read, while the initial -9 says
        // that no dialog ran at all.
        expertDuring = expert.isNull() ? -1 : expert->getInt16();
    }

    int answer = 5100;
    QStringList chosen;
    CKrString remembered;
    CKrString found;
    QStringList asked, alerts, searched;
    int expertDuring = -9;
};

// Copies the answer, then frees the string the interface allocated. Not for results whose rstring
// points to the caller's own buffer, as with flag 8.
QString answerText(hvt_resbufW& result)
{
    const QString text = QString::fromWCharArray(result.resval.rstring);
    KrAPIFree(result.resval.rstring);
    // Cleared because the tests reuse one result for several calls and must not pass in a freed
    // pointer.
    result.resval.rstring = nullptr;
    return text;
}

} // namespace krApiFileDialogTest

using namespace krApiFileDialogTest;

TEST_CASE("the file dialog's filter text from an extension list")
{
    // Each entry appears twice, as label and as pattern, joined by &, and a further & closes the
    // list. Semicolons and commas part the entries unless a line feed is present; then "dwg;dxf"
    // stays together as one entry.
    const struct
    {
        const char* extensions;
        int status;
        const char* filter;
    } cases[] = {
        {"", 5100, "*.*&*.*&&"},
        {"dwg;dxf", 5100, "*.dwg&*.dwg&*.dxf&*.dxf&&"},
        {"dwg;dxf\ndwt", 5100, "*.dwg;dxf&*.dwg;dxf&*.dwt&*.dwt&&"}, // a line feed separates first
        {"a,b", 5100, "*.a&*.a&*.b&*.b&&"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.extensions);
        QString filter;
        CHECK(CKrAPIImpl::BuildFileDialogFilter(QString::fromLatin1(c.extensions), filter) == c.status);
        CHECK(filter == QString::fromLatin1(c.filter));
    }
    QString filter;
    // The limit lies between these two calls: 256 characters are refused and 255 accepted.
    CHECK(CKrAPIImpl::BuildFileDialogFilter(QString(256, QLatin1Char('x')), filter) == -5001);
    CHECK(CKrAPIImpl::BuildFileDialogFilter(QString(255, QLatin1Char('x')), filter) == 5100);
}

TEST_CASE("the file dialog answers a name checked against the extensions")
{
    // A name without a suffix gets .dwg, one with a listed suffix keeps its own spelling
    // (plan.DXF), and an unlisted one is refused with an alert unless flag 4 is given.
    const struct
    {
        const char* chosen;
        int flags;
        int status;
        const char* answer;
        const char* alert;
    } cases[] = {
        {"/work/plan", 0, 5100, "/work/plan.dwg", ""},
        {"/work/plan.txt", 0, -5001, "", "WARNING: drawing : Invalid file type. (2000)"},
        {"/work/plan.DXF", 0, 5100, "/work/plan.DXF", ""},
        {"/work/plan.dwg", 0, 5100, "/work/plan.dwg", ""},
        {"/work/plan.txt", 4, 5100, "/work/plan.txt", ""}, // any suffix
    };
    for (const auto& c : cases) {
        CAPTURE(c.chosen);
        // New services for each row, so alerts and the remembered folder of one row cannot satisfy
        // the checks of the next.
        Dialogs dialogs;
        dialogs.chosen = QStringList{QString::fromLatin1(c.chosen)};
        hvt_resbufW result{};
        CHECK(dialogs.api.GetFileDialogW(L"Open", L"drawing.dwg", L"dwg;dxf", c.flags, &result) == c.status);
        if (c.status == 5100) {
            CHECK(result.restype == 5005);
            CHECK(answerText(result) == QString::fromLatin1(c.answer));
            // The folder of the accepted file is stored for the next dialog: /work/plan.dwg leaves
            // /work.
            CHECK(QString(dialogs.remembered) == QStringLiteral("/work"));
        } else {
            // result began zeroed, so a null pointer shows that a refusal hands out no string to
            // free.
            CHECK(result.resval.rstring == nullptr);
        }
        CHECK(dialogs.alerts.join(QString()) == QString::fromLatin1(c.alert));
        // ERRNO stays 0 even for the refused suffix; the user learns of it through the alert only.
        CHECK(dialogs.Errno() == 0);
    }
}

TEST_CASE("the file dialog: kinds, EXPERT for the dialog's time, several files, no result buffer, search")
{
    Dialogs dialogs;
    CKrAPI2& api = dialogs.api;
    // Starting from 0 makes both steps visible: the change to 2 during the dialog and the return
    // to 0 after it.
    dialogs.host.values.insert(QStringLiteral("EXPERT"), OdResBuf::newRb(5003, OdInt16(0)));
    dialogs.chosen = QStringList{QStringLiteral("/a/one.lsp")};
    hvt_resbufW result{};

    // EXPERT has to be restored on both ways out, whether a file was chosen or the dialog was left
    // without one.
    for (const int answer : {5100, -5002}) {
        CAPTURE(answer);
        dialogs.answer = answer;
        // Reset so that a 2 left from the previous round cannot pass for a new reading.
        dialogs.expertDuring = -9;
        CHECK(api.GetFileDialogW(L"Load", L"", L"lsp", 32, &result) == answer);
        CHECK(dialogs.expertDuring == 2);
        CHECK(dialogs.host.GetVariable(OdString("EXPERT"))->getInt16() == 0);
        // Only the accepted round has a string to free.
        if (answer == 5100)
            answerText(result);
    }
    dialogs.answer = 5100;
    dialogs.expertDuring = -9;
    CHECK(api.GetFileDialogW(L"Load", nullptr, nullptr, 0, &result) == 5100);
    // Without flag 32 the dialog sees EXPERT unchanged.
    CHECK(dialogs.expertDuring == 0);
    CHECK(answerText(result) == "/a/one.lsp"); // no extensions: no check
    // Save (flag 1) is the services' save dialog; the remembered folder starts it.
    dialogs.asked.clear();
    dialogs.chosen = QStringList{QStringLiteral("/a/new.dwg")};
    CHECK(api.GetFileDialogW(L"Save", nullptr, L"dwg", 1, &result) == 5100);
    // Type 1, title Save, no default name, extension dwg, and the folder /a left by the earlier
    // choice of /a/one.lsp.
    CHECK(dialogs.asked == QStringList{QStringLiteral("1|Save||dwg|/a")});
    answerText(result);

    dialogs.chosen = QStringList{"/a/1.dwg", "/a/2.dwg", "/a/3.dwg"};
    CHECK(api.GetFileDialogW(L"Open", L"x.dwg", L"dwg", 256, &result) == 5100);
    // Each path is followed by a semicolon, the last one too, so splitting the answer leaves an
    // empty piece at the end.
    CHECK(answerText(result) == "/a/1.dwg;/a/2.dwg;/a/3.dwg;");

    // With nowhere to put the answer the call fails and, unlike a wrong suffix, sets ERRNO.
    CHECK(api.GetFileDialogW(L"Open", L"x.dwg", L"dwg", 0, nullptr) == -5001);
    CHECK(dialogs.Errno() == 81);

    // Flag 8: the path the search finds goes into the caller's buffer.
    dialogs.chosen = QStringList{"/a/1.dwg"};
    dialogs.found = CKrString(QStringLiteral("/support/1.dwg"));
    wchar_t buffer[516] = {};
    // With flag 8 rstring is an input: it must point to the caller's buffer before the call, and
    // it must not be freed afterwards.
    result.resval.rstring = buffer;
    CHECK(api.GetFileDialogW(L"Open", L"x.dwg", L"dwg", 8, &result) == 5100);
    CHECK(QString::fromWCharArray(buffer) == "/support/1.dwg");
    // A path longer than the buffer is refused, the buffer left as it was.
    dialogs.found = CKrString(QStringLiteral("/") + QString(600, QLatin1Char('p')));
    // The path has 601 characters and the buffer 516, so the earlier answer must still be there.
    CHECK(api.GetFileDialogW(L"Open", L"x.dwg", L"dwg", 8, &result) == -5001);
    CHECK(QString::fromWCharArray(buffer) == "/support/1.dwg");

    // The narrow twin.
    dialogs.found = CKrString();
    hvt_resbufA narrow{};
    CHECK(api.GetFileDialogA("Open", "x.dwg", "dwg", 0, &narrow) == 5100);
    char* text = nullptr;
    // The pointer's bytes are copied out as a char pointer, whatever type the field is declared
    // with, so that the text can be read as Latin-1.
    std::memcpy(&text, &narrow.resval.rstring, sizeof text);
    CHECK(QString::fromLatin1(text) == "/a/1.dwg");
    KrAPIFree(text);
}

TEST_CASE("the C interface's file search, alerts and error lines")
{
    Dialogs dialogs;
    CKrAPI2& api = dialogs.api;
    wchar_t path[260];
    // The # marks show whether a failed search has written to the buffer.
    std::fill(std::begin(path), std::end(path), L'#');
    CHECK(api.FindFileW(L"missing.lsp", path) == -5001);
    CHECK(dialogs.Errno() == 106);
    CHECK(path[0] == L'#');
    dialogs.found = CKrString(QStringLiteral("/support/acad.lsp"));
    CHECK(api.FindFileW(L"acad.lsp", path) == 5100);
    CHECK(QString::fromWCharArray(path) == "/support/acad.lsp");
    char narrow[260];
    CHECK(api.FindFileA("acad.lsp", narrow) == 5100);
    CHECK(QString::fromLatin1(narrow) == "/support/acad.lsp");
    // A path that the buffer cannot hold whole is refused, not cut.
    dialogs.found = CKrString(QStringLiteral("/") + QString(299, QLatin1Char('d')));
    std::fill(std::begin(path), std::end(path), L'#');
    // 300 characters do not fit into 260.
    CHECK(api.FindFileW(L"long.lsp", path) == -5001);
    CHECK(path[0] == L'#');

    CHECK(api.AlertW(L"Careful") == 5100);
    CHECK(dialogs.alerts == QStringList{QStringLiteral("WARNING: Careful (2010)")});

    // Drops the lines written by the calls above, so that the exact comparison covers the three
    // below only.
    dialogs.written.clear();
    api.PrintErrorW(L"bad thing");
    api.PrintErrorW(nullptr);
    api.PrintErrorA(nullptr);
    // A null wide text leaves out the colon, while a null narrow text is printed as an empty
    // message after it.
    CHECK(dialogs.written == QStringList({"***** ERROR: bad thing *****\n", "***** ERROR *****\n",
                                          "***** ERROR:  *****\n"}));
}
