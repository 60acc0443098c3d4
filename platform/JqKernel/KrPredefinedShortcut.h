#pragma once
// The fixed function keys F1 to F12: a shortcut for one plain key on a
// window, named with the key's portable text ("F2"), whose activation runs
// the key's fixed function. Accelerators that claim such a key replace it
// on a window; when the accelerator goes, the fixed key comes back.
#include <QShortcut>
#include <functional>

class CKrPredefinedShortcut : public QShortcut
{
    Q_OBJECT
public:
    // What activating a fixed key does (by its key code).
    using KeyFunction = std::function<void(int key)>;

    CKrPredefinedShortcut(int key, QWidget* window, const char* member = nullptr,
                          const char* ambiguousMember = nullptr,
                          Qt::ShortcutContext context = Qt::WindowShortcut);
    int GetKey() const { return m_key; }

    // The function of the fixed keys; none runs nothing.
    // The user-input library installs the functions of F1 to F12
    // (KrRegisterPredefinedShortcutKeys).
    static void SetKeyFunction(KeyFunction function);

private slots:
    void Run();

private:
    int m_key;
};
