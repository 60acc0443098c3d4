#pragma once
// The kernel's dialog base and dialog button box.
#include <QDialog>
#include <QDialogButtonBox>

class CKrDialog : public QDialog
{
    Q_OBJECT
public:
    // kernelStyle: the dialog follows the kernel's dialog look; with the dark
    // dialog style in use (KrProductStyle::IsDarkStyleDialogUsed) it gets the
    // dynamic property "styleclass" = "darkDialog".
    explicit CKrDialog(QWidget* parent = nullptr, bool kernelStyle = true, Qt::WindowFlags flags = Qt::WindowFlags());
    bool HasKernelStyle() const { return m_kernelStyle; }
    // The settings group that dialogs keep their state under in the current
    // profile ("dialog_data/"; a dialog's own group follows it: its object
    // name).
    static QString GetGroupName() { return QStringLiteral("dialog_data/"); }
    // The help topic of the dialog; 0 for none.
    virtual int GetHelpId() const { return 0; }

private:
    bool m_kernelStyle;
};

class CKrQtDialogButtonBox : public QDialogButtonBox
{
    Q_OBJECT
public:
    explicit CKrQtDialogButtonBox(QWidget* parent = nullptr) : QDialogButtonBox(parent) {}
};
