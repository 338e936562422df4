#pragma once
// The edit field that the Edit menu acts on: the line edit of a window that
// has the focus. When the menu bar takes the keyboard (Alt), the focus moves
// to it and on into its menus; the field that had the focus stays the one the
// menu acts on, and keeps its selection, as it does when the menu is opened
// with the mouse.
#include <QLineEdit>
#include <QObject>
#include <QPointer>

class EditMenuTarget : public QObject {
    Q_OBJECT
public:
    // Follows the focus among the line edits that window holds now.
    explicit EditMenuTarget(QWidget* window);

    // The field, or null when the focus is on no line edit of the window.
    QLineEdit* Field() const { return field_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow(QWidget* focused);

    QWidget* window_;
    QPointer<QLineEdit> field_;
};
