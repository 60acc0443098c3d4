/*
 * Runs a table of steps one after another on the calling thread; whether onFailure is set decides
 * if exceptions escape or are reported.
 */
#include "KrSteps.h"
#include "OdError.h"
#include <exception>

void KrRunSteps(const std::vector<CKrStep>& steps,
                const std::function<void(const char* step, const QString& error)>& onFailure)
{
    for (const CKrStep& step : steps) {
        if (!onFailure) {
            step.run();
            continue;
        }
        try {
            step.run();
        } catch (const OdError& e) {
            onFailure(step.name, e.description());
        } catch (const std::exception& e) {
            onFailure(step.name, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            // An exception of unknown type has no text, so only the step's name tells.
            onFailure(step.name, QString());
        }
    }
}
