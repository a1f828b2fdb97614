// The anchor of the start-up benchmark: a bare Qt Widgets program that shows
// one window and waits to be ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(400, 300);
    window.show();
    return app.exec();
}
