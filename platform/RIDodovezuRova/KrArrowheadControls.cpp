/*
 * Fills a combo box with arrowhead names and runs a dialog that picks a block of the drawing as
 * one more. reload() has to run before setCurrentValue(), which searches the filled entries by
 * data or by text. The dialog collects the block names once, in its constructor, and writes the
 * pick through a reference into the caller's string, which therefore has to outlive the dialog. A
 * process-wide answer function can take the place of the dialog's event loop.
 */
#include "KrArrowheadControls.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbSymbolTables.h"
#include "OdDmUtil.h"
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace KrArrowheadLocal {
QString arrowText(const char* text)
{
    // The text is translated at each call, so a later reload() follows a translator installed in
    // the meantime.
    return QCoreApplication::translate("CKrQtArrowheadComboBox", text);
}

// The display texts of the built-in arrows, in the order of their names.
const char* const kArrowTexts[] = {"Closed filled", "Closed blank", "Closed", "Dot", "Architectural tick",
                                   "Oblique", "Open", "Origin indicator", "Origin indicator 2", "Right angle",
                                   "Open 30", "Dot small", "Dot blank", "Dot small blank", "Box", "Box filled",
                                   "Datum triangle", "Datum triangle filled", "Integral", "None"};

CKrDlgDimStyleUserArrow::Answer& arrowAnswer()
{
    // Returned by reference, so that SetAnswer() assigns the same object that exec() tests and
    // calls.
    static CKrDlgDimStyleUserArrow::Answer answer;
    return answer;
}
} // namespace KrArrowheadLocal
using namespace KrArrowheadLocal;

CKrQtArrowheadComboBox::CKrQtArrowheadComboBox(QWidget* parent) : CKrQtComboBox(parent, nullptr, {})
{
}

QString CKrQtArrowheadComboBox::getUserArrowName()
{
    return arrowText("User Arrow...");
}

void CKrQtArrowheadComboBox::reload()
{
    // Clearing and refilling moves the current index; without the blocker, listeners would take
    // that for a choice by the user.
    const QSignalBlocker blocker(this);
    clear();
    m_names.clear();
    const OdArray<OdString>& names = OdDmUtil::builtInArrowNames();
    // Names and texts are paired by index alone: the table holds 20 texts, so the name list must
    // keep the same order and be no longer than that.
    for (size_t i = 0; i < names.size(); ++i) {
        const QString text = arrowText(kArrowTexts[i]);
        addItem(text, QString(names[i]));
        m_names.insert(text, QString(names[i]));
    }
    // This entry carries no data and stays out of m_names, so a lookup there by its text finds
    // nothing.
    addItem(getUserArrowName());
}

void CKrQtArrowheadComboBox::setCurrentValue(const OdDbObjectId& blockId)
{
    const QString name = OdDmUtil::arrowName(blockId);
    if (blockId.isNull() || OdDmUtil::isBuiltInArrow(OdString(name))) {
        // findData() compares exactly, letter case included, hence the upper case. A miss gives
        // -1, which leaves no entry current.
        setCurrentIndex(findData(name.toUpper()));
        return;
    }
    int index = findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        const int user = findText(getUserArrowName());
        // The new name takes the place of "User Arrow...", which moves down and stays last. With
        // 20 built-in arrows the first user block goes in at 20 and the entry moves to 21. In a
        // list not filled yet the name is appended.
        index = user < 0 ? count() : user;
        insertItem(index, name);
    }
    setCurrentIndex(index);
}

CKrDlgDimStyleUserArrow::CKrDlgDimStyleUserArrow(OdDbDatabase* database, QString& name, int helpId, QWidget* parent)
    : QDialog(parent), m_name(name), m_helpId(helpId)
{
    setWindowTitle(QCoreApplication::translate("CKrDlgDimStyleUserArrow", "Select Custom Arrow Block"));
    m_list = new QListWidget(this);
    if (database) {
        OdDbObjectPtr table = database->getBlockTableId().openObject(OdDb::kForRead);
        if (const OdDbSymbolTable* blocks = OdDbSymbolTable::cast(table.get()))
            for (const OdDbObjectId& id : blocks->recordIds()) {
                // The smart pointer has to live as long as the plain block pointer taken from it
                // below.
                OdDbObjectPtr object = KrOpenForReadOrNull(id);
                const OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(object.get());
                // A record that did not open, or is no block, gives null here and is skipped like
                // a layout.
                if (!block || block->isLayout())
                    continue;
                const QString blockName = block->getName();
                // Anonymous blocks, the built-in arrows' blocks and those of
                // external references are not offered.
                if (blockName.startsWith(QLatin1Char('*')) || blockName.startsWith(QLatin1Char('_')) ||
                    blockName.contains(QLatin1Char('|')))
                    continue;
                m_list->addItem(blockName);
            }
    }
    // The first block is preselected, so OK has something to accept unless the list is empty.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through Accept() and not QDialog::accept(), so the name is stored before the dialog
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

QStringList CKrDlgDimStyleUserArrow::Blocks() const
{
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i)
        names << m_list->item(i)->text();
    return names;
}

bool CKrDlgDimStyleUserArrow::Choose(const QString& name)
{
    // Without the case-sensitive flag the match ignores letter case: "tick" finds "TICK". A miss
    // leaves the current row as it was.
    const QList<QListWidgetItem*> found = m_list->findItems(name, Qt::MatchFixedString);
    if (found.isEmpty())
        return false;
    m_list->setCurrentItem(found.first());
    return true;
}

void CKrDlgDimStyleUserArrow::Accept()
{
    // Without a block there is nothing to accept.
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    m_name = item->text();
    done(QDialog::Accepted);
}

int CKrDlgDimStyleUserArrow::exec()
{
    if (arrowAnswer()) {
        const int result = arrowAnswer()(*this);
        // The answer function may only have called Choose(), so the name is stored here, as
        // Accept() would do it.
        if (result == QDialog::Accepted && m_list->currentItem())
            m_name = m_list->currentItem()->text();
        // Acceptance without a current block counts as a rejection, and so does every other result
        // code; the caller's string is then not written here.
        return result == QDialog::Accepted && m_list->currentItem() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }
    return QDialog::exec();
}

void CKrDlgDimStyleUserArrow::SetAnswer(Answer answer)
{
    // The function stays in force for all later dialogs until it is replaced.
    arrowAnswer() = std::move(answer);
}
