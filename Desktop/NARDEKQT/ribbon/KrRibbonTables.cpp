/*
 * Supplies the fixed identifiers of the block editor's toolbars and composes the lookup keys of
 * contextual tabs.
 */
#include "KrRibbonTables.h"

const QStringList& KrBlockEditorToolbars()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program's static objects are destroyed.
    static const QStringList toolbars = {
        QStringLiteral("ID_TbCustomBlockMain"),          QStringLiteral("ID_TbCustomBlockParameters"),
        QStringLiteral("ID_TbCustomBlockActions"),       QStringLiteral("ID_TbGeomConstraintsCB"),
        QStringLiteral("ID_TbDimConstraintsCB"),         QStringLiteral("ID_TbCustomBlockManageConstraints"),
        QStringLiteral("ID_TbCustomBlockParameterSets"), QStringLiteral("ID_TbCustomBlockVisibilityStates"),
    };
    return toolbars;
}

const QString kKrContextualTabPrefix = QStringLiteral("Ac");
const QString kKrContextualTabSuffix = QStringLiteral("Selected");

QString KrContextualTabKey(const QString& dxfClassName)
{
    // The whole key is upper-cased, not just the class name: "Insert" gives "ACINSERTSELECTED".
    return (kKrContextualTabPrefix + dxfClassName + kKrContextualTabSuffix).toUpper();
}
