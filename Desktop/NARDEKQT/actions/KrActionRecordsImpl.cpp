/*
 * Turns recorded actions into two forms: chains of result buffers that answer prompts on playback,
 * and XML "action" elements that can be stored and read back. Commands hold their answers as
 * children, so GetInputChain, Save and Load on a command work down the tree, the last two through
 * KrSaveActionElements and KrLoadActionElements. Values pass into the XML as base64 of a small
 * binary layout, which KrEncodeResultValue and KrDecodeResultValue must agree on byte for byte.
 * Loading is tolerant: a value, point, step or element that does not read is left out and the rest
 * goes on. Object records work differently, by comparing property snapshots taken before and after
 * a change.
 */
#include "KrActionRecordsImpl.h"
#include "KrDocumentManager.h"
#include "KrLogger.h"
#include "KrPropertyBase.h"
#include "KrSelectionKeywords.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrXmlTree.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include <QDataStream>
#include <stdexcept>

namespace {
void logBadAction(const QString& message)
{
    KR_VELM_LOG("ActionMacro", message);
}

// Both directions must call this before the first byte: pinning version, byte order and precision
// keeps stored values readable whatever defaults the running Qt has.
void setUpStream(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_5_15);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

OdResBufPtr stringBuffer(const QString& text)
{
    return OdResBuf::newRb(kRtString, OdString(text));
}

// Appends the chain that starts at tail to the chain whose last buffer is
// last (head null: the chain starts with it).
void appendChain(OdResBufPtr& head, OdResBufPtr& last, const OdResBufPtr& chain)
{
    // An empty chain changes neither head nor last, so callers can pass on a child's null answer
    // unchecked.
    if (!chain)
        return;
    if (!head)
        head = chain;
    else
        last->setNext(chain);
    // The added chain may hold several buffers, so last moves to its end; otherwise the next
    // append would cut off its tail.
    last = chain->last();
}

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray fromBase64(const QString& text)
{
    // Qt skips characters that are not base64 instead of failing, so damaged text still yields
    // bytes; it is up to the decoding of those bytes to refuse them.
    return QByteArray::fromBase64(text.toLocal8Bit());
}

int intAttribute(const CKrXmlElement& element, const QString& name)
{
    // Text that is not a number gives 0, so 0 must be an acceptable reading for each attribute
    // fetched this way, or be checked by the caller.
    return element.attribute(name).toInt();
}

// The record classes that macro files keep.
CKrActionSaver* saverOf(CKrActionRecord* record)
{
    // Gives null for a null record and for a class without CKrActionSaver, which is how saving
    // passes over such records.
    return dynamic_cast<CKrActionSaver*>(record);
}
} // namespace

// Writes the type as four bytes, then the value: a long takes 4 + 4 = 8 bytes, a real 4 + 8 = 12,
// a point 4 + 24 = 28. A null value gives no bytes at all, and a type without a case here gives
// its four type bytes alone.
QByteArray KrEncodeResultValue(const OdResBuf* value)
{
    QByteArray bytes;
    if (!value)
        return bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    setUpStream(out);
    const int type = value->restype();
    out << qint32(type);
    switch (type) {
    case kRtReal:
    case kRtAngle: out << value->getDouble(); break;
    case kRtString: {
        // A null text keeps its own mark (0xFFFFFFFF), apart from an empty one.
        const OdString text = value->hasValue() ? value->getString() : OdString();
        // Qt writes the length in bytes, then UTF-16 units: "ab" becomes the count 4 followed by
        // 00 61 00 62.
        out << static_cast<const QString&>(text);
        break;
    }
    case kRt3dPoint: {
        const OdGePoint3d p = value->getPoint3d();
        out << p.x << p.y << p.z;
        break;
    }
    case kRtLong: out << qint32(value->getInt32()); break;
    default: break;
    }
    return bytes;
}

// Reverses KrEncodeResultValue. Returns null unless the type is known and the bytes are exactly
// what that type needs, so callers have one test for bad input.
OdResBufPtr KrDecodeResultValue(const QByteArray& bytes)
{
    QDataStream in(bytes);
    setUpStream(in);
    qint32 type = 0;
    in >> type;
    // Fewer than four bytes, empty input included, end here.
    if (in.status() != QDataStream::Ok)
        return OdResBufPtr();
    OdResBufPtr result;
    switch (type) {
    case kRtReal:
    case kRtAngle: {
        double d = 0.0;
        in >> d;
        result = OdResBuf::newRb(type, d);
        break;
    }
    case kRtString: {
        // The count is in bytes, not characters. Reading it separately lets it be checked against
        // the remaining bytes before a string of that size is allocated.
        quint32 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok)
            return OdResBufPtr();
        if (count == 0xFFFFFFFFu) {
            result = OdResBuf::newRb(kRtString, OdString());
            break;
        }
        // The count must fit the bytes that are there, in whole code units.
        if (count % 2 != 0 || qint64(count) > bytes.size() - in.device()->pos())
            return OdResBufPtr();
        // Two bytes make one code unit, so a count of 4 gives 2 characters. The string starts
        // uninitialized, and the loop has to fill each position.
        QString text(int(count / 2), Qt::Uninitialized);
        for (int i = 0; i < text.size(); ++i) {
            quint16 unit = 0;
            in >> unit;
            text[i] = QChar(unit);
        }
        result = OdResBuf::newRb(kRtString, OdString(text));
        break;
    }
    case kRt3dPoint: {
        OdGePoint3d p;
        in >> p.x >> p.y >> p.z;
        result = OdResBuf::newRb(kRt3dPoint, p);
        break;
    }
    case kRtLong: {
        qint32 i = 0;
        in >> i;
        result = OdResBuf::newRb(kRtLong, OdInt32(i));
        break;
    }
    // These types carry no value, so the type alone rebuilds them. A type outside this switch is
    // refused even if the encoder wrote it.
    case kRtKeyword:
    case kRtCancel:
    case kRtError: result = OdResBuf::newRb(type); break;
    default: return OdResBufPtr();
    }
    // Catches both a short value and bytes left over: after the type, a long with three bytes
    // fails the status, and one with five fails atEnd.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return OdResBufPtr();
    return result;
}

// Methods count from 1 while the list counts from 0, so method 1 reads entry 0. Method 0, a plain
// pick, has no keyword and gives an empty string, as does a number past the list.
CKrString KrSelectionMethodKeyword(int method)
{
    const QStringList& keywords = KrSelectionKeywords();
    return method >= 1 && method <= keywords.size() ? CKrString(keywords.at(method - 1)) : CKrString();
}

// Null means there is no active document to work with, either because the services are absent or
// because the lookup threw an OdError. Other exceptions pass through.
CKrDocument* KrActionsActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        return services->GetDocumentManager().GetActiveDocument();
    } catch (const OdError&) {
        return nullptr;
    }
}

// Copies one buffer and not what follows it. Input chains are linked out of such copies, so
// setNext never ties a record's own stored value into a playback chain.
OdResBufPtr KrCopyResBuf(const OdResBuf* value)
{
    if (!value)
        return OdResBufPtr();
    OdResBufPtr copy = OdResBuf::newRb(value->restype());
    copy->setValue(value->value());
    return copy;
}

// --- command ---------------------------------------------------------------------

CKrUserCommandImpl::CKrUserCommandImpl(const CKrString& globalName, const CKrString& localName, bool actionMacro)
    : m_globalName(stringBuffer(globalName)), m_localName(stringBuffer(localName)), m_actionMacro(actionMacro)
{
}

// Gives the command name followed by its children's answers in order: LINE with a recorded point
// and an Enter gives "LINE", the point, "". A macro's own name is left out, so only its children
// play.
OdResBufPtr CKrUserCommandImpl::GetInputChain() const
{
    OdResBufPtr head;
    OdResBufPtr last;
    if (!m_actionMacro)
        appendChain(head, last, KrCopyResBuf(m_globalName.get()));
    // Only user actions answer prompts; other children are kept in the record but add nothing to
    // playback.
    for (const CKrActionRecordPtr& child : m_children) {
        if (!child || !child->IsUserAction())
            continue;
        OdResBufPtr chain = child->GetInputChain();
        // A command started inside this one was started transparently: it
        // plays back the same way, or its name would answer the prompt.
        const auto* nested = dynamic_cast<const CKrUserCommandImpl*>(child.get());
        // Only a chain that really starts with a command name may get the apostrophe. A nested
        // macro's chain starts with its first child's answer, and a name that already has the mark
        // must not get a second one.
        if (nested && !nested->IsActionMacro() && chain && chain->restype() == kRtString &&
            !QString(chain->getString()).startsWith(QLatin1Char('\''))) {
            // A new first buffer replaces the old one and takes over its tail: "ZOOM", "E" becomes
            // "'ZOOM", "E". Deeper commands got their mark when the nested command built its own
            // chain.
            OdResBufPtr transparent = stringBuffer(QLatin1Char('\'') + QString(chain->getString()));
            transparent->setNext(chain->next());
            chain = transparent;
        }
        appendChain(head, last, chain);
    }
    return head;
}

// Copies the names and flags but not the children. The name buffers are duplicated, so the two
// records share none.
CKrActionRecordPtr CKrUserCommandImpl::clone() const
{
    auto copy = KrNewRecord<CKrUserCommandImpl>();
    copy->m_globalName = KrCopyResBuf(m_globalName.get());
    copy->m_localName = KrCopyResBuf(m_localName.get());
    copy->m_actionMacro = m_actionMacro;
    copy->m_restoreSelection = m_restoreSelection;
    return copy;
}

// The flags are written only when set, and the children go inside this element, which makes the
// XML nest as the commands did. The local name is not written.
bool CKrUserCommandImpl::Save(CKrXmlElement& element) const
{
    element.setAttribute(QStringLiteral("type"), QStringLiteral("command"));
    element.setAttribute(QStringLiteral("name"), m_globalName ? QString(m_globalName->getString()) : QString());
    if (m_actionMacro)
        element.setAttribute(QStringLiteral("action_macro"), QStringLiteral("1"));
    if (m_restoreSelection)
        element.setAttribute(QStringLiteral("restore_selection"), QStringLiteral("1"));
    KrSaveActionElements(m_children, element);
    return true;
}

void CKrUserCommandImpl::Load(const CKrXmlElement& element)
{
    const QString name = element.attribute(QStringLiteral("name"));
    // The file has a single name, so after loading the local name equals the global one.
    m_globalName = stringBuffer(name);
    m_localName = stringBuffer(name);
    // Presence alone counts here, whatever the value, while restore_selection is read as a number
    // and is off at 0.
    m_actionMacro = element.hasAttribute(QStringLiteral("action_macro"));
    m_restoreSelection = intAttribute(element, QStringLiteral("restore_selection")) != 0;
    // Children are appended to those already held, so this expects a newly made record, as
    // KrLoadActionElement supplies.
    const CKrActionRecordArray children = KrLoadActionElements(element);
    for (const CKrActionRecordPtr& child : children)
        m_children.append(child);
}

// --- interaction -----------------------------------------------------------------

OdResBufPtr CKrUserInteractionImpl::GetInputChain() const
{
    // Without the user input flag the recorded answer is the whole chain, and it may be null.
    OdResBufPtr answer = RecordedAnswer();
    if (!m_userInput)
        return answer;
    // The prompt asks the user; the recorded answer follows as its default.
    OdResBufPtr ask = OdResBuf::newRb(kKrRtAskUser, OdInt32(m_mode));
    // The ask buffer must be followed by something even when no answer was recorded; an empty
    // string fills the place, so the reader does not take the next prompt's answer as this one's
    // default.
    ask->setNext(answer ? answer : OdResBuf::newRb(kRtString, OdString()));
    return ask;
}

// Picks the playback answer by how the prompt ended. The result is a new buffer, so callers may
// link it into a chain; it is null when a value was expected but none is stored.
OdResBufPtr CKrUserInteractionImpl::RecordedAnswer() const
{
    if (m_returnStatus == kRtKeyword)
        return KrCopyResBuf(m_result.get());
    if (m_returnStatus == kRtNorm) {
        // Typed text wins over the stored number for angles: an angle entered as "45" plays back
        // as the string "45", to be read again by the prompt.
        if (m_mode == kKrPromptAngle && !m_rawInput.isEmpty())
            return stringBuffer(m_rawInput);
        // A point typed relative to the last one ("@dx,dy") stays relative:
        // after a base point set in the macro it starts there.
        if ((m_mode == kKrPromptPoint || m_mode == kKrPromptCorner) && m_rawInput.trimmed().startsWith(QLatin1Char('@')))
            return stringBuffer(m_rawInput.trimmed());
        return KrCopyResBuf(m_result.get());
    }
    // A prompt ended without a value (Enter) is answered with an empty
    // line: a bare "none" buffer is skipped by the waiting prompt, which
    // would then take the next recorded answer, or the user's, as its own.
    if (m_returnStatus == kRtNone)
        return stringBuffer(QString());
    // Any other status, such as a cancel, becomes a buffer of that type with no value.
    return OdResBuf::newRb(m_returnStatus);
}

// The result buffer is duplicated, so changing one record's answer leaves the other alone. The
// keyword lists are not carried over.
CKrActionRecordPtr CKrUserInteractionImpl::clone() const
{
    auto copy = KrNewRecord<CKrUserInteractionImpl>(m_mode);
    copy->m_returnStatus = m_returnStatus;
    copy->m_rawInput = m_rawInput;
    copy->m_result = KrCopyResBuf(m_result.get());
    copy->m_userInput = m_userInput;
    return copy;
}

void CKrUserInteractionImpl::GetKeywords(std::vector<CKrString>& local, std::vector<CKrString>& global) const
{
    local = m_localKeywords;
    global = m_globalKeywords;
}

// Keeps the given buffer itself, not a copy. A keyword answer turns the record into a keyword
// prompt whatever was asked, so a point prompt answered by a keyword is saved and asked again in
// keyword mode. The stored return status is not touched here.
void CKrUserInteractionImpl::SetResult(const OdResBufPtr& result, int status)
{
    m_result = result;
    if (status == kRtKeyword)
        m_mode = kKrPromptKeyword;
}

void CKrUserInteractionImpl::SetKeywords(const std::vector<CKrString>& local, const std::vector<CKrString>& global)
{
    m_localKeywords = local;
    m_globalKeywords = global;
}

// Mode and status are written in every case; the optional attributes are left out when empty, and
// Load relies on their absence. Keyword lists are not written.
bool CKrUserInteractionImpl::Save(CKrXmlElement& element) const
{
    element.setAttribute(QStringLiteral("type"), QStringLiteral("input"));
    element.setAttribute(QStringLiteral("mode"), QString::number(m_mode));
    element.setAttribute(QStringLiteral("return_status"), QString::number(m_returnStatus));
    if (!m_rawInput.isEmpty())
        element.setAttribute(QStringLiteral("raw_input"), m_rawInput);
    if (m_result)
        element.setAttribute(QStringLiteral("result"), base64(KrEncodeResultValue(m_result.get())));
    if (m_userInput)
        element.setAttribute(QStringLiteral("user_input"), QStringLiteral("1"));
    return true;
}

void CKrUserInteractionImpl::Load(const CKrXmlElement& element)
{
    m_mode = intAttribute(element, QStringLiteral("mode"));
    m_returnStatus = intAttribute(element, QStringLiteral("return_status"));
    if (element.hasAttribute(QStringLiteral("raw_input")))
        m_rawInput = CKrString(element.attribute(QStringLiteral("raw_input")));
    m_userInput = intAttribute(element, QStringLiteral("user_input")) != 0;
    if (element.hasAttribute(QStringLiteral("result"))) {
        // An unreadable result leaves the value null but keeps the record, with its mode, status
        // and typed text.
        m_result = KrDecodeResultValue(fromBase64(element.attribute(QStringLiteral("result"))));
        if (!m_result)
            logBadAction(QStringLiteral("An input's result does not read as a value; it is left out"));
    }
}

// --- selection -------------------------------------------------------------------

void CKrUserSelectionImpl::CheckIndex(int index) const
{
    // Valid indexes run from 0 to the step count less one. The step accessors call this before
    // they touch the arrays.
    if (index < 0 || index >= GetStepCount())
        throw OdError(eInvalidIndex);
}

int CKrUserSelectionImpl::GetStepMethod(int index) const
{
    CheckIndex(index);
    return m_methods[index];
}

CKrString CKrUserSelectionImpl::GetStepKeyword(int index) const
{
    return KrSelectionMethodKeyword(GetStepMethod(index));
}

OdArray<OdGePoint3d> CKrUserSelectionImpl::GetStepPoints(int index) const
{
    CheckIndex(index);
    return m_points[index];
}

void CKrUserSelectionImpl::AddStep(int method, const OdArray<OdGePoint3d>& points)
{
    // The two arrays run in parallel, entry i of both describing step i. They must grow together,
    // since CheckIndex tests a single count for both.
    m_methods.append(method);
    m_points.append(points);
}

OdResBufPtr CKrUserSelectionImpl::GetInputChain() const
{
    // A cancelled selection plays back as a cancel alone, and one that ended in error as nothing;
    // in both cases the recorded steps are not played.
    if (m_returnStatus == kRtCancel)
        return OdResBuf::newRb(kRtCancel);
    if (m_returnStatus == kRtError)
        return OdResBufPtr();
    OdResBufPtr head;
    OdResBufPtr last;
    for (int i = 0; i < GetStepCount(); ++i) {
        const int method = m_methods[i];
        const OdArray<OdGePoint3d>& points = m_points[i];
        // A pick is played by its first point only, with no keyword before it.
        if (method == 0) {
            // A pick without its point cannot be played; the step is left out.
            if (!points.isEmpty())
                appendChain(head, last, OdResBuf::newRb(kRt3dPoint, points[0]));
            continue;
        }
        // Methods 1 to 6 send the keyword and then their points; higher ones send the keyword
        // alone.
        appendChain(head, last, stringBuffer(KrSelectionMethodKeyword(method)));
        if (method >= 1 && method <= 6)
            for (const OdGePoint3d& p : points)
                appendChain(head, last, OdResBuf::newRb(kRt3dPoint, p));
        // Methods 2 to 6 take a closing empty line after their points. Method 2 with two points
        // gives keyword, P1, P2, "", while method 1 gives keyword, P1, P2.
        if (method >= 2 && method <= 6)
            appendChain(head, last, stringBuffer(QString()));
    }
    // The keyword that ended the selection comes last, after the steps made before it.
    if (m_returnStatus == kRtKeyword && m_keywordResult)
        appendChain(head, last, stringBuffer(m_keywordResult->getString()));
    return head;
}

// Takes the captured handles and classes along but not m_source, the set they were read from.
CKrActionRecordPtr CKrUserSelectionImpl::clone() const
{
    auto copy = KrNewRecord<CKrUserSelectionImpl>(m_mode);
    copy->m_methods = m_methods;
    copy->m_points = m_points;
    copy->m_handles = m_handles;
    copy->m_classes = m_classes;
    copy->m_returnStatus = m_returnStatus;
    copy->m_keywordResult = KrCopyResBuf(m_keywordResult.get());
    return copy;
}

// Replaces the earlier capture with what m_source holds now; without a source the old lists stay
// as they are.
void CKrUserSelectionImpl::CaptureSelectedObjects()
{
    if (!m_source)
        return;
    m_handles.clear();
    m_classes.clear();
    for (int i = 0; i < m_source->GetCount(); ++i) {
        const OdDbObjectId id = m_source->GetAt(i);
        // The second argument opens erased objects too. If an object still does not open, a null
        // class is stored beside its handle, which keeps both lists the same length.
        const OdDbObjectPtr object = id.openObject(OdDb::kForRead, true);
        m_handles.push_back(OdUInt64(id.getHandle()));
        m_classes.push_back(object ? object->isA() : nullptr);
    }
}

// Writes how the selection was made, not what it found: steps and points are kept, handles and
// classes are not, so a loaded macro selects afresh in its drawing.
bool CKrUserSelectionImpl::Save(CKrXmlElement& element) const
{
    element.setAttribute(QStringLiteral("type"), QStringLiteral("selection"));
    element.setAttribute(QStringLiteral("mode"), QString::number(m_mode));
    element.setAttribute(QStringLiteral("return_status"), QString::number(m_returnStatus));
    if (m_keywordResult)
        element.setAttribute(QStringLiteral("result"), base64(KrEncodeResultValue(m_keywordResult.get())));
    for (int i = 0; i < GetStepCount(); ++i) {
        CKrXmlElement& step = element.appendElement(QStringLiteral("interaction"));
        step.setAttribute(QStringLiteral("mode"), QString::number(m_methods[i]));
        for (const OdGePoint3d& p : m_points[i]) {
            // Points use the same binary layout as results, which keeps the exact doubles: 28
            // bytes, or 40 base64 characters each.
            const OdResBufPtr point = OdResBuf::newRb(kRt3dPoint, p);
            step.appendElement(QStringLiteral("point"))
                .setAttribute(QStringLiteral("data"), base64(KrEncodeResultValue(point.get())));
        }
    }
    return true;
}

void CKrUserSelectionImpl::Load(const CKrXmlElement& element)
{
    m_mode = intAttribute(element, QStringLiteral("mode"));
    m_returnStatus = intAttribute(element, QStringLiteral("return_status"));
    if (element.hasAttribute(QStringLiteral("result")))
        m_keywordResult = KrDecodeResultValue(fromBase64(element.attribute(QStringLiteral("result"))));
    // The first step may lie at any depth; its siblings then supply the rest. Without one the
    // record stays a selection with no steps.
    const CKrXmlElement* first = element.firstDescendant(QStringLiteral("interaction"));
    if (!first || !first->parent())
        return;
    for (const CKrXmlElement* step : first->parent()->childElements(QStringLiteral("interaction"))) {
        const int method = intAttribute(*step, QStringLiteral("mode"));
        OdArray<OdGePoint3d> points;
        for (const CKrXmlElement* point : step->childElements(QStringLiteral("point"))) {
            if (!point->hasAttribute(QStringLiteral("data")))
                continue;
            const OdResBufPtr value = KrDecodeResultValue(fromBase64(point->attribute(QStringLiteral("data"))));
            // A value of another type must be refused as well, because getPoint3d below needs a
            // point buffer.
            if (!value || value->restype() != kRt3dPoint) {
                logBadAction(QStringLiteral("A selection point does not read as a point; it is left out"));
                continue;
            }
            points.append(value->getPoint3d());
        }
        // Methods 0 to 12 are accepted. A pick whose only point was dropped above goes too, while
        // a keyword method without points stays, as its keyword can still be played.
        if (method < 0 || method > 12 || (method == 0 && points.isEmpty())) {
            logBadAction(QStringLiteral("A selection step of method %1 with %2 points is left out")
                             .arg(method)
                             .arg(points.size()));
            continue;
        }
        AddStep(method, points);
    }
}

// --- property changed ------------------------------------------------------------

CKrPropertyChangedImpl::CKrPropertyChangedImpl(const OdRxObject* object, const std::pair<CKrString, CKrString>& key,
                                               const CKrVariant& value, const CKrVariant& tag)
    : m_name(key.second), m_category(key.first), m_value(value.Save()), m_tag(tag.Save())
{
    // The key's first part is the category and its second the name. Without an object the class
    // and handle keep their defaults; an object that is not a database object gives a class but no
    // handle.
    if (object) {
        m_class = object->isA();
        if (auto* dbObject = dynamic_cast<const OdDbObject*>(object))
            m_handle = OdUInt64(dbObject->getDbHandle());
    }
}

// Copies the four fields that Save also writes; the class and handle of the changed object are not
// carried over.
CKrActionRecordPtr CKrPropertyChangedImpl::clone() const
{
    auto copy = KrNewRecord<CKrPropertyChangedImpl>();
    copy->m_name = m_name;
    copy->m_category = m_category;
    copy->m_value = m_value;
    copy->m_tag = m_tag;
    return copy;
}

// The value is held as bytes and rebuilt on each call against the given document's database, or
// against none when document is null.
CKrVariant CKrPropertyChangedImpl::GetValue(CKrDocument* document) const
{
    return CKrVariant::Load(m_value, document ? document->GetDatabase().get() : nullptr);
}

CKrVariant CKrPropertyChangedImpl::GetTag(CKrDocument* document) const
{
    return CKrVariant::Load(m_tag, document ? document->GetDatabase().get() : nullptr);
}

bool CKrPropertyChangedImpl::Save(CKrXmlElement& element) const
{
    element.setAttribute(QStringLiteral("type"), QStringLiteral("property"));
    element.setAttribute(QStringLiteral("name"), m_name);
    element.setAttribute(QStringLiteral("category"), m_category);
    element.setAttribute(QStringLiteral("value"), base64(m_value));
    element.setAttribute(QStringLiteral("tag"), base64(m_tag));
    return true;
}

void CKrPropertyChangedImpl::Load(const CKrXmlElement& element)
{
    m_name = CKrString(element.attribute(QStringLiteral("name")));
    m_category = CKrString(element.attribute(QStringLiteral("category")));
    m_value = fromBase64(element.attribute(QStringLiteral("value")));
    m_tag = fromBase64(element.attribute(QStringLiteral("tag")));
}

// --- snapshots and the object records --------------------------------------------

CKrPropertySnapshot KrBuildPropertySnapshot(const OdRxObject* object)
{
    // Keys join category and name, so properties of the same name in two categories stay apart. An
    // object without a property extension gives an empty snapshot, and properties of kind 4 are
    // left out.
    CKrPropertySnapshot snapshot;
    if (CKrPropertyBase* properties = CKrPropertyBase::GetPropertyPE(object))
        for (const CKrPropertyDescription& p : properties->GetProperties(object))
            if (p.kind != 4)
                snapshot[{p.category, p.name}] = properties->GetValue(object, p.name, p.category);
    return snapshot;
}

std::vector<CKrPropertyChangedPtr> KrDiffPropertySnapshots(const OdRxObject* object,
                                                           const CKrPropertySnapshot& before,
                                                           const CKrPropertySnapshot& after)
{
    // Reports new and changed properties with their new values: from {A=1, B=2} to {A=1, B=3, C=4}
    // it gives B=3 and C=4. A property found only in before is not reported.
    std::vector<CKrPropertyChangedPtr> changes;
    for (const auto& [key, value] : after) {
        const auto it = before.find(key);
        if (it == before.end() || it->second != value)
            changes.push_back(KrNewRecord<CKrPropertyChangedImpl>(object, key, value, CKrVariant()));
    }
    return changes;
}

// The object must not be null. Two lists result: m_properties has the full state, from comparing
// with an empty snapshot, and m_nonDefault only what differs from a newly made object of the same
// class.
CKrObjectAddedImpl::CKrObjectAddedImpl(const OdDbObject* object)
    : m_class(object->isA()), m_handle(OdUInt64(object->getDbHandle()))
{
    const CKrPropertySnapshot after = KrBuildPropertySnapshot(object);
    m_properties = KrDiffPropertySnapshots(object, CKrPropertySnapshot(), after);
    CKrPropertySnapshot defaults;
    // A class that cannot make objects compares against no defaults.
    const OdRxObjectPtr fresh = object->isA()->constructor() ? object->isA()->create() : OdRxObjectPtr();
    if (fresh) {
        // Drawing defaults are applied to the fresh entity first, so that a new entity's current
        // layer or color does not count as a difference. This needs the object to be in a
        // database.
        if (auto* entity = OdDbEntity::cast(fresh.get()); entity && object->database())
            entity->setDatabaseDefaults(object->database());
        defaults = KrBuildPropertySnapshot(fresh.get());
    }
    m_nonDefault = KrDiffPropertySnapshots(object, defaults, after);
}

CKrObjectModifiedImpl::CKrObjectModifiedImpl(const OdDbObject* object)
    : m_class(object->isA()), m_handle(OdUInt64(object->getDbHandle()))
{
}

// m_snapshot must hold the state from before the change when this runs; compared with an empty
// one, all of the object's properties would count as changed. A second call replaces the earlier
// result.
void CKrObjectModifiedImpl::CollectChanges(const OdRxObject* object)
{
    m_changed = KrDiffPropertySnapshots(object, m_snapshot, KrBuildPropertySnapshot(object));
}

CKrActionRecordPtr CKrCustomActionImpl::clone() const
{
    return KrNewRecord<CKrCustomActionImpl>(m_kind, m_data);
}

const CKrCustomActionData& CKrCustomActionImpl::GetDataAt(int index) const
{
    // Throws std::out_of_range, not the OdError that selection steps throw, so a handler for
    // OdError does not catch it.
    if (index < 0 || index >= GetDataCount())
        throw std::out_of_range("invalid vector subscript");
    return m_data[std::size_t(index)];
}

// --- the attachment class --------------------------------------------------------

namespace {
// The class definition below receives this as its constructor, which lets the runtime create
// attachments from the class alone.
OdRxObjectPtr newAttachment()
{
    return OdRxObjectImpl<CKrObjectAttachment>::createObject();
}
} // namespace

KR_RX_DEFINE_MEMBERS_WITH_CONSTRUCTOR(CKrObjectAttachment, OdRxObject, OdString("nardek_actions"), &newAttachment)

void RegisterObjectAttachmentClass()
{
    // Registering twice is an error, so each call needs an UnregisterObjectAttachmentClass before
    // the next one.
    if (odrxFindClass(OdString("CKrObjectAttachment")))
        throw OdError(eAlreadyRegistered);
    CKrObjectAttachment::rxInit();
}

void UnregisterObjectAttachmentClass()
{
    // Throws when the class is not registered, so this may run only after a successful
    // registration.
    if (!odrxFindClass(OdString("CKrObjectAttachment")))
        throw OdError(eNotRegistered);
    CKrObjectAttachment::rxUninit();
}

// --- "action" elements -----------------------------------------------------------

CKrActionRecordPtr KrLoadActionElement(const CKrXmlElement& element)
{
    // The type words must match those the Save methods write. An unknown word gives null, which
    // KrLoadActionElements skips, so one strange action does not stop the others from loading.
    const QString type = element.attribute(QStringLiteral("type"));
    CKrActionRecordPtr record;
    if (type == QLatin1String("command"))
        record = KrNewRecord<CKrUserCommandImpl>();
    else if (type == QLatin1String("input"))
        record = KrNewRecord<CKrUserInteractionImpl>();
    else if (type == QLatin1String("selection"))
        record = KrNewRecord<CKrUserSelectionImpl>();
    else if (type == QLatin1String("property"))
        record = KrNewRecord<CKrPropertyChangedImpl>();
    else
        return CKrActionRecordPtr();
    // The saver is used without a null test: a class added to the branches above must also
    // implement CKrActionSaver.
    saverOf(record.get())->Load(element);
    return record;
}

void KrSaveActionElements(const CKrActionRecordArray& records, CKrXmlElement& parent)
{
    for (const CKrActionRecordPtr& record : records) {
        const CKrActionSaver* saver = saverOf(record.get());
        if (!saver)
            continue;
        // The element is filled before it joins the parent, so a record whose Save returns false
        // leaves nothing behind.
        auto element = std::make_unique<CKrXmlElement>(QStringLiteral("action"));
        if (saver->Save(*element))
            parent.append(std::move(element));
    }
}

CKrActionRecordArray KrLoadActionElements(const CKrXmlElement& parent)
{
    CKrActionRecordArray records;
    // The actions need not be direct children of parent: the first one found sets the level, and
    // only its siblings are read here. Actions nested inside a command are left to that command's
    // own Load, so they are not loaded twice.
    const CKrXmlElement* first = parent.firstDescendant(QStringLiteral("action"));
    if (!first || !first->parent())
        return records;
    const std::vector<CKrXmlElement*> siblings = first->parent()->childElements(QStringLiteral("action"));
    auto it = std::find(siblings.begin(), siblings.end(), first);
    for (; it != siblings.end(); ++it)
        if (CKrActionRecordPtr record = KrLoadActionElement(**it))
            records.append(record);
    return records;
}
