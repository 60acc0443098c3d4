#pragma once
// The kernel's pop-up menu: a QMenu whose entries show their tool tips.
#include <QMenu>

class CKrMenu : public QMenu
{
public:
    explicit CKrMenu(QWidget* parent = nullptr) : QMenu(parent) { setToolTipsVisible(true); }
};
