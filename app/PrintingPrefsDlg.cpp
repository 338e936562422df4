#include "app/PrintingPrefsDlg.h"

#include "app/ExceptionBox.h"
#include "app/Printing.h"
#include "app/TextTable.h"
#include "ui_PrintingPrefsDlg.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent), ui(new Ui::TForm2) {
    ui->setupUi(this);
    move(1, 121);  // the layout's screen position, which its loader leaves out
    connect(ui->botonOK, &QPushButton::clicked, this, [this] { Guarded([this] { OnOKButton(); }); });
    connect(ui->Cancelar, &QPushButton::clicked, this, [this] { OnCancelButton(); });
    OnCreateDialog();
}

TForm2::~TForm2() = default;

void TForm2::OnCreateDialog() {
    ui->Label4->setText(LoadText(txtPixelsPerLine));
    ui->Label5->setText(LoadText(txtPutTitle));
    ui->FootText->setTitle(LoadText(txtTextUnderDrawing));
    const QStringList items = LoadText(txtEquationsOrText).split('\r');
    ui->FootTextItem0->setText(items.value(0));
    ui->FootTextItem1->setText(items.value(1));
}

// Proposed when the dialog is shown, not at every activation, so that a
// title typed before switching to another window and back stays.
void TForm2::showEvent(QShowEvent* event) {
    OnActivate();
    QDialog::showEvent(event);
}

void TForm2::OnActivate() {
    if (parentWidget()) ui->TitleEdit->setText(parentWidget()->window()->windowTitle());
}

void TForm2::OnOKButton() {
    choices_.printEquations = ui->FootTextItem0->isChecked();
    choices_.title = ui->TitleEdit->text();
    choices_.subText = choices_.printEquations ? QString() : ui->SubTextEdit->text();
    choices_.resolution = PrintResolution(ui->ResolutionEdit->text());
    ui->ResolutionEdit->setText(QString::number(choices_.resolution));
    accept();
}

void TForm2::OnCancelButton() { reject(); }
