#pragma once
// Start-up and shut-down sequences as ordered tables of named steps. Each
// step is a call into the subsystem that owns it.
#include <QString>
#include <functional>
#include <vector>

struct CKrStep
{
    const char* name;
    std::function<void()> run;
};

// Runs the steps in their order. Without onFailure a step that throws
// ends the sequence (the exception goes to the caller); with it every step
// runs, and a failing one is handed to onFailure with its name and the
// error's text.
void KrRunSteps(const std::vector<CKrStep>& steps,
                const std::function<void(const char* step, const QString& error)>& onFailure = {});
