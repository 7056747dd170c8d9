#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <exception>
#include <iostream>

#include "startup.h"
#include "zorbetmain.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorbet"));
    try {
        // Data files: the working directory first, then the data folder beside the program.
        zb::RunStartup({QDir::currentPath().toStdString(),
                        (QCoreApplication::applicationDirPath() + QStringLiteral("/data")).toStdString()});
    } catch (const std::exception& e) {
        std::cerr << "Zorbet cannot start: " << e.what() << '\n';
        QMessageBox::critical(nullptr, QStringLiteral("Zorbet"), QString::fromStdString(e.what()));
        return 1;
    }
    TZorbetMainForm mainForm;
    mainForm.show();
    return app.exec();
}
