#pragma once
// A small XML tree for the program's own files (customization groups,
// workspaces, overlays, menus, imported CUI files) with one guarded reader
// and one writer.
//
// Elements keep their attributes in the order in which they were read or
// first set, so a file written from a tree comes out in a fixed element and
// attribute order, byte for byte the same at every save, without any
// process-wide state.
//
// The reader is meant for files that come from outside: a document type
// declaration is refused (so no entity the file declares is ever expanded),
// and the size of the file, the nesting depth and the number of nodes are
// bounded. Text that holds only white space between elements is dropped;
// other text, comments and the namespace declarations of an element (as
// "xmlns" attributes) are kept. Processing instructions are dropped.
#include <QPair>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

class QByteArray;

// One node: an element, or a text or comment child of an element.
class CKrXmlElement
{
public:
    enum class Kind
    {
        Element,
        Text,
        Comment,
    };
    using Attribute = QPair<QString, QString>;

    explicit CKrXmlElement(const QString& tagName = QString());
    ~CKrXmlElement();
    CKrXmlElement(const CKrXmlElement&) = delete;
    CKrXmlElement& operator=(const CKrXmlElement&) = delete;

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == Kind::Element; }
    // The element's name; empty for text and comments.
    const QString& tagName() const { return m_name; }
    // The text of a text or comment node; empty for elements.
    const QString& value() const { return m_value; }

    // --- attributes (elements only) ------------------------------------------
    // The value, or defaultValue when the element has no such attribute.
    QString attribute(const QString& name, const QString& defaultValue = QString()) const;
    bool hasAttribute(const QString& name) const;
    // Replaces the value in place, or appends the attribute.
    void setAttribute(const QString& name, const QString& value);
    void setAttribute(const QString& name, qlonglong value);
    bool removeAttribute(const QString& name);
    const QVector<Attribute>& attributes() const { return m_attributes; }

    // --- children --------------------------------------------------------------
    CKrXmlElement* parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    CKrXmlElement* childAt(int index) const;
    // Direct child elements, all of them or those of the name, in order.
    std::vector<CKrXmlElement*> childElements(const QString& tagName = QString()) const;
    CKrXmlElement* firstChildElement(const QString& tagName = QString()) const;
    // Elements of the name anywhere below this one, in document order
    // (depth first), and the first of them.
    std::vector<CKrXmlElement*> descendants(const QString& tagName) const;
    CKrXmlElement* firstDescendant(const QString& tagName) const;
    // The text of every text node below this one, in document order.
    QString text() const;

    CKrXmlElement& appendElement(const QString& tagName);
    void appendText(const QString& text);
    void appendComment(const QString& text);
    // Appends a deep copy of the node.
    CKrXmlElement& appendCopy(const CKrXmlElement& node);
    CKrXmlElement& append(std::unique_ptr<CKrXmlElement> node);
    // Takes a direct child out (null when it is none of them).
    std::unique_ptr<CKrXmlElement> takeChild(const CKrXmlElement* child);
    void clearChildren();

    std::unique_ptr<CKrXmlElement> clone() const;

private:
    Kind m_kind = Kind::Element;
    QString m_name;
    QString m_value;
    QVector<Attribute> m_attributes;
    std::vector<std::unique_ptr<CKrXmlElement>> m_children;
    CKrXmlElement* m_parent = nullptr;
};

// A document: the comments before its document element, and the element.
class CKrXmlDocument
{
public:
    QVector<QString> leadingComments;
    std::unique_ptr<CKrXmlElement> root;

    CKrXmlElement& setRoot(const QString& tagName);
};

// Where and why reading failed: the reader's message, and the line and
// column it stopped at (both 0 when the file could not be read at all).
struct CKrXmlError
{
    QString message;
    qint64 line = 0;
    qint64 column = 0;
};

// Bounds of the reader.
struct CKrXmlLimits
{
    qint64 maxBytes = qint64(64) << 20;
    int maxDepth = 256;
    qint64 maxNodes = 2000000;
};

// Reads a document (namespace processing on). False, with the error, for
// text that does not parse, declares a document type or passes a bound;
// the document is then left empty.
bool KrReadXml(const QByteArray& data, CKrXmlDocument& document, CKrXmlError* error = nullptr,
               const CKrXmlLimits& limits = CKrXmlLimits());
// The same for a file; a file that is missing, unreadable or larger than
// the bound fails before anything is parsed.
bool KrReadXmlFile(const QString& path, CKrXmlDocument& document, CKrXmlError* error = nullptr,
                   const CKrXmlLimits& limits = CKrXmlLimits());

// The document as UTF-8 text: the declaration (version "1.0", encoding
// "UTF-8") on a line of its own, each leading comment on its own line, then
// the document element, each level indented by `indent` blanks, "\n" line
// ends. Characters that XML 1.0 cannot carry are left out.
QByteArray KrWriteXml(const CKrXmlDocument& document, int indent = 4);
