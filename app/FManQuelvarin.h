#pragma once
// The manual window: the program's name, version, purpose and credit over
// the manual, a fixed monospaced text that the user scrolls through. It is
// made hidden with the main window and shown, not modal, by File > Manual;
// closing it hides it until it is asked for again. Main thread only.
#include <QRect>
#include <QSize>
#include <QWidget>
#include <memory>

namespace Ui {
class TManual;
}

class TManual : public QWidget {
    Q_OBJECT
public:
    // The hidden window with its layout, labels and manual text. Throws
    // Exception when a text is missing from the table or the resources.
    explicit TManual(QWidget* parent = nullptr);
    ~TManual() override;

protected:
    // The manual's box keeps its distance to all four edges of the window.
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnCreateForm();
    std::unique_ptr<Ui::TManual> ui;
    // The layout's client area and the manual's box in it, from which the
    // box keeps its margins.
    QSize layoutSize_;
    QRect layoutBox_;
};
