// Menu commands of the C interface: programs gray out, check and query menu
// items, insert and remove menus of the menu bar, select cursor and image
// menus and evaluate DIESEL strings with the short commands legacy menu
// files use.
#include "KrDIESELParser.h"
#include "KrDocumentManager.h"
#include "KrSystemServices.h"
#include "KrServices.h"
#include "KrUIImpl.h"
#include "KrUIModel.h"
#include "OdError.h"
#include <QFileInfo>
#include <memory>

namespace {
// MenuCommand answers Done for an empty command, a DIESEL text or a mark query, and None whenever
// it runs to its end, even after it has changed a menu. Error stands for a malformed number, a
// missing "=" or an empty DIESEL result.
constexpr int kMenuCommandDone = 5100;
constexpr int kMenuCommandNone = 5000;
constexpr int kMenuCommandError = -5001;

// A position or item number of a command: a number of 1 or more, else 0.
int menuCommandNumber(const QString& text)
{
    // The conversion fails for empty, non-numeric and overflowing text, so 0 is the one invalid
    // answer: " 3 " gives 3, while "0", "-2" and "x" give 0.
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok && number >= 1 ? number : 0;
}

bool hasAliasIgnoringCase(CKrUIMenuItem* menu, const QString& alias)
{
    for (const CKrString& own : menu->GetAliases())
        if (own.compare(alias, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The last menu of the collection with the alias, ignoring case.
CKrUIMenuItem* lastMenuWithAlias(CKrUIMenuItemCollection* menus, const QString& alias)
{
    // The loop runs on after a match, so a later menu with the same alias replaces an earlier one.
    // A null collection gives null.
    CKrUIMenuItem* found = nullptr;
    for (unsigned i = 0; menus && i < menus->GetCount(); ++i)
        if (hasAliasIgnoringCase(menus->GetAt(i), alias))
            found = menus->GetAt(i);
    return found;
}

bool definitionHasId(CKrUIMenuItem* item, const QString& id)
{
    // An item without definition matches no id, so separators and the like can be passed in
    // unchecked.
    CKrUIItemDefinition* definition = item ? item->GetDefinition() : nullptr;
    return definition && definition->GetId().compare(id, Qt::CaseInsensitive) == 0;
}

CKrDocument* menuCommandDocument()
{
    // An OdError on the way to the active document counts as having no document, and DIESEL
    // strings are then evaluated with a null one.
    CKrSystemServices* services = GetKrSystemServices();
    try {
        return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}
} // namespace

// The first character, in upper case, picks the branch. A branch either does its work itself or
// only fills in the target, the value and `apply` for the shared part below. `result` is written
// by DIESEL strings and the mark queries alone; otherwise it keeps what the caller passed in.
int CKrUIImpl::MenuCommand(const CKrString& commandIn, CKrString& result)
{
    const QString command = commandIn;
    if (command.isEmpty())
        return kMenuCommandDone;
    const QChar section = command.at(0);
    const int equals = command.indexOf(QLatin1Char('='));
    QString value;
    CKrUIMenuItem* targetItem = nullptr;
    CKrUIMenuItem* targetMenu = nullptr;
    bool apply = false;
    // Positions in "P" commands count the menus of the current workspace. Without a workspace this
    // is null and these commands change nothing.
    CKrUIMenuItemCollection* bar = m_currentWorkspace ? m_currentWorkspace->GetMenus() : nullptr;

    if (section == QLatin1Char('M')) {
        // The parser gets the text from the first "$" on; what stands before it is dropped.
        const int dollar = command.indexOf(QLatin1Char('$'));
        if (dollar > 0) {
            CKrDIESELParser diesel(menuCommandDocument(), 0);
            result = diesel.ParseString(CKrString(command.mid(dollar)));
            return result.isEmpty() ? kMenuCommandError : kMenuCommandDone;
        }
    } else if (section == QLatin1Char('I') && equals >= 0) {
        // "I=grp.pics" only selects an image menu, as `value` stays empty; a following "I=*" puts
        // "*" into `value`, and the end of the method then shows the selection.
        const int dot = command.indexOf(QLatin1Char('.'), equals);
        if (dot < 0) {
            if (command.contains(QLatin1Char('*')))
                value = command.mid(equals + 1).trimmed();
        } else {
            m_selectedImageGroup = CKrString(command.mid(equals + 1, dot - equals - 1).trimmed());
            m_selectedImageMenu = CKrString(command.mid(dot + 1).trimmed());
            CKrUIGroup* group = m_selectedImageGroup.isEmpty() ? nullptr : GetGroup(m_selectedImageGroup);
            // The selection is replaced even when the group or menu does not exist. Clearing the
            // flag first keeps a later "*" from running a menu that was not found.
            m_imageMenuFound = false;
            CKrUIImageItemCollection* menus = group ? group->GetImageMenus() : nullptr;
            for (unsigned i = 0; menus && i < menus->GetCount() && !m_imageMenuFound; ++i)
                m_imageMenuFound = menus->GetAt(i)->GetName().compare(m_selectedImageMenu, Qt::CaseInsensitive) == 0;
        }
    } else if (section == QLatin1Char('P') && command.size() > 1 && command.at(1) == QLatin1Char('0') &&
               (command.size() == 2 || !command.at(2).isDigit())) {
        // "P0=grp.alias" selects the cursor menu and exactly "P0=*" pops it up. A digit after the
        // 0, as in "P01", leads to the menu bar branch instead.
        const int dot = command.indexOf(QLatin1Char('.'));
        if (dot >= 0 && equals >= 0 && dot > equals) {
            const QString groupName = command.mid(equals + 1, dot - equals - 1).trimmed();
            if (CKrUIGroup* group = GetGroup(CKrString(groupName)))
                if (CKrUIMenuItem* menu =
                        lastMenuWithAlias(group->GetContextMenus(), command.mid(dot + 1).trimmed())) {
                    // PopupCursorMenu looks the menu up again by this group name and UID. When the
                    // lookup here fails, the earlier selection stays.
                    m_cursorMenuGroup = group->GetName();
                    m_cursorMenuUid = menu->GetUID();
                }
        } else if (dot < 0 && command.size() == 4 && command.at(2) == QLatin1Char('=') &&
                   command.at(3) == QLatin1Char('*')) {
            PopupCursorMenu();
        }
    } else if (section == QLatin1Char('P')) {
        const int dot = command.indexOf(QLatin1Char('.'));
        const int plus = command.indexOf(QLatin1Char('+'));
        if (equals < 0)
            return kMenuCommandError;
        if (dot >= 0 && plus >= 0) {
            // Insertion, as in "P2=+grp.alias": position 2, group "grp", and the group's last menu
            // with the alias.
            const int position = menuCommandNumber(command.mid(1, equals - 1));
            if (!position)
                return kMenuCommandError;
            const int groupDot = command.indexOf(QLatin1Char('.'), plus);
            value = command.mid(equals + 1);
            CKrUIGroup* group = groupDot < 0 ? nullptr
                                             : GetGroup(CKrString(command.mid(plus + 1, groupDot - plus - 1).trimmed()));
            CKrUIMenuItem* menu =
                group ? lastMenuWithAlias(group->GetMenus(), command.mid(groupDot + 1).trimmed()) : nullptr;
            if (menu && bar) {
                // A menu already in the bar is not inserted a second time, and the bar is not
                // rebuilt.
                if (FindUIItemById(bar, menu->GetUID()))
                    return kMenuCommandNone;
                // Positions start at 1. With two menus in the bar, position 5 appends, position 3
                // inserts after the second menu, and position 1 passes null since no menu precedes
                // it.
                if (int(bar->GetCount()) < position - 1)
                    bar->Add(menu);
                else
                    bar->InsertAfter(position == 1 ? nullptr : bar->GetAt(unsigned(position - 2)), menu);
                RefreshMenus();
            }
        } else {
            int position = 0;
            int itemNumber = 0;
            // "P2.3=~" addresses the third item of the second menu, "P2=-" the second menu itself.
            // A dot after the "=" belongs to the value.
            if (dot >= 0 && dot < equals) {
                position = menuCommandNumber(command.mid(1, dot - 1));
                itemNumber = menuCommandNumber(command.mid(dot + 1, equals - dot - 1));
                // Below, item number 0 means the menu as a whole, so a bad number must be refused
                // here or the command would hit the menu instead of an item.
                if (!itemNumber)
                    return kMenuCommandError;
            } else {
                position = menuCommandNumber(command.mid(1, equals - 1));
            }
            if (!position)
                return kMenuCommandError;
            value = command.mid(equals + 1);
            // A position or item beyond the end leaves both targets null; the command then has no
            // effect but is not an error.
            if (bar && unsigned(position) <= bar->GetCount()) {
                CKrUIMenuItem* menu = bar->GetAt(unsigned(position - 1));
                if (itemNumber == 0)
                    targetMenu = menu;
                else if (unsigned(itemNumber) <= menu->GetItems()->GetCount())
                    targetItem = menu->GetItems()->GetAt(unsigned(itemNumber - 1));
            }
            apply = true;
        }
    } else if (section == QLatin1Char('G')) {
        // "Ggrp.id=~" splits into group "grp", id "id" and value "~". The "=" is searched for only
        // after the dot.
        const int dot = command.indexOf(QLatin1Char('.'));
        const int valueAt = dot < 0 ? -1 : command.indexOf(QLatin1Char('='), dot);
        if (dot >= 0 && valueAt >= 0) {
            const QString id = command.mid(dot + 1, valueAt - dot - 1).trimmed();
            value = command.mid(valueAt + 1);
            CKrUIGroup* group = GetGroup(CKrString(command.mid(1, dot - 1).trimmed()));
            CKrUIMenuItemCollection* menus = group ? group->GetMenus() : nullptr;
            // The first menu that matches ends the search. In each menu its own definition id is
            // tried first, then those of its direct items, then its aliases; deeper submenus are
            // not searched. An id match becomes the item to mark, an alias match the menu that "-"
            // removes.
            for (unsigned i = 0; menus && i < menus->GetCount() && !targetItem && !targetMenu; ++i) {
                CKrUIMenuItem* menu = menus->GetAt(i);
                if (definitionHasId(menu, id)) {
                    targetItem = menu;
                    break;
                }
                for (unsigned k = 0; k < menu->GetItems()->GetCount() && !targetItem; ++k)
                    if (definitionHasId(menu->GetItems()->GetAt(k), id))
                        targetItem = menu->GetItems()->GetAt(k);
                if (!targetItem && hasAliasIgnoringCase(menu, id))
                    targetMenu = menu;
            }
            apply = true;
        }
    }

    if (apply) {
        value = value.trimmed();
        if (targetItem && targetItem->IsEmpty()) {
            // The state is kept as a prefix of the item's name, and only the leading mark is
            // recognized: "~Open" yields "~", "Open" an empty mark.
            QString label = targetItem->GetName();
            const QString mark = label.startsWith(QLatin1Char('~'))     ? QStringLiteral("~")
                                 : label.startsWith(QLatin1String("!.")) ? QStringLiteral("!.")
                                                                          : QString();
            if (value == QLatin1String("?")) {
                result = CKrString(mark);
                return kMenuCommandDone;
            }
            if (value == QLatin1String("#?")) {
                // The answer is a command that can be sent again later: "P2.3=#?" on "~Open" gives
                // "P2.3=~", and on an unmarked item "P2.3=", which clears the mark.
                result = CKrString(command.left(command.size() - 2) + mark);
                return kMenuCommandDone;
            }
            // Setting a mark puts it before the label without taking off another one: "~" on
            // "!.Open" gives "~!.Open". An empty value takes off the leading mark only.
            if (value.isEmpty())
                label.remove(0, mark.size());
            else if (value == QLatin1String("~") && !label.startsWith(QLatin1Char('~')))
                label.prepend(QLatin1Char('~'));
            else if (value == QLatin1String("!.") && !label.startsWith(QLatin1String("!.")))
                label.prepend(QLatin1String("!."));
            // Rebuilding the bar is skipped when the item already has the wanted state, so
            // repeated commands cost little.
            if (label != targetItem->GetName()) {
                targetItem->SetName(CKrString(label));
                RefreshMenus();
            }
        } else if (targetMenu && !targetItem && value == QLatin1String("-") && bar && bar->Remove(targetMenu)) {
            RefreshMenus();
        }
    }

    // Any command that gets here shows the selected image menu for "*".
    if (value == QLatin1String("*") && m_imageMenuFound)
        if (CKrUIGroup* group = GetGroup(m_selectedImageGroup)) {
            // IMAGEMENU is given the base name of the group's file, not the group's name;
            // completeBaseName drops only the last suffix, so "main.v2.xml" gives "main.v2".
            const QString macro = QStringLiteral("^C^CIMAGEMENU;%1;%2;")
                                      .arg(QFileInfo(group->GetFileName()).completeBaseName(), m_selectedImageMenu);
            if (CKrSystemServices* services = GetKrSystemServices())
                services->ExecuteExpression(CKrString(macro));
        }
    return kMenuCommandNone;
}

// Runs the first image menu with the name, ignoring case, in the order of the groups, and hands
// the executed macro back in `text`. An empty name succeeds without doing anything; when no menu
// matches or the system services are absent, `text` stays empty and the result is an error.
int CKrUIImpl::CreateImageMenu(const CKrString& name, CKrString& text)
{
    text = CKrString();
    if (name.isEmpty())
        return kMenuCommandDone;
    // The iterator is owned here, so the early returns inside the loop release it too.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(GetGroups());
    for (; groups && !groups->IsDone(); groups->Next()) {
        CKrUIGroup* group = groups->Current();
        CKrUIImageItemCollection* menus = group ? group->GetImageMenus() : nullptr;
        for (unsigned i = 0; menus && i < menus->GetCount(); ++i) {
            if (menus->GetAt(i)->GetName().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            CKrSystemServices* services = GetKrSystemServices();
            if (!services)
                return kMenuCommandError;
            const QString macro = QStringLiteral("^C^CIMAGEMENU;%1;%2;")
                                      .arg(QFileInfo(group->GetFileName()).completeBaseName(), QString(name));
            text = CKrString(macro);
            services->ExecuteExpression(text);
            return kMenuCommandDone;
        }
    }
    return kMenuCommandError;
}
