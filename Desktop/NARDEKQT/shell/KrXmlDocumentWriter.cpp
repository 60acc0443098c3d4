/*
 * Walks a DOM tree depth first and replays it into a QXmlStreamWriter, sorting each element's
 * attributes on the way. The entry function sets up the stream and passes it by reference through
 * the recursion, so write errors gather there and are read once at the end.
 */
#include "KrXmlDocumentWriter.h"
#include <QDomDocument>
#include <QIODevice>
#include <QVector>
#include <QXmlStreamWriter>
#include <algorithm>
#include <utility>

namespace {
bool isAllowedComment(const QString& text)
{
    return !text.contains(QLatin1String("--")) && !text.endsWith(QLatin1Char('-'));
}

void writeAttributes(QXmlStreamWriter& xml, const QDomNamedNodeMap& attributes, const QStringList& order)
{
    QVector<std::pair<QString, QString>> pairs;
    pairs.reserve(attributes.count());
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        pairs.append({attribute.name(), attribute.value()});
    }
    // Names that are not listed share the rank order.size(), behind all listed ones. With the
    // order id, name, the attributes zeta, name, id, alpha rank 2, 1, 0, 2 and come out as id,
    // name, alpha, zeta.
    const auto rank = [&order](const QString& name) {
        const int at = order.indexOf(name);
        return at < 0 ? order.size() : at;
    };
    std::sort(pairs.begin(), pairs.end(), [&rank](const auto& a, const auto& b) {
        const int ra = rank(a.first), rb = rank(b.first);
        return ra != rb ? ra < rb : a.first < b.first;
    });
    for (const auto& pair : pairs)
        xml.writeAttribute(pair.first, pair.second);
}

void writeNode(QXmlStreamWriter& xml, const QDomNode& node, const QStringList& order)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        xml.writeStartElement(element.tagName());
        // Attributes must come before any child, as the stream accepts them only while the start
        // tag is open.
        writeAttributes(xml, element.attributes(), order);
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            writeNode(xml, child, order);
        xml.writeEndElement();
        break;
    }
    case QDomNode::TextNode: xml.writeCharacters(node.nodeValue()); break;
    case QDomNode::CDATASectionNode: xml.writeCDATA(node.nodeValue()); break;
    case QDomNode::CommentNode:
        if (isAllowedComment(node.nodeValue()))
            xml.writeComment(node.nodeValue());
        break;
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        // The declaration is the writer's own.
        if (instruction.target().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
            xml.writeProcessingInstruction(instruction.target(), instruction.data());
        break;
    }
    // Other node types, such as a document type, are dropped without an error.
    default: break;
    }
}
} // namespace

bool KrWriteXmlDocument(QIODevice& device, const QDomDocument& document, const QStringList& attributeOrder, int indent)
{
    QXmlStreamWriter xml(&device);
    xml.setCodec("UTF-8");
    // A negative indent turns formatting off, so no line breaks or blanks are added.
    xml.setAutoFormatting(indent >= 0);
    xml.setAutoFormattingIndent(indent);
    xml.writeStartDocument();
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
        writeNode(xml, node, attributeOrder);
    xml.writeEndDocument();
    return !xml.hasError();
}
