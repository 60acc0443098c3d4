#include "KrUIControls.h"
#include "KrUIItems.h"

namespace {
CKrGroupHandler* g_groupHandler = nullptr;
CKrTableUtils* g_tableUtils = nullptr;
} // namespace

CKrControlAction::CKrControlAction(QWidget* parent, CKrUIItemDefinition* definition, int kind)
    : QWidgetAction(parent), m_definition(definition), m_kind(kind)
{
    if (definition) {
        setText(definition->GetName());
        setToolTip(definition->GetDescription());
        setStatusTip(definition->GetDescription());
    }
    connect(this, &QAction::triggered, this, &CKrControlAction::Run);
}

void CKrControlAction::OnCommandRunning(bool running)
{
    if (IsDisabledOnCommand())
        setEnabled(!running);
}

void CKrControlAction::Run()
{
    if (m_definition && m_definition->GetContext())
        m_definition->GetContext()->Execute(m_definition);
}

bool CKrGroupHandler::canGroup(CKrDocument* document)
{
    return g_groupHandler && g_groupHandler->CanGroup(document);
}

bool CKrGroupHandler::canUngroup(CKrDocument* document)
{
    return g_groupHandler && g_groupHandler->CanUngroup(document);
}

void CKrGroupHandler::Register(CKrGroupHandler* handler)
{
    g_groupHandler = handler;
}

bool CKrTableUtils::IsSheetListTableMenuVisible(const OdDbObjectId& table, int firstRow, int firstColumn,
                                                int lastRow, int lastColumn)
{
    return g_tableUtils && g_tableUtils->SheetListTableMenuVisible(table, firstRow, firstColumn, lastRow, lastColumn);
}

bool CKrTableUtils::HasDataLink(const OdDbObjectId& table, int firstRow, int firstColumn, int lastRow,
                                int lastColumn)
{
    return g_tableUtils && g_tableUtils->TableHasDataLink(table, firstRow, firstColumn, lastRow, lastColumn);
}

void CKrTableUtils::Register(CKrTableUtils* utils)
{
    g_tableUtils = utils;
}
