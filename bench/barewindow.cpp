// barewindow: the yardstick of the start-up benchmark, a Qt widgets
// application that shows one empty main window and waits.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
