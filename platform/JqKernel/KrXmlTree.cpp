/*
 * Parses XML into an owning tree and turns such a tree back into formatted UTF-8 text. A node owns
 * its children and points back to its parent; children join through append(), which sets that
 * pointer. KrReadXmlFile checks the file and hands its bytes to KrReadXml, which builds a tree
 * aside and moves it into the document only after the whole text has parsed. KrWriteXml walks a
 * tree and filters texts, comments and attribute values on the way out. Walks over whole trees use
 * explicit stacks, so depth costs heap and not call stack.
 */
#include "KrXmlTree.h"
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// ---------------------------------------------------------------------------
// Tree

CKrXmlElement::CKrXmlElement(const QString& tagName) : m_name(tagName) {}

CKrXmlElement::~CKrXmlElement()
{
    // Deep trees are taken apart level by level rather than by nested
    // destructor calls.
    std::vector<std::unique_ptr<CKrXmlElement>> pending;
    pending.swap(m_children);
    while (!pending.empty()) {
        std::unique_ptr<CKrXmlElement> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children)
            pending.push_back(std::move(child));
        // Only null pointers are left here, so the node's own destructor finds nothing to descend
        // into when it leaves scope.
        node->m_children.clear();
    }
}

QString CKrXmlElement::attribute(const QString& name, const QString& defaultValue) const
{
    for (const Attribute& a : m_attributes)
        if (a.first == name)
            return a.second;
    return defaultValue;
}

bool CKrXmlElement::hasAttribute(const QString& name) const
{
    for (const Attribute& a : m_attributes)
        if (a.first == name)
            return true;
    return false;
}

void CKrXmlElement::setAttribute(const QString& name, const QString& value)
{
    for (Attribute& a : m_attributes)
        if (a.first == name) {
            // The pair keeps its place, so changing a value does not alter the order in which
            // attributes are written.
            a.second = value;
            return;
        }
    m_attributes.append(Attribute(name, value));
}

void CKrXmlElement::setAttribute(const QString& name, qlonglong value)
{
    setAttribute(name, QString::number(value));
}

bool CKrXmlElement::removeAttribute(const QString& name)
{
    for (int i = 0; i < m_attributes.size(); ++i)
        if (m_attributes.at(i).first == name) {
            m_attributes.remove(i);
            return true;
        }
    return false;
}

CKrXmlElement* CKrXmlElement::childAt(int index) const
{
    return index >= 0 && index < childCount() ? m_children[size_t(index)].get() : nullptr;
}

std::vector<CKrXmlElement*> CKrXmlElement::childElements(const QString& tagName) const
{
    std::vector<CKrXmlElement*> found;
    // An empty tagName matches every child element; text and comment nodes are passed over in
    // either case.
    for (const auto& child : m_children)
        if (child->isElement() && (tagName.isEmpty() || child->m_name == tagName))
            found.push_back(child.get());
    return found;
}

CKrXmlElement* CKrXmlElement::firstChildElement(const QString& tagName) const
{
    for (const auto& child : m_children)
        if (child->isElement() && (tagName.isEmpty() || child->m_name == tagName))
            return child.get();
    return nullptr;
}

namespace {
// Depth-first walk below `from` in document order, without recursion; the
// visitor answers false to stop.
template <class Visit>
void walkBelow(const CKrXmlElement& from, Visit visit)
{
    // Each entry holds a node and the index of its next child. For a(b(c), d) the visitor sees b,
    // c, d; the starting node itself is not visited.
    std::vector<std::pair<const CKrXmlElement*, int>> stack{{&from, 0}};
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.second >= top.first->childCount()) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before the push below, because emplace_back can move the stack's
        // storage and leave `top` dangling.
        const CKrXmlElement* child = top.first->childAt(top.second++);
        if (!visit(*child))
            return;
        if (child->childCount() > 0)
            stack.emplace_back(child, 0);
    }
}
} // namespace

std::vector<CKrXmlElement*> CKrXmlElement::descendants(const QString& tagName) const
{
    std::vector<CKrXmlElement*> found;
    walkBelow(*this, [&](const CKrXmlElement& node) {
        // An empty tagName is no wildcard here, unlike in childElements().
        if (node.isElement() && node.m_name == tagName)
            found.push_back(const_cast<CKrXmlElement*>(&node));
        return true;
    });
    return found;
}

CKrXmlElement* CKrXmlElement::firstDescendant(const QString& tagName) const
{
    CKrXmlElement* found = nullptr;
    walkBelow(*this, [&](const CKrXmlElement& node) {
        if (node.isElement() && node.m_name == tagName)
            found = const_cast<CKrXmlElement*>(&node);
        // Answering false at the first match ends the walk, so the rest of the tree is not
        // visited.
        return found == nullptr;
    });
    return found;
}

QString CKrXmlElement::text() const
{
    if (m_kind == Kind::Text)
        return m_value;
    QString result;
    walkBelow(*this, [&](const CKrXmlElement& node) {
        // Comments add nothing, so text() of a comment node is empty and its content has to be
        // read through value().
        if (node.m_kind == Kind::Text)
            result += node.m_value;
        return true;
    });
    return result;
}

CKrXmlElement& CKrXmlElement::append(std::unique_ptr<CKrXmlElement> node)
{
    // The node must not be null. It lives on the heap, so the returned reference stays valid when
    // m_children later grows and moves its pointers.
    node->m_parent = this;
    m_children.push_back(std::move(node));
    return *m_children.back();
}

CKrXmlElement& CKrXmlElement::appendElement(const QString& tagName)
{
    return append(std::make_unique<CKrXmlElement>(tagName));
}

void CKrXmlElement::appendText(const QString& text)
{
    auto node = std::make_unique<CKrXmlElement>();
    node->m_kind = Kind::Text;
    node->m_value = text;
    append(std::move(node));
}

void CKrXmlElement::appendComment(const QString& text)
{
    auto node = std::make_unique<CKrXmlElement>();
    node->m_kind = Kind::Comment;
    node->m_value = text;
    append(std::move(node));
}

CKrXmlElement& CKrXmlElement::appendCopy(const CKrXmlElement& node)
{
    // The copy is complete before it is attached, so the node may be this element or one of its
    // ancestors without the copy growing into itself.
    return append(node.clone());
}

std::unique_ptr<CKrXmlElement> CKrXmlElement::takeChild(const CKrXmlElement* child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child) {
            // Ownership is moved out before the erase, which would otherwise destroy the child;
            // the parent link is cleared because the subtree now stands alone.
            std::unique_ptr<CKrXmlElement> taken = std::move(*it);
            m_children.erase(it);
            taken->m_parent = nullptr;
            return taken;
        }
    return nullptr;
}

void CKrXmlElement::clearChildren()
{
    // Pointers that callers hold to nodes below this one dangle afterwards.
    m_children.clear();
}

std::unique_ptr<CKrXmlElement> CKrXmlElement::clone() const
{
    auto copy = std::make_unique<CKrXmlElement>(m_name);
    copy->m_kind = m_kind;
    copy->m_value = m_value;
    copy->m_attributes = m_attributes;
    // Level by level, so that depth does not nest calls.
    std::vector<std::pair<const CKrXmlElement*, CKrXmlElement*>> pending{{this, copy.get()}};
    while (!pending.empty()) {
        // The pair is copied out before pop_back() removes it. Taking parents from the back does
        // not disturb sibling order, since all children of one parent are appended in a single
        // pass.
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& child : from->m_children) {
            auto node = std::make_unique<CKrXmlElement>(child->m_name);
            node->m_kind = child->m_kind;
            node->m_value = child->m_value;
            node->m_attributes = child->m_attributes;
            CKrXmlElement& added = to->append(std::move(node));
            pending.emplace_back(child.get(), &added);
        }
    }
    return copy;
}

CKrXmlElement& CKrXmlDocument::setRoot(const QString& tagName)
{
    // The former tree is destroyed along with its nodes; leadingComments are kept.
    root = std::make_unique<CKrXmlElement>(tagName);
    return *root;
}

// ---------------------------------------------------------------------------
// Reading

namespace {
// The result is false in every case, so callers can report and leave in one return statement; a
// null error just drops the details.
bool fail(CKrXmlError* error, const QString& message, qint64 line, qint64 column)
{
    if (error)
        *error = CKrXmlError{message, line, column};
    return false;
}
} // namespace

bool KrReadXml(const QByteArray& data, CKrXmlDocument& document, CKrXmlError* error, const CKrXmlLimits& limits)
{
    // Emptied before any check, so an early return cannot leave an earlier document's content
    // behind.
    document.leadingComments.clear();
    document.root.reset();
    if (data.size() > limits.maxBytes)
        return fail(error, QStringLiteral("The file is larger than %1 bytes").arg(limits.maxBytes), 0, 0);

    QXmlStreamReader xml(data);
    xml.setNamespaceProcessing(true);
    std::unique_ptr<CKrXmlElement> root;
    QVector<QString> comments;
    // The path from the document element to the innermost open element, without ownership. Its
    // size is the current depth, and its last entry receives new children.
    std::vector<CKrXmlElement*> open;
    qint64 nodes = 0;
    const auto stop = [&](const QString& message) {
        document.root.reset();
        return fail(error, message, xml.lineNumber(), xml.columnNumber());
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return stop(QStringLiteral("A document type declaration is not allowed"));
        case QXmlStreamReader::StartElement: {
            // Elements, texts and comments share this one count; exactly maxNodes nodes still
            // pass.
            if (++nodes > limits.maxNodes)
                return stop(QStringLiteral("The file holds more than %1 nodes").arg(limits.maxNodes));
            // The size counts the ancestors of the new element: with a maxDepth of 256, level 256
            // has 255 open ancestors and passes, while level 257 has 256 and is refused.
            if (int(open.size()) >= limits.maxDepth)
                return stop(QStringLiteral("Elements are nested deeper than %1 levels").arg(limits.maxDepth));
            auto element = std::make_unique<CKrXmlElement>(xml.qualifiedName().toString());
            // With namespace processing on, the reader reports declarations apart from
            // attributes(), so they are turned back into attributes here, ahead of the others.
            // Prefix "a" becomes "xmlns:a", and an empty prefix "xmlns". Without this, prefixed
            // names would be written back undeclared.
            for (const QXmlStreamNamespaceDeclaration& ns : xml.namespaceDeclarations()) {
                const QString prefix = ns.prefix().toString();
                element->setAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                      ns.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute& a : xml.attributes())
                element->setAttribute(a.qualifiedName().toString(), a.value().toString());
            CKrXmlElement* added = nullptr;
            if (open.empty()) {
                root = std::move(element);
                added = root.get();
            } else {
                added = &open.back()->append(std::move(element));
            }
            open.push_back(added);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Dropping white space also removes the indentation KrWriteXml adds, so it does not
            // pile up over repeated loads and saves.
            if (!open.empty() && !xml.isWhitespace()) {
                if (++nodes > limits.maxNodes)
                    return stop(QStringLiteral("The file holds more than %1 nodes").arg(limits.maxNodes));
                open.back()->appendText(xml.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            // Counted before its place is known, so even a comment after the document element,
            // which is then dropped, uses up the bound.
            if (++nodes > limits.maxNodes)
                return stop(QStringLiteral("The file holds more than %1 nodes").arg(limits.maxNodes));
            if (!open.empty())
                open.back()->appendComment(xml.text().toString());
            else if (!root)
                comments.append(xml.text().toString());
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after a parse error, so malformed or truncated text leaves the loop
    // normally and is caught only here, before the partial tree could be handed over.
    if (xml.hasError())
        return stop(xml.errorString());
    if (!root)
        return fail(error, QStringLiteral("The file holds no document element"), xml.lineNumber(),
                    xml.columnNumber());
    document.root = std::move(root);
    document.leadingComments = comments;
    return true;
}

bool KrReadXmlFile(const QString& path, CKrXmlDocument& document, CKrXmlError* error, const CKrXmlLimits& limits)
{
    // KrReadXml clears the document too, but the failures below return before it is called.
    document.leadingComments.clear();
    document.root.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("The file cannot be read: %1").arg(file.errorString()), 0, 0);
    if (file.size() > limits.maxBytes)
        return fail(error, QStringLiteral("The file is larger than %1 bytes").arg(limits.maxBytes), 0, 0);
    // Read at most one byte past the bound: a file that grows meanwhile is
    // still refused.
    const QByteArray data = file.read(limits.maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("The file cannot be read: %1").arg(file.errorString()), 0, 0);
    // With a bound of 100, at most 101 bytes were read, and 101 bytes make KrReadXml refuse the
    // data by its own size check.
    return KrReadXml(data, document, error, limits);
}

// ---------------------------------------------------------------------------
// Writing

namespace {
// Leaves out what XML 1.0 cannot carry: control characters other than tab,
// line feed and carriage return, unpaired surrogates, U+FFFE and U+FFFF.
QString xmlSafe(const QString& text)
{
    // Judges the character starting at i and sets width to the UTF-16 units it takes. U+1F600 is
    // stored as D83D DE00 and gives width 2; a lone D83D gives width 1 and is rejected.
    auto allowed = [](const QString& s, int i, int& width) {
        const ushort c = s.at(i).unicode();
        width = 1;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
                width = 2;
                return true;
            }
            return false;
        }
        if (QChar::isLowSurrogate(c))
            return false;
        if (c < 0x20)
            return c == 0x09 || c == 0x0A || c == 0x0D;
        return c != 0xFFFE && c != 0xFFFF;
    };
    int width = 0;
    // The first pass only looks for something to remove, so clean text is returned as the shared
    // string without being rebuilt.
    bool clean = true;
    for (int i = 0; i < text.size(); i += width)
        if (!allowed(text, i, width)) {
            clean = false;
            break;
        }
    if (clean)
        return text;
    QString result;
    result.reserve(text.size());
    // Rejected characters are skipped by their width too: "a", U+0001, "b" comes out as "ab".
    for (int i = 0; i < text.size(); i += width)
        if (allowed(text, i, width))
            result += text.mid(i, width);
    return result;
}

// A comment cannot hold "--" nor end with "-".
QString commentSafe(const QString& text)
{
    // Filtering has to come first: removing a control character between two hyphens brings them
    // together, and the loop below must still see that pair.
    QString safe = xmlSafe(text);
    // One pass is not enough for longer runs: "---" becomes "- --" and only then "- - -".
    while (safe.contains(QLatin1String("--")))
        safe.replace(QLatin1String("--"), QLatin1String("- -"));
    // A final hyphen would run into the closing "-->", so a blank parts them.
    if (safe.endsWith(QLatin1Char('-')))
        safe += QLatin1Char(' ');
    return safe;
}

void writeNode(QXmlStreamWriter& xml, const CKrXmlElement& root)
{
    // Explicit stack: (node, next child index); an element is opened when
    // pushed and closed when its children are done.
    std::vector<std::pair<const CKrXmlElement*, int>> stack;
    // Answers true only for an element with children, which the caller must push so that its end
    // tag is written later; everything else is complete on return.
    auto open = [&](const CKrXmlElement& node) {
        switch (node.kind()) {
        case CKrXmlElement::Kind::Text: xml.writeCharacters(xmlSafe(node.value())); return false;
        case CKrXmlElement::Kind::Comment: xml.writeComment(commentSafe(node.value())); return false;
        case CKrXmlElement::Kind::Element: break;
        }
        // An element without children is opened and closed at once, which
        // writes it as "<name/>" too; unlike an empty element, a document
        // element written so ends with one line end, not two.
        xml.writeStartElement(node.tagName());
        for (const CKrXmlElement::Attribute& a : node.attributes())
            xml.writeAttribute(a.first, xmlSafe(a.second));
        if (node.childCount() > 0)
            return true;
        xml.writeEndElement();
        return false;
    };
    if (open(root))
        stack.emplace_back(&root, 0);
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.second >= top.first->childCount()) {
            // Closes the element at the top of the stack: texts, comments and childless elements
            // were finished in open(), so it is the innermost one still open in the writer.
            xml.writeEndElement();
            stack.pop_back();
            continue;
        }
        const CKrXmlElement* child = top.first->childAt(top.second++);
        if (open(*child))
            stack.emplace_back(child, 0);
    }
}
} // namespace

QByteArray KrWriteXml(const CKrXmlDocument& document, int indent)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    // Set before writeStartDocument(), because the declaration written there names the encoding.
    xml.setCodec("UTF-8");
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(indent);
    xml.writeStartDocument();
    for (const QString& comment : document.leadingComments)
        xml.writeComment(commentSafe(comment));
    // Without a root, the output holds just the declaration and the leading comments.
    if (document.root)
        writeNode(xml, *document.root);
    xml.writeEndDocument();
    return bytes;
}
