#pragma once
// Helpers of the window tests: the application object, controls found by
// their object names, and answers given to modal dialogs the code opens.
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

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

// Runs `answer` on the next modal dialog as soon as it is shown, unless
// context is destroyed first.
void AnswerNextModal(QObject* context, std::function<void(QWidget*)> answer);
