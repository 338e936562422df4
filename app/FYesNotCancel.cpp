#include "app/FYesNotCancel.h"

#include "app/TextTable.h"
#include "ui_FYesNotCancel.h"

TYesNotCancel::TYesNotCancel(QWidget* parent) : QDialog(parent), ui(new Ui::TYesNotCancel) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    move(539, 443);  // the layout's screen position, which its loader leaves out
    connect(ui->YesButton, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(ui->NoButton, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(ui->CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    OnCreateYesNotCancelDialog();
}

TYesNotCancel::~TYesNotCancel() = default;

// "No" keeps the caption of the layout; the other texts come from the table.
void TYesNotCancel::OnCreateYesNotCancelDialog() {
    setWindowTitle(LoadText(txtConfirmCaption));
    ui->MessageLabel->setText(LoadText(txtConfirmQuestion));
    ui->YesButton->setText(LoadText(txtConfirmYes));
    ui->CancelButton->setText(LoadText(txtConfirmCancel));
}
