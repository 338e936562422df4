#include "app/Application.h"

#include <QApplication>
#include <QFont>
#include <clocale>

void InitializeApplication(QApplication& app) {
    app.setApplicationName("Quelvarin");
    // The layouts name the fonts of the system they were drawn on; these are
    // the faces of the same metrics, or of the same kind, found here.
    QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "DejaVu Serif"});
    QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono"});
    for (const char* sans : {"MS Sans Serif", "Tahoma", "Trebuchet MS"})
        QFont::insertSubstitutions(sans, {"Liberation Sans", "DejaVu Sans"});
    // The application object has taken the user's locale; numbers are read
    // and written with '.' whatever it says, so the C library must use '.'.
    std::setlocale(LC_NUMERIC, "C");
}
