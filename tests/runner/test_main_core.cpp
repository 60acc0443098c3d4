// Runs the doctest cases of a folder that uses no widgets inside a
// QCoreApplication, in the runner's own folders.
#include "KrTestSandbox.h"
#include "KrTestSystemSettings.h"
#include <QCoreApplication>
#include <doctest/doctest.h>

int main(int argc, char** argv)
{
    KrEnterTestSandbox(argv);
    KrUseSandboxSystemSettings();
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        doctest::Context context;
        context.applyCommandLine(argc, argv);
        status = context.run();
    }
    KrSetTestSandboxResult(status);
    return status;
}
