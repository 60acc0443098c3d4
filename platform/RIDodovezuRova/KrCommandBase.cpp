/*
 * Transforms selected entities by a matrix, and makes or refreshes the attributes of block
 * references from the definitions in their blocks. Both attribute paths go through placeAttribute,
 * which copies the definition's fields by way of DXF groups in memory and then carries position,
 * height and rotation through the reference's block transform. The batch operations open their
 * targets before the first change, so a target that cannot be opened ends the call with nothing
 * altered.
 */
#include "KrCommandBase.h"
#include "OdDbDatabase.h"
#include "OdDbDxfFiler.h"
#include "OdDxfCodec.h"
#include "OdError.h"
#include "OdStreamBuf.h"
#include <cmath>
#include <string>
#include <vector>

bool CKrCommandBase::TransformSelectionSet(OdDbDatabase* database, const OdArray<OdDbObjectId>& ids,
                                           const OdGeMatrix3d& matrix, bool copies)
{
    if (!database || copies || ids.isEmpty())
        return false;
    // Holds every entity open for writing until the end; a null id, an id of another drawing or an
    // object that is no entity returns false before anything moves.
    OdArray<OdDbObjectPtr> objects;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr object;
        if (id.isNull() || id.database() != database || id.openObject(object, OdDb::kForWrite) != eOk
            || !OdDbEntity::cast(object.get()))
            return false;
        objects.push_back(object);
    }
    bool all = true;
    for (const OdDbObjectPtr& object : objects)
        all = OdDbEntity::cast(object.get())->transformBy(matrix) == eOk && all;
    return all;
}

namespace {

// The attribute's fields become the definition's: the definition's groups,
// as a drawing file holds them, read as an attribute's (its tag, flags,
// text and default value, style, sizes, layer and colour), without the
// prompt, the constant flag, a handle or an owner of its own.
void takeDefinitionFields(OdDbAttribute* attribute, const OdDbAttributeDefinition* definition)
{
    OdDxfTextCodec codec;
    codec.setup(OdDb::kDHL_CURRENT, OdString());
    OdSmartPtr<OdFlatMemStream> written = OdFlatMemStream::createNew();
    {
        OdDxfTagWriter writer(written.get(), codec, 16);
        OdDbDxfOutFiler out(writer, definition->database(), OdDb::kDHL_CURRENT);
        out.writeObject(definition);
        // Flushed before the stream's data is read below, so that no group is left in the writer.
        writer.flush();
    }
    const OdString name(QStringLiteral("(attribute definition)"));
    OdSmartPtr<OdFlatMemStream> source = OdFlatMemStream::createNew(written->data());
    OdDxfTagReader reader(source.get(), name);
    QByteArray groups;
    // The head is everything before the first subclass marker (code 100). Handle, owner and
    // application groups are dropped only there, because the same codes can mean something else
    // further on.
    bool head = true, inApplication = false, inDefinition = false;
    while (reader.next()) {
        const int code = reader.code();
        const std::string_view value = reader.value();
        // The first group, which names the object type, is replaced so that the rest reads as an
        // attribute.
        if (groups.isEmpty()) {
            odDxfAppendGroup(groups, 0, "ATTRIB");
            continue;
        }
        // Codes from 1000 up are extended data, which ends the object's own groups; none of it is
        // copied.
        if (code >= 1000)
            break;
        if (code == 100) {
            head = false;
            inDefinition = value == "AcDbAttributeDefinition";
            // Only the definition's own marker is renamed; the markers of the shared entity and
            // text parts pass through unchanged.
            odDxfAppendGroup(groups, 100, inDefinition ? std::string_view("AcDbAttribute") : value);
            continue;
        }
        if (head) {
            // A 102 group starting with "{" opens an application section and the next 102 closes
            // it; both and all between them are left out.
            if (code == 102)
                inApplication = !value.empty() && value.front() == '{';
            if (code == 102 || inApplication || code == 5 || code == 330)
                continue;
        }
        if (inDefinition && code == 3)
            continue;
        if (inDefinition && code == 70) {
            // Clears bit 2, the constant flag, and keeps the others: flags 6 become 4.
            odDxfAppendGroup(groups, 70, std::to_string(reader.integer() & ~OdInt64(2)));
            continue;
        }
        odDxfAppendGroup(groups, code, value);
    }
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew(groups);
    OdDxfTagReader again(bytes.get(), name);
    OdDbDxfInFiler in(definition->database(), name, OdDb::kDHL_CURRENT, codec);
    // Takes the leading type group off, so the filer receives only the groups after it.
    if (!again.next() || again.code() != 0)
        again.fail(eInvalidInput, QStringLiteral("no attribute"));
    while (again.next())
        in.addGroup(again);
    in.locateHandleAndOwner(5);
    in.readObject(attribute);
}

// The attribute of the definition, placed by the reference's block
// transform: points carried, height scaled and rotation turned with it.
// (The text keeps the definition's plane and width factor: references
// scale their blocks alike in X and Y and lie in the XY plane here.)
void placeAttribute(OdDbAttribute* attribute, const OdDbAttributeDefinition* definition, const OdGeMatrix3d& transform)
{
    // An attribute of the drawing records its fields for the undo first.
    if (attribute->isDBRO())
        attribute->assertWriteEnabled();
    // Must come first: it overwrites position, height and rotation with the definition's
    // untransformed values, which the lines below then replace.
    takeDefinitionFields(attribute, definition);
    attribute->setPosition(transform * definition->position());
    // The alignment point matters only for justified text; with both modes 0 the position alone
    // places it.
    if (definition->horizontalMode() != 0 || definition->verticalMode() != 0)
        attribute->setAlignmentPoint(transform * definition->alignmentPoint());
    const OdGeVector3d normal = definition->normal().isZeroLength() ? OdGeVector3d::kZAxis : definition->normal().normal();
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
    const double angle = definition->rotation();
    // The text's direction and its up direction are carried separately: the first gives the new
    // rotation, the length of the second the height factor. With rotation 0, height 2.5 and a
    // block scaled by 2 and turned 90 degrees about Z, they become (0,2,0) and (-2,0,0), giving
    // height 5 and rotation pi/2.
    const OdGeVector3d xAxis = transform * (toWorld * OdGeVector3d(std::cos(angle), std::sin(angle), 0.0));
    const OdGeVector3d yAxis = transform * (toWorld * OdGeVector3d(-std::sin(angle), std::cos(angle), 0.0));
    // A transform that flattens an axis gives no usable angle or scale, so the definition's height
    // and rotation stay.
    if (xAxis.isZeroLength() || yAxis.isZeroLength())
        return;
    attribute->setHeight(definition->height() * yAxis.length());
    const OdGeVector3d inPlane = OdGeMatrix3d::worldToPlane(normal) * xAxis;
    attribute->setRotation(std::atan2(inPlane.y, inPlane.x));
}

OdDbObjectId addAttribute(OdDbBlockReference* reference, const OdDbAttributeDefinition* definition)
{
    OdSmartPtr<OdDbAttribute> attribute = OdRxObjectImpl<OdDbAttribute>::createObject();
    // Filled in before it joins the reference, while it is not yet part of the drawing.
    placeAttribute(attribute.get(), definition, reference->blockTransform());
    return reference->appendAttribute(attribute.get());
}

} // namespace

std::vector<OdSmartPtr<OdDbAttributeDefinition>> CKrCommandBase::VariableDefinitions(const OdDbBlockTableRecord* block)
{
    std::vector<OdSmartPtr<OdDbAttributeDefinition>> definitions;
    for (const OdDbObjectId& id : block->entityIds()) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk)
            continue;
        // Constant definitions are left out, as their text is the same in every reference and
        // needs no attribute.
        if (auto* definition = OdDbAttributeDefinition::cast(object.get()); definition && !definition->isConstant())
            definitions.emplace_back(definition);
    }
    return definitions;
}

int CKrCommandBase::PreAttDefHandling(OdDbBlockTableRecordPtr block, OdDbBlockReferencePtr reference)
{
    if (!block || !reference)
        return 0;
    int made = 0;
    // Attributes the reference already has are not looked at, so a second call would add a second
    // set; SynchronizeAttributes is the one that matches existing ones.
    for (const auto& definition : CKrCommandBase::VariableDefinitions(block.get())) {
        addAttribute(reference.get(), definition.get());
        ++made;
    }
    return made;
}

bool CKrCommandBase::SynchronizeAttributes(const OdArray<OdDbObjectId>& references)
{
    if (references.isEmpty())
        return false;
    // Every reference and its block open first: one that does not leaves
    // all as they were.
    struct Target
    {
        OdDbObjectPtr reference;
        OdDbObjectPtr block;
    };
    std::vector<Target> targets;
    for (const OdDbObjectId& id : references) {
        Target target;
        if (id.isNull() || id.openObject(target.reference, OdDb::kForWrite) != eOk)
            return false;
        const auto* reference = OdDbBlockReference::cast(target.reference.get());
        if (!reference || reference->blockTableRecord().isNull()
            || reference->blockTableRecord().openObject(target.block) != eOk
            || !OdDbBlockTableRecord::cast(target.block.get()))
            return false;
        targets.push_back(target);
    }
    for (const Target& target : targets) {
        auto* reference = OdDbBlockReference::cast(target.reference.get());
        const auto definitions = CKrCommandBase::VariableDefinitions(OdDbBlockTableRecord::cast(target.block.get()));
        // Marks definitions already paired, so each serves one attribute and repeated tags pair up
        // in order. With definitions A and B and attributes "a" and "C", "a" is refreshed from A,
        // "C" is erased and B gets a new attribute.
        std::vector<bool> matched(definitions.size(), false);
        for (const OdDbObjectId& id : reference->attributeIds()) {
            OdDbObjectPtr object;
            if (id.openObject(object, OdDb::kForWrite) != eOk)
                continue;
            auto* attribute = OdDbAttribute::cast(object.get());
            if (!attribute)
                continue;
            size_t at = 0;
            while (at < definitions.size()
                   && (matched[at] || definitions[at]->tag().compare(attribute->tag(), Qt::CaseInsensitive) != 0))
                ++at;
            if (at == definitions.size()) {
                attribute->erase(true);
                continue;
            }
            matched[at] = true;
            // Saved first because placeAttribute replaces the text with the definition's default;
            // the user's value is put back afterwards.
            const OdString value = attribute->textString();
            placeAttribute(attribute, definitions[at].get(), reference->blockTransform());
            attribute->setTextString(value);
        }
        for (size_t at = 0; at < definitions.size(); ++at)
            if (!matched[at])
                addAttribute(reference, definitions[at].get());
    }
    return true;
}

int CKrInsertCommands::FlatShot(void* /*commandContext*/, OdDbBlockTableRecordPtr /*block*/,
                                CKrDocument* /*document*/, const CKrString& /*name*/,
                                const OdArray<OdDbEntityPtr>& /*entities*/)
{
    return eNotImplemented;
}
