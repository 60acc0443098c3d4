// The Wv API helper's shapes of the drawing's shape files, the names of
// block references and the block, attribute and transform operations.
#include "KrCommandBase.h"
#include "KrUtils.h"
#include "KrWvAPIHelperImpl.h"
#include "OdDbDrawables.h"
#include "OdError.h"
#include "OdFont.h"
#include "OdGiTextStyle.h"
#include <functional>

// Named: the unity build joins this file with others.
namespace kr_wvapi_shapes {

// Walks the drawing's shape files in table order (erased records left
// out) and their shapes in each file's order, until the visitor answers
// true. Throws OdError(eNotThatKindOfClass) for a shape file whose font is
// no shape font; a shape file that is not found has no shapes.
bool forEachShape(OdDbDatabase* database,
                  const std::function<bool(const OdDbObjectId&, OdUInt16, const OdString&)>& visit)
{
    // The database is used without a null test, so callers must check it first, as FindShapeByName
    // and GetShapeNames do.
    const OdDbObjectPtr tableObject = database->getTextStyleTableId().openObject();
    const auto* table = OdDbSymbolTable::cast(tableObject.get());
    // A failed cast gives the same false as a walk in which no visitor call answered true.
    if (!table)
        return false;
    for (const OdDbObjectId& id : table->recordIds()) {
        const OdDbObjectPtr object = id.openObject();
        const auto* style = OdDbTextStyleTableRecord::cast(object.get());
        // The text style table holds ordinary text styles beside the shape files, so each record
        // has to be asked which it is.
        if (!style || !style->isShapeFile())
            continue;
        OdGiTextStyle gi;
        giFromDbTextStyle(style, gi);
        if (!gi.getFont())
            continue;
        const auto* font = dynamic_cast<const OdShxFont*>(gi.getFont());
        if (!font)
            throw OdError(eNotThatKindOfClass);
        std::vector<OdUInt16> numbers;
        font->getAvailableShapes(numbers);
        // A true from the visitor ends the whole walk, not just this file, so later files are not
        // opened or checked for their font class. The id handed over is that of the style record,
        // and the shape number has meaning only together with it.
        for (OdUInt16 number : numbers)
            if (visit(id, number, font->getShapeName(number)))
                return true;
    }
    return false;
}

} // namespace kr_wvapi_shapes

bool CKrWvAPIHelperImpl::FindShapeByName(CKrString name, OdDbDatabasePtr database, OdDbObjectId& style,
                                         OdInt16& number)
{
    // Both outputs are reset before anything can fail, so a false result leaves a null id and the
    // number 0 rather than values from an earlier call.
    style = OdDbObjectId();
    number = 0;
    if (!database)
        return false;
    return kr_wvapi_shapes::forEachShape(database.get(),
                                         [&](const OdDbObjectId& id, OdUInt16 shape, const OdString& shapeName) {
                                             // The comparison ignores case and the first match
                                             // ends the walk. If two files hold "BOX" and "box",
                                             // the file earlier in the table supplies the result.
                                             if (shapeName.compare(name, Qt::CaseInsensitive) != 0)
                                                 return false;
                                             style = id;
                                             // The conversion keeps the 16 bits, so a shape number
                                             // above 32767 comes out negative: 40000 becomes
                                             // -25536. Converting back to OdUInt16 restores it.
                                             number = OdInt16(shape);
                                             return true;
                                         });
}

bool CKrWvAPIHelperImpl::GetShapeNames(OdDbDatabasePtr database, QStringList& names)
{
    names.clear();
    if (!database)
        return false;
    // The visitor answers false each time so that the walk covers all the files. Names come in
    // walk order and repeated ones stay; if a font throws, the list holds the names gathered up to
    // then.
    kr_wvapi_shapes::forEachShape(database.get(), [&](const OdDbObjectId&, OdUInt16, const OdString& shapeName) {
        names << CKrString(shapeName);
        return false;
    });
    // True means that the drawing was searched, even if the list is empty; false is returned for a
    // missing database.
    return true;
}

bool CKrWvAPIHelperImpl::IsShapeFile(const CKrString& fileName) { return CKrUtils::IsShapeFile(fileName); }

bool CKrWvAPIHelperImpl::IsDynBlockSupportEnabled() const { return CKrUtils::IsDynBlockSupportEnabled(); }

// An empty name stands for each failure on the way: a null id, an object that does not open, or
// one that is no block reference. The smart pointers stay in scope because the raw cast pointers
// refer to the objects they hold.
CKrString CKrWvAPIHelperImpl::GetBlockReferenceName(const OdDbObjectId& reference)
{
    if (reference.isNull())
        return CKrString();
    OdDbObjectPtr object;
    if (reference.openObject(object) != eOk)
        return CKrString();
    const auto* blockReference = OdDbBlockReference::cast(object.get());
    if (!blockReference)
        return CKrString();
    OdDbObjectPtr blockObject;
    if (blockReference->blockTableRecord().isNull() || blockReference->blockTableRecord().openObject(blockObject) != eOk)
        return CKrString();
    const auto* block = OdDbBlockTableRecord::cast(blockObject.get());
    if (!block)
        return CKrString();
    // This name is the fallback. The dynamic lookup below replaces it only when every step
    // succeeds and yields a non-empty name, so a failure there does not lose the plain name. For
    // example, a reference to *U12 made from the dynamic block Door returns Door.
    CKrString name(block->getName());
    if (IsDynBlockSupportEnabled()) {
        // A changed reference of a dynamic block shows the dynamic block's
        // name, not the anonymous block it refers to.
        OdDbObjectPtr dynamicObject;
        const OdDbObjectId dynamicId = CKrUtils::GetDynBlockId(reference);
        if (!dynamicId.isNull() && dynamicId.openObject(dynamicObject) == eOk)
            if (const auto* dynamic = OdDbBlockTableRecord::cast(dynamicObject.get())) {
                const CKrString dynamicName = CKrUtils::GetDynBlockName(dynamic);
                if (!dynamicName.isEmpty())
                    name = dynamicName;
            }
    }
    return name;
}

bool CKrWvAPIHelperImpl::TransformObjects(CKrDatabase* database, const OdArray<OdDbObjectId>& ids,
                                          const OdGeMatrix3d& matrix)
{
    return CKrCommandBase::TransformSelectionSet(database, ids, matrix, false);
}

int CKrWvAPIHelperImpl::HandleAttributeDefinitions(OdDbBlockTableRecordPtr block, OdDbBlockReferencePtr reference)
{
    return CKrCommandBase::PreAttDefHandling(block, reference);
}

bool CKrWvAPIHelperImpl::SynchronizeBlockAttributes(const OdArray<OdDbObjectId>& references)
{
    return CKrCommandBase::SynchronizeAttributes(references);
}

CKrString CKrWvAPIHelperImpl::GenerateUniqueBlockName(OdDbDatabase* database)
{
    return CKrUtils::GenerateUniqueBlockName(database);
}

int CKrWvAPIHelperImpl::FlatShot(OdDbBlockTableRecordPtr block, CKrDocument* document,
                                 const OdArray<OdDbEntityPtr>& entities)
{
    // The null first argument and the empty string are fixed here, since this method's callers
    // have no parameters for them.
    return CKrInsertCommands::FlatShot(nullptr, block, document, CKrString(), entities);
}

CKrString CKrWvAPIHelperImpl::GetUnitsScaleText(OdDb::UnitsValue units)
{
    return CKrUtils::GetStringForUnitScalingFactorShort(units);
}
