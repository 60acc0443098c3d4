/*
 * Holds the one registered factory in a function-local static, built at first use, so registering
 * works even during static initialisation.
 */
#include "KrLayoutRenameEditor.h"

namespace {
KrLayoutRenameEditorFactory& layoutRenameEditorFactory()
{
    static KrLayoutRenameEditorFactory factory;
    return factory;
}
} // namespace

void KrSetLayoutRenameEditorFactory(KrLayoutRenameEditorFactory factory)
{
    layoutRenameEditorFactory() = std::move(factory);
}

CKrLayoutRenameEditor* KrCreateLayoutRenameEditor(int tabIndex, QWidget* parent)
{
    const KrLayoutRenameEditorFactory& factory = layoutRenameEditorFactory();
    // An empty std::function would throw when called.
    return factory ? factory(tabIndex, parent) : nullptr;
}
