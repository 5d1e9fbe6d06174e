#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarnik 1.5"));
    QLabel label(QStringLiteral("Zarnik"));
    label.show();
    return QApplication::exec();
}
