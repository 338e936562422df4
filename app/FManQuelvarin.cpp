#include "app/FManQuelvarin.h"

#include <QFile>
#include <QResizeEvent>

#include "app/TextTable.h"
#include "platform/Exception.h"
#include "ui_FManQuelvarin.h"

namespace {

// The manual is a resource of the program, in UTF-8, shown as plain text.
QString ManualText() {
    QFile file(":/manual.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) throw Exception("The manual cannot be read");
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// A window of its own, although the main window is its parent: closing the
// main window takes it along, and it never stands inside another window.
TManual::TManual(QWidget* parent) : QWidget(parent, Qt::Window), ui(new Ui::TManual) {
    ui->setupUi(this);
    layoutSize_ = size();
    layoutBox_ = ui->RichEdit1->geometry();
    move(250, 114);  // the layout's screen position, which its loader leaves out
    OnCreateForm();
}

TManual::~TManual() = default;

void TManual::OnCreateForm() {
    setWindowTitle(LoadText(txtManualCaption));
    ui->titleLabel->setText(LoadLabelText(txtProgramName));
    ui->PurposeLabel->setText(LoadLabelText(txtPurpose));
    ui->VersionLabel->setText(LoadLabelText(txtVersion));
    ui->authorLabel->setText(LoadLabelText(txtCredit));
    ui->ManualColonLabel->setText(LoadLabelText(txtManualColon));
    ui->RichEdit1->setPlainText(ManualText());
}

void TManual::resizeEvent(QResizeEvent* event) {
    const QSize grown = event->size() - layoutSize_;
    ui->RichEdit1->setGeometry(layoutBox_.adjusted(0, 0, grown.width(), grown.height()));
    QWidget::resizeEvent(event);
}
