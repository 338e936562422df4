#include "tests/app/AppTestSupport.h"

#include <QThreadPool>
#include <QTimer>

#include <cstdlib>

#include "app/Application.h"

QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* created = new QApplication(argc, argv);
        InitializeApplication(*created);
        // The application object lives for the whole run; the threads the
        // toolkit pools for printing are ended before the exit handlers that
        // come after this one (the sanitizer's leak check among them), which
        // must not find threads still ending.
        std::atexit([] { QThreadPool::globalInstance()->waitForDone(); });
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
