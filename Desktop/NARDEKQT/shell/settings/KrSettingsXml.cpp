/*
 * Converts between a flat settings map and nested XML elements. When parsing, start and end tokens
 * drive a stack of frames: opening an element fixes its key and kind from the frame below, and
 * closing it stores the value, so a list is stored after its items. When writing, each key is
 * split at "/" into elements of a document tree, with an index per element to find the parts
 * already made, and the finished tree goes to the device in one call. Both directions share the
 * "list_element_" names of list items.
 */
#include "KrSettingsXml.h"
#include "KrXmlTree.h"
#include <QHash>
#include <QIODevice>
#include <QVector>
#include <QXmlStreamReader>
#include <memory>
#include <vector>

namespace {
const QLatin1String kListElementPrefix("list_element_");

// The document element has an empty key, so names directly below it get no leading "/".
QString joinKey(const QString& prefix, const QString& name)
{
    return prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
}

bool isListItemName(const QStringRef& name)
{
    if (!name.startsWith(kListElementPrefix))
        return false;
    // The rest must be a number: "list_element_3" is an item, "list_element_x" and the bare prefix
    // are not.
    bool ok = false;
    name.mid(kListElementPrefix.size()).toUInt(&ok);
    return ok;
}

// Inside a value element only these tags carry keys (of a group of the
// value's name); other elements are passed over with what they hold.
bool isKeyTag(const QStringRef& tag)
{
    return tag == QLatin1String("setting") || tag == QLatin1String("group");
}

// One open element of the reader.
struct Frame
{
    enum Kind
    {
        Group, // no "type": its children start keys
        List,  // a list value collecting its items
        Value, // any other value
        Skip   // passed over with all it holds
    };
    Kind kind = Skip;
    QString key;
    QVariant value;
    QVariantList items;
    bool appendToList = false; // an item of the list of the frame below
};

QVariant scalarValue(int type, const QXmlStreamAttributes& attributes)
{
    if (type == QVariant::ByteArray)
        return QByteArray::fromBase64(attributes.value(QLatin1String("value")).toLocal8Bit());
    const QString text = attributes.value(QLatin1String("value")).toString();
    // A failed convert() does not leave the text in the variant, so the fallback is built from the
    // text again: "12" as an int gives 12, "abc" stays a string.
    QVariant converted = text;
    return converted.convert(type) ? converted : QVariant(text);
}

class Reader
{
public:
    Reader(QSettings::SettingsMap* map) : m_map(map) {}

    // Pushes one frame for every start element, taken or not, since close() pops one for every end
    // element. The document element is taken whatever its name.
    void open(const QXmlStreamReader& xml)
    {
        Frame frame;
        const QXmlStreamAttributes attributes = xml.attributes();
        bool take = true;
        if (!m_stack.isEmpty()) {
            const Frame& parent = m_stack.last();
            const QStringRef name = attributes.value(QLatin1String("name"));
            frame.key = joinKey(parent.key, name.toString());
            switch (parent.kind) {
            case Frame::Group: break;
            case Frame::List:
                frame.appendToList = isListItemName(name);
                take = frame.appendToList || isKeyTag(xml.name());
                break;
            case Frame::Value: take = isKeyTag(xml.name()); break;
            case Frame::Skip: take = false; break;
            }
        }
        if (!take) {
            frame.kind = Frame::Skip;
            frame.appendToList = false;
        } else if (!attributes.hasAttribute(QLatin1String("type"))) {
            frame.kind = Frame::Group;
        } else {
            const int type =
                QVariant::nameToType(attributes.value(QLatin1String("type")).toString().toLocal8Bit().constData());
            if (type == QVariant::List) {
                frame.kind = Frame::List;
            } else {
                frame.kind = Frame::Value;
                frame.value = scalarValue(type, attributes);
            }
        }
        m_stack.append(std::move(frame));
    }

    void close()
    {
        Frame frame = m_stack.takeLast();
        // The frame is popped before this test, so depth() stays right for skipped elements and
        // for a null map.
        if (frame.kind == Frame::Skip || !m_map)
            return;
        if (frame.kind == Frame::List)
            frame.value = frame.items;
        if (frame.kind != Frame::Group)
            m_map->insert(frame.key, frame.value);
        // The value is read back from the map, where the insert above put it. Items 1 and 2 of a
        // list "a" are stored as "a/list_element_0" and "a/list_element_1", then "a" as the list
        // of both. Their order is that of the elements in the document; the numbers in the names
        // are not used for it.
        if (frame.appendToList && !m_stack.isEmpty())
            m_stack.last().items.append(m_map->value(frame.key));
    }

    int depth() const { return m_stack.size(); }

private:
    QSettings::SettingsMap* m_map;
    QVector<Frame> m_stack;
};

// The writer's own index of the elements it made: every part of every key
// is found in constant time instead of by a walk over its siblings.
struct WriteNode
{
    CKrXmlElement* element = nullptr;
    QHash<QString, WriteNode*> byName; // case-folded; the first of a name wins
    // Owned through pointers, so the addresses in byName hold when the vector grows.
    std::vector<std::unique_ptr<WriteNode>> children;

    // The tag is chosen when the element is made, and later keys do not change it. With keys "a"
    // and "a/b", "a" becomes a "setting" and "b" goes inside it, which open() accepts below a
    // value.
    WriteNode* child(const QString& name, bool last)
    {
        const QString folded = name.toCaseFolded();
        if (WriteNode* found = byName.value(folded))
            return found;
        auto node = std::make_unique<WriteNode>();
        node->element = &element->appendElement(last ? QStringLiteral("setting") : QStringLiteral("group"));
        node->element->setAttribute(QStringLiteral("name"), name);
        WriteNode* made = node.get();
        byName.insert(folded, made);
        children.push_back(std::move(node));
        return made;
    }
};

// Attributes in the order the format always had: type, name, value.
void writeValue(WriteNode& parent, const QString& key, const QVariant& value)
{
    const QVector<QStringRef> parts = key.splitRef(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    WriteNode* node = &parent;
    for (int i = 0; i < parts.size(); ++i)
        node = node->child(parts.at(i).toString(), i + 1 == parts.size());

    CKrXmlElement& element = *node->element;
    // child() set the name when it made the element; it is taken off and set again so that it
    // follows the type.
    const QString name = element.attribute(QStringLiteral("name"));
    element.removeAttribute(QStringLiteral("name"));
    element.setAttribute(QStringLiteral("type"), QLatin1String(QMetaType::typeName(value.userType())));
    element.setAttribute(QStringLiteral("name"), name);
    if (value.userType() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        // Items are written like keys. A map that came from the parser also holds
        // "a/list_element_0" as a key of its own; that key finds the element made here instead of
        // adding a second one.
        for (int i = 0; i < list.size(); ++i)
            writeValue(*node, kListElementPrefix + QString::number(i), list.at(i));
    } else if (value.userType() == QMetaType::QByteArray) {
        element.setAttribute(QStringLiteral("value"), QString::fromLatin1(value.toByteArray().toBase64()));
    } else {
        element.setAttribute(QStringLiteral("value"), value.toString());
    }
}

} // namespace

bool KrParseSettingsXml(QIODevice& device, QSettings::SettingsMap* map, KrSettingsXmlDiagnosis* diagnosis)
{
    KrSettingsXmlDiagnosis result;
    QXmlStreamReader xml(&device);
    xml.setNamespaceProcessing(false);
    Reader reader(map);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Tested before open(): with 256 frames on the stack, the next start element ends the
            // reading.
            if (reader.depth() >= kKrSettingsXmlMaxDepth) {
                result.damaged = true;
                result.reason = QStringLiteral("elements nested deeper than %1 levels (line %2, column %3)")
                                    .arg(kKrSettingsXmlMaxDepth)
                                    .arg(xml.lineNumber())
                                    .arg(xml.columnNumber());
                break;
            }
            result.rootFound = true;
            reader.open(xml);
        } else if (token == QXmlStreamReader::EndElement) {
            reader.close();
        }
    }
    if (xml.hasError() && !result.damaged) {
        result.damaged = true;
        result.reason = QStringLiteral("%1 (line %2, column %3)")
                            .arg(xml.errorString())
                            .arg(xml.lineNumber())
                            .arg(xml.columnNumber());
    }
    // What a broken file opened and never closed still counts.
    while (reader.depth() > 0)
        reader.close();
    if (diagnosis)
        *diagnosis = result;
    // True also for a damaged file once an element was read, so a caller that cares has to look at
    // the diagnosis. An empty device gives false and a damaged result.
    return result.rootFound;
}

bool KrWriteSettingsXml(QIODevice& device, const QSettings::SettingsMap& map, const QStringList& comments)
{
    CKrXmlDocument document;
    for (const QString& line : comments) {
        // A line that a comment cannot hold is left out rather than altered.
        if (!line.contains(QLatin1String("--")) && !line.endsWith(QLatin1Char('-')))
            document.leadingComments.append(line);
    }
    WriteNode root;
    root.element = &document.setRoot(QStringLiteral("settings"));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        writeValue(root, it.key(), it.value());
    const QByteArray bytes = KrWriteXml(document, 4);
    return device.write(bytes) == bytes.size();
}
