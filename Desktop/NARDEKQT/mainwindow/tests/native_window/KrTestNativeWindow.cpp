// A window of another process for the control bar's cases: a native window
// filled with one colour; its id goes to standard output, and the program
// ends when it is killed or its argument (milliseconds) has passed.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setAttribute(Qt::WA_NativeWindow);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 255));
    window.setPalette(palette);
    window.resize(120, 90);
    window.show();
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    QTimer::singleShot(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30000, &app, &QApplication::quit);
    return app.exec();
}
