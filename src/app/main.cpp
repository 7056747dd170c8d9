/*
 * Starts the Qt application, runs the program's startup with two data folders, then shows the main
 * form and enters the event loop. A startup failure is reported on standard error and in a dialog,
 * and the process exits with 1.
 */
#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <exception>
#include <iostream>
#include <string>

#include "startup.h"
#include "zb_errors.h"
#include "zorbetmain.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorbet"));
    try {
        // Data files: the working directory first, then the data folder beside the program.
        zb::RunStartup({QDir::currentPath().toStdString(),
                        (QCoreApplication::applicationDirPath() + QStringLiteral("/data")).toStdString()});
    } catch (const std::exception&) {
        // ErrorText is given the exception being handled, so it has to be called inside this catch
        // block.
        const std::string message = zb::ErrorText(std::current_exception());
        std::cerr << "Zorbet cannot start: " << message << '\n';
        QMessageBox::critical(nullptr, QStringLiteral("Zorbet"), QString::fromStdString(message));
        return 1;
    }
    TZorbetMainForm mainForm;
    mainForm.show();
    return app.exec();
}
