// Runs the doctest cases of one folder inside a QApplication, as they run
// inside velmc with the /ut switch, in the runner's own folders.
#include "KrTestSandbox.h"
#include "KrTestSystemSettings.h"
#include <QApplication>
#include <doctest/doctest.h>

int main(int argc, char** argv)
{
    KrEnterTestSandbox(argv);
    KrUseSandboxSystemSettings();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int status = 0;
    {
        QApplication app(argc, argv);
        doctest::Context context;
        context.applyCommandLine(argc, argv);
        status = context.run();
    }
    KrSetTestSandboxResult(status);
    return status;
}
