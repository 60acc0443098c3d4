// A drag source of the screen cases, as a file manager is one: a small
// window titled "drag source" whose left-button press starts a drag of the
// files named as arguments (copy, move or link); it prints the action the
// drop answered and stays until it is ended.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {
class Source : public QWidget
{
public:
    QList<QUrl> urls;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(urls);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("dropped %d\n", int(action));
        std::fflush(stdout);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Source source;
    for (const QString& file : app.arguments().mid(1))
        source.urls << QUrl::fromLocalFile(file);
    source.setWindowTitle(QStringLiteral("drag source"));
    source.setGeometry(0, 0, 60, 60);
    source.show();
    return app.exec();
}
