// The LISP engine's speed (not a test): the time of a recursive (fib 25)
// and of making one engine, best of a few runs each.
//
// lispbench [runs]
#include "KrLispEngine.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {
class QuietHost : public krlisp::Host
{
public:
    void print(const QString&) override {}
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QuietHost host;

    double create = 1e9;
    for (int r = 0; r < runs; ++r) {
        constexpr int kEngines = 200;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kEngines; ++i)
            krlisp::Engine engine(host);
        create = std::min(create, timer.nsecsElapsed() / 1e6 / kEngines);
    }

    krlisp::Engine engine(host);
    engine.evaluateText(QStringLiteral("(defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))"));
    double fib = 1e9;
    QString value;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        const krlisp::Outcome outcome = engine.evaluateText(QStringLiteral("(fib 25)"));
        fib = std::min(fib, timer.nsecsElapsed() / 1e6);
        value = engine.print(outcome.value);
    }
    std::printf("(fib 25) = %s in %.2f ms (goal: under 40 ms)\n", qPrintable(value), fib);
    std::printf("one engine made in %.3f ms (goal: under 1 ms)\n", create);
    return 0;
}
