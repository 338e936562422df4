// The program: the application object, the main window, the message loop.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "app/Application.h"
#include "app/FQuelvarin.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InitializeApplication(app);
    TQuelvarin* window = nullptr;
    try {
        window = new TQuelvarin;
    } catch (const std::exception& e) {
        // Nothing can run without the main window: say why, and fail.
        std::fprintf(stderr, "Quelvarin cannot start: %s\n", e.what());
        QMessageBox::critical(nullptr, "Quelvarin", QString::fromUtf8(e.what()));
        return 1;
    }
    // Closing the main window ends the program, whatever other windows show.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->show();
    return app.exec();
}
