// The XML tree with its guarded reader and fixed-order writer, the file
// steps of the platform, and the stand-in icon handler.
#include "KrFileSystem.h"
#include "KrUtils.h"
#include "KrXmlTree.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// A file that cannot be opened gives the same empty array as an empty file, so a test that must
// tell them apart has to check that the file exists.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly replaces what the file held. A short write counts as failure, and the file object
// closes on return, so the bytes are there for the next step.
bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

TEST_CASE("the XML reader keeps order and refuses what customization files never hold")
{
    CKrXmlDocument document;
    CKrXmlError error;
    const QByteArray text = "<?xml version=\"1.0\"?>\n<!-- first -->\n<!--second-->\n"
                            "<root z=\"1\" a=\"2\" xmlns:p=\"urn:x\">\n  <p:item m=\"&lt;&amp;&quot;\"/>\n"
                            "  <item>  text  <![CDATA[<raw>]]></item>\n  <!-- inner -->\n</root>";
    REQUIRE(KrReadXml(text, document, &error));
    CHECK(document.leadingComments == QVector<QString>{QStringLiteral(" first "), QStringLiteral("second")});
    const CKrXmlElement& root = *document.root;
    // The namespace declaration comes first although the text has it last; the other two keep the
    // order of the text, z before a.
    CHECK(root.attributes() == (QVector<CKrXmlElement::Attribute>{{"xmlns:p", "urn:x"}, {"z", "1"}, {"a", "2"}}));
    // The three are p:item, item and the comment; the line breaks and indents between them make no
    // nodes.
    REQUIRE(root.childCount() == 3);
    CHECK(root.childAt(0)->tagName() == QStringLiteral("p:item"));
    CHECK(root.childAt(0)->attribute(QStringLiteral("m")) == QStringLiteral("<&\""));
    // Plain text and CDATA are joined, and the blanks around "text" are kept.
    CHECK(root.firstChildElement(QStringLiteral("item"))->text() == QStringLiteral("  text  <raw>"));
    CHECK(root.childAt(2)->kind() == CKrXmlElement::Kind::Comment);
    CHECK(root.attribute(QStringLiteral("missing"), QStringLiteral("d")) == QStringLiteral("d"));

    struct Refused
    {
        QByteArray text;
        const char* message;
    };
    // With a depth of 3, r, a and b fit and c on the fourth level is refused. With 5 nodes, r and
    // four of the a elements fit and the fifth is one too many.
    CKrXmlLimits small;
    small.maxDepth = 3;
    small.maxNodes = 5;
    // A null message asks only that some reason is given, without fixing its wording.
    const Refused refused[] = {
        {"<!DOCTYPE r [<!ENTITY e \"xxxxxxxx\">]><r>&e;&e;</r>", "A document type declaration is not allowed"},
        {"<r><a><b><c/></b></a></r>", "Elements are nested deeper than 3 levels"},
        {"<r><a/><a/><a/><a/><a/></r>", "The file holds more than 5 nodes"},
        {"<r>&undeclared;</r>", nullptr},
        {"<r><a></r>", nullptr},
        {"<!-- only a comment -->", nullptr},
    };
    for (const Refused& r : refused) {
        CAPTURE(r.text);
        CHECK_FALSE(KrReadXml(r.text, document, &error, small));
        // The document still held the tree of the read above, so this also shows that a refused
        // read leaves no old tree behind.
        CHECK(document.root == nullptr);
        if (r.message)
            CHECK(error.message == QLatin1String(r.message));
        CHECK_FALSE(error.message.isEmpty());
    }
    // The text below has 13 bytes, so the size alone refuses it, and the error names no line.
    small.maxBytes = 8;
    CHECK_FALSE(KrReadXml("<root></root>", document, &error, small));
    CHECK(error.message == QStringLiteral("The file is larger than 8 bytes"));
    CHECK(error.line == 0);

    QTemporaryDir dir;
    CHECK_FALSE(KrReadXmlFile(dir.filePath(QStringLiteral("none.xml")), document, &error));
    CHECK(error.message.startsWith(QStringLiteral("The file cannot be read")));
}

TEST_CASE("the XML writer puts attributes in their order and leaves out what XML cannot carry")
{
    CKrXmlDocument document;
    // XML allows neither "--" inside a comment nor "-" at its end, so the writer has to part them
    // with blanks: "a--b-" becomes "a- -b- ".
    document.leadingComments = {QStringLiteral(" note "), QStringLiteral("a--b-")};
    CKrXmlElement& root = document.setRoot(QStringLiteral("root"));
    CKrXmlElement& item = root.appendElement(QStringLiteral("item"));
    item.setAttribute(QStringLiteral("z"), QStringLiteral("1"));
    // U+0001 is not allowed in XML 1.0 and is dropped. The line break must be written as &#10;
    // because a parser turns a bare one in an attribute into a blank.
    item.setAttribute(QStringLiteral("a"), QString::fromUtf8("x\x01y\n<Ä>"));
    // Setting z again changes its value in place, so it is still written before a, now as 2.
    item.setAttribute(QStringLiteral("z"), qlonglong(2));
    // An element with text is written on one line, since added indents would become part of its
    // text.
    root.appendElement(QStringLiteral("text")).appendText(QStringLiteral("a & b"));
    root.appendComment(QStringLiteral("inside"));
    CKrXmlElement& nested = root.appendElement(QStringLiteral("nested"));
    nested.appendElement(QStringLiteral("leaf"));
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!-- note -->\n"
                                "<!--a- -b- -->\n"
                                "<root>\n"
                                "    <item z=\"2\" a=\"xy&#10;&lt;\xc3\x84&gt;\"/>\n"
                                "    <text>a &amp; b</text>\n"
                                "    <!--inside-->\n"
                                "    <nested>\n"
                                "        <leaf/>\n"
                                "    </nested>\n"
                                "</root>\n";
    const QByteArray bytes = KrWriteXml(document);
    CHECK(bytes == expected);

    // What was written reads back to the same tree, and writes the same.
    CKrXmlDocument again;
    REQUIRE(KrReadXml(bytes, again));
    CHECK(again.root->firstChildElement(QStringLiteral("item"))->attribute(QStringLiteral("a")) ==
          QString::fromUtf8("xy\n<Ä>"));
    // Writing the tree that was read back must give the same bytes, so repeated saving does not
    // change a file.
    CHECK(KrWriteXml(again) == bytes);

    // Copies are deep; taking a child out leaves the rest.
    std::unique_ptr<CKrXmlElement> copy = root.clone();
    CHECK(copy->descendants(QStringLiteral("leaf")).size() == 1);
    CHECK(root.takeChild(&nested) != nullptr);
    CHECK(root.firstDescendant(QStringLiteral("leaf")) == nullptr);
    // The copy was made before the removal. The parent link must lead to the copy's own "nested",
    // not to the element taken out of the first tree.
    CHECK(copy->firstDescendant(QStringLiteral("leaf"))->parent()->tagName() == QStringLiteral("nested"));
}

TEST_CASE("a file is replaced in one step, or not at all")
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("made/below/file.xml"));
    const QString temporary = dir.filePath(QStringLiteral("made/below/file.bak2"));
    // Neither "made" nor "below" exists yet, so the call has to create the folders too.
    REQUIRE(KrWriteFileReplacing("one\n", target, temporary));
    CHECK(fileBytes(target) == "one\n");
    // A temporary file left by an earlier attempt must neither stop the next write nor end up in
    // the target.
    REQUIRE(writeFileBytes(temporary, "stale"));
    REQUIRE(KrWriteFileReplacing("two\r\n", target, temporary));
    CHECK(fileBytes(target) == "two\r\n");
    CHECK_FALSE(QFileInfo::exists(temporary));

    QString error;
    const QString folderTarget = dir.filePath(QStringLiteral("folder"));
    // The folder x inside makes the target a folder that is not empty, which a file cannot
    // replace; the call must then fail, say why and remove its temporary file.
    REQUIRE(QDir().mkpath(folderTarget + QStringLiteral("/x")));
    CHECK_FALSE(KrWriteFileReplacing("three", folderTarget, dir.filePath(QStringLiteral("folder.tmp")), &error));
    CHECK_FALSE(error.isEmpty());
    CHECK_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("folder.tmp"))));
    CHECK(QFileInfo(folderTarget).isDir());
}

TEST_CASE("a path is found in another letter case when the exact one is missing")
{
    QTemporaryDir dir;
    REQUIRE(QDir().mkpath(dir.filePath(QStringLiteral("Default Files/UI/EN"))));
    REQUIRE(writeFileBytes(dir.filePath(QStringLiteral("Default Files/UI/EN/Application.xml")), "x"));
    const QString exact = dir.filePath(QStringLiteral("Default Files/UI/EN/Application.xml"));
    CHECK(KrFindPathIgnoringCase(exact) == exact);
    // Each folder name and the file name differ in case here, so the search has to correct every
    // step of the path.
    CHECK(KrFindPathIgnoringCase(dir.filePath(QStringLiteral("default files/ui/en/application.xml"))) == exact);
    // No folder matches "de", and the answer is empty rather than the part that was found.
    CHECK(KrFindPathIgnoringCase(dir.filePath(QStringLiteral("default files/ui/de/application.xml"))).isEmpty());
    CHECK(KrFindPathIgnoringCase(QString()).isEmpty());
}

TEST_CASE("an icon file loads by its path")
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain.png"));
    // The icon is copied to a temporary folder, so it is found by the full path given and not by a
    // resource name.
    REQUIRE(QFile::copy(QStringLiteral(KR_TEST_ICON_FILE), file));
    CHECK_FALSE(CKrUtils::LoadIconFromResource(CKrString(file), 16, false).isNull());
    CHECK(CKrUtils::LoadIconFromResource(CKrString(dir.filePath(QStringLiteral("none.png"))), 16, false).isNull());
    CHECK(CKrUtils::GetToolbarsIconSize() > 0);
}
