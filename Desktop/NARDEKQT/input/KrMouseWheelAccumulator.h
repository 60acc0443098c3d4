#pragma once
// The wheel turns of the whole program not yet counted as a notch (120):
// high-resolution wheels and touch pads send smaller deltas, which add up
// here until they make a notch.
class CKrMouseWheelAccumulator
{
public:
    static int getAccumulatedDelta();
    static void setAccumulatedDelta(int delta);
};
