#include "Module1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOREL_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vantorel.svg")));
    Module1::Main();
    return QApplication::exec();
}
