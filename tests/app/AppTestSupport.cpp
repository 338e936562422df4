#include "tests/app/AppTestSupport.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include "app/Application.h"

QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* created = new QApplication(argc, argv);
        InitializeApplication(*created);
        return created;
    }();
    return *app;
}

QImage Shot(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void AnswerNextModal(QObject* context, std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, context, [context, answer] {
        if (QWidget* dialog = QApplication::activeModalWidget()) answer(dialog);
        else AnswerNextModal(context, answer);
    });
}

// The font library keeps caches for the whole run that the leak checker of
// the sanitizer build reports at exit; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The toolkit's plugins are loaded at run time and keep thread-local data in
// blocks that the C library takes from malloc. This compiler's sanitizer
// runtime watches those blocks through __tls_get_addr, and takes one that
// happens to start 16 bytes into a page for the layout of C libraries before
// 2.25: it reads a bogus address and size from the bytes ahead of the block,
// and the leak checker crashes scanning them, after every test has passed.
// Unwatched, the blocks are still scanned, as the heap blocks they are.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

void ClickButton(QWidget* dialog, const char* name) {
    auto* button = dialog->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void AcceptFile(QWidget* dialog, const QString& path) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr) << "a file dialog for " << path.toStdString();
    files->selectFile(path);
    // Shown again, the dialog keeps the name typed before for a file that
    // its filter hides; the name is typed over it.
    if (auto* name = files->findChild<QLineEdit*>("fileNameEdit")) name->setText(QFileInfo(path).fileName());
    static_cast<QDialog*>(files)->accept();  // public through the base class
}

void RejectFileDialog(QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr) << "a file dialog";
    files->reject();
}
