/*
 * Shows an unexpected exception's text in an error box over the active window.
 */
#include "app/ExceptionBox.h"

#include <QApplication>
#include <QMessageBox>

void ShowExceptionBox(const std::exception& e) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), QString::fromUtf8(e.what()));
}
