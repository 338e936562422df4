#include "app/EditMenuTarget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QMenuBar>

EditMenuTarget::EditMenuTarget(QWidget* window) : window_(window) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) field->installEventFilter(this);
    Follow(QApplication::focusWidget());
}

void EditMenuTarget::Follow(QWidget* focused) {
    if (qobject_cast<QMenuBar*>(focused) || qobject_cast<QMenu*>(focused)) return;
    auto* field = qobject_cast<QLineEdit*>(focused);
    field_ = field && field->window() == window_ ? field : nullptr;
}

// A line edit drops its selection when the focus leaves it, unless it leaves
// for a popup or another window. The menu bar taking the keyboard is a leave
// of the popup's kind: the focus comes back when the menu closes, and Cut and
// Copy act on the selection meanwhile.
bool EditMenuTarget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(event)->reason() != Qt::MenuBarFocusReason)
        return false;
    QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(watched, &toPopup);
    return true;
}
