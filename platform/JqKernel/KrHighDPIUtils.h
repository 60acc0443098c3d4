#pragma once
// The program's one measure of a screen's density: its logical dots per
// inch over 96 (1 on a screen of 96 dpi, 1.5 at 144 dpi).
class QScreen;
class QWidget;

class KrHighDPIUtils
{
public:
    // The factor of the primary screen; 1 without a GUI or a screen.
    static double GetDPIFactor();
    // The factor of the screen the widget is on (the primary screen for
    // none). JqKernel (widgets).
    static double GetDPIFactor(const QWidget* widget);
    // The factor of that screen (the primary one for null).
    static double GetScreenDPIFactor(const QScreen* screen);
    // A factor that stands for every screen's (tests); 0 gives the screens'
    // own back.
    static void SetDPIFactor(double factor);
};

// The wheel steps the user has turned but that no zoom has taken yet,
// shared by every view of the program: a step is 120 units, and a view
// keeps what is left of a partial step here for the next turn.
class CKrMouseWheelAccumulator
{
public:
    static CKrMouseWheelAccumulator& instance();
    // Adds the delta and answers the total now.
    int getAccumulatedDelta(int delta)
    {
        m_accumulated += delta;
        return m_accumulated;
    }
    void setAccumulatedDelta(int delta) { m_accumulated = delta; }

private:
    int m_accumulated = 0;
};
