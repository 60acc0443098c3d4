// Runs the doctest cases of one folder inside a QApplication, as they run
// inside velmc with the /ut switch.
#include <QApplication>
#include <doctest/doctest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    doctest::Context context;
    context.applyCommandLine(argc, argv);
    return context.run();
}
