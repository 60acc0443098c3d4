/*
 * Translates between dimension arrow names and the blocks that draw them. Names are reduced to a
 * bare form, without outer spaces, one leading underscore and case, and looked up in one fixed
 * list of built-in names. getArrowId goes from name to block and adds a missing built-in block to
 * the drawing's block table; arrowName goes back from block to name.
 */
#include "OdDmUtil.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbSymbolTables.h"

namespace OdDmUtilLocal {
// Both "_Dot" and " dot " become "DOT"; just one underscore goes, so "__DOT" becomes "_DOT" and
// matches no built-in name.
QString dmBare(const OdString& name)
{
    QString bare = QString(name).trimmed();
    if (bare.startsWith(QLatin1Char('_')))
        bare.remove(0, 1);
    return bare.toUpper();
}
} // namespace OdDmUtilLocal

const OdArray<OdString>& OdDmUtil::builtInArrowNames()
{
    static const OdArray<OdString> names = [] {
        OdArray<OdString> made;
        for (const char* name : {"", "CLOSEDBLANK", "CLOSED", "DOT", "ARCHTICK", "OBLIQUE", "OPEN", "ORIGIN",
                                 "ORIGIN2", "OPEN90", "OPEN30", "DOTSMALL", "DOTBLANK", "SMALL", "BOXBLANK",
                                 "BOXFILLED", "DATUMBLANK", "DATUMFILLED", "INTEGRAL", "NONE"})
            made.push_back(OdString(name));
        return made;
    }();
    return names;
}

bool OdDmUtil::isBuiltInArrow(const OdString& name)
{
    const QString bare = OdDmUtilLocal::dmBare(name);
    for (const OdString& builtIn : builtInArrowNames())
        if (QString(builtIn) == bare)
            return true;
    return false;
}

OdString OdDmUtil::arrowName(const OdDbObjectId& blockId)
{
    if (blockId.isNull())
        return OdString();
    OdDbObjectPtr object = KrOpenForReadOrNull(blockId);
    const OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(object.get());
    if (!block)
        return OdString();
    const QString name = block->getName();
    // A user block such as "_MINE" keeps its underscore, since "MINE" is not in the list.
    if (name.startsWith(QLatin1Char('_')) && isBuiltInArrow(OdString(name)))
        return OdString(name.mid(1));
    return OdString(name);
}

OdDbObjectId OdDmUtil::getArrowId(const OdString& name, OdDbDatabase* database)
{
    if (!database)
        return OdDbObjectId();
    const QString bare = OdDmUtilLocal::dmBare(name);
    const bool builtIn = isBuiltInArrow(name);
    if (builtIn && bare.isEmpty())
        return OdDbObjectId();
    // For a built-in arrow "dot" looks for "_DOT"; a user name keeps its case.
    const OdString blockName = builtIn ? OdString(QLatin1Char('_') + bare) : OdString(QString(name).trimmed());
    OdDbObjectPtr table = database->getBlockTableId().openObject(OdDb::kForRead);
    const OdDbSymbolTable* blocks = OdDbSymbolTable::cast(table.get());
    if (!blocks)
        return OdDbObjectId();
    const OdDbObjectId found = blocks->getAt(blockName);
    if (!found.isNull() || !builtIn)
        return found;
    // The read opening is given up before the same table is opened for writing.
    table.release();
    OdDbObjectPtr writable = database->getBlockTableId().openObject(OdDb::kForWrite);
    OdDbSymbolTable* table2 = OdDbSymbolTable::cast(writable.get());
    if (!table2)
        return OdDbObjectId();
    OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    block->setName(blockName);
    return table2->add(block.get());
}
