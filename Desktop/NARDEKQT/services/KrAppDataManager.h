#pragma once
// The progress of the creation of the default application data (the
// first-run copy of the default files), shown above the splash screen.
#include <QDialog>

class QLabel;
class QProgressBar;
class QSplashScreen;

class CKrAppDataManager
{
public:
    virtual ~CKrAppDataManager() = default;
    // Remembers the splash screen (not owned).
    virtual void SetSplashScreen(QSplashScreen* splash) { m_splash = splash; }
    // Advance / show: only while the shown flag is set.
    virtual void Step() = 0;
    // Closes the window, repaints the splash screen, forgets it, resets the
    // counters and the shown flag and deletes the process-wide instance.
    virtual void Finish() = 0;
    virtual void Show() = 0;
    virtual void RepaintSplash();

    void SetStepCount(int count) { m_stepCount = count; }
    int GetStepCount() const { return m_stepCount; }
    int GetCurrentStep() const { return m_currentStep; }
    // Whether Show and Step act. Off unless turned on: the first-run copy
    // turns it on while a splash screen is up.
    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }
    QSplashScreen* GetSplashScreen() const { return m_splash; }

protected:
    int m_stepCount = 1;
    int m_currentStep = 1;
    bool m_shown = false;
    QSplashScreen* m_splash = nullptr;
};

class CKrAppDataManagerDlg : public QDialog, public CKrAppDataManager
{
    Q_OBJECT
public:
    CKrAppDataManagerDlg();
    void Step() override;
    void Finish() override;
    void Show() override;

    // The bar's value; -1 before Show built it.
    int GetProgressValue() const;

private:
    QProgressBar* m_bar = nullptr;
    QLabel* m_label = nullptr;
};

// The process-wide instance, created at the first call after none exists.
CKrAppDataManager* GetKrAppDataManager();
// Puts another instance in its place (null: none); the previous one is
// deleted. The slot owns what it holds.
void SetKrAppDataManager(CKrAppDataManager* manager);
