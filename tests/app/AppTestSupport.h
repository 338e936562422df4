#pragma once
// Helpers of the window tests: the application object, controls found by
// their object names, answers given to modal dialogs the code opens, and a
// fixture holding one shown main window.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "app/FQuelvarin.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"

QApplication& TestApplication();

// Failure messages show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

template <typename T>
T* Control(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(name);
    if (!control) ADD_FAILURE() << "no control named " << name;
    return control;
}

// What the widget shows, as 0x00RRGGBB pixel words.
QImage Shot(QWidget* widget);
inline uint32_t PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// How many pixels of image are of colour.
inline int CountPixels(const QImage& image, uint32_t colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += PixelAt(image, x, y) == colour;
    return count;
}

// How many pixels differ between two pictures; all of them where the sizes differ.
inline int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Where a mesh normal fails, the Veronese drawer takes a random nearby
// parameter instead, which may move a few pixels from one drawing of the
// same picture to the next.
constexpr int fewPixels = 16;

// Types `text` over the whole content of `field`, key by key.
inline void Type(QLineEdit* field, const char* text) {
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A mouse event as the window system delivers it to target: `button` is the
// one that changed, `buttons` those held during the event.
inline void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers keys = {}) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, keys);
    QApplication::sendEvent(target, &event);
}

// Runs `answer` on the next modal dialog as soon as it is shown, unless
// context is destroyed first.
void AnswerNextModal(QObject* context, std::function<void(QWidget*)> answer);

// Answers to a modal dialog: a click on its push button `name`; a file
// dialog that accepts `path`; a file dialog cancelled.
void ClickButton(QWidget* dialog, const char* name);
void AcceptFile(QWidget* dialog, const QString& path);
void RejectFileDialog(QWidget* dialog);

// One shown main window, with the controls most tests reach for.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        TestApplication();
        Restart();
    }

    // A fresh window; the old one goes first, since one window at a time
    // owns the coordinate evaluators.
    void Restart() {
        window.reset();
        window = std::make_unique<TQuelvarin>();
        window->show();
    }

    QLineEdit* Field(const char* name) { return Control<QLineEdit>(*window, name); }
    // Writes each text into the field of that name, as typing would leave it.
    void SetInput(const std::vector<std::pair<const char*, const char*>>& fields) {
        for (const auto& [name, text] : fields) Field(name)->setText(text);
    }
    QAction* Item(const char* name) { return Control<QAction>(*window, name); }  // a menu item
    QString Status() { return Control<QStatusBar>(*window, "InfoBar")->currentMessage(); }
    void Enter() { QTest::mouseClick(Control<QPushButton>(*window, "EnterButton"), Qt::LeftButton); }
    // Until no focal-locus picture is on its way; false when one still is
    // after `milliseconds`.
    static bool FocalPictureSettled(int milliseconds = 30000) {
        return QTest::qWaitFor([] { return !implicitRenderer.busy; }, milliseconds);
    }

    std::unique_ptr<TQuelvarin> window;
};
