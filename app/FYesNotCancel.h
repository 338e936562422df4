#pragma once
// The save prompt: asks whether the changed document is to be saved before
// the main window closes. exec() returns one of the three results below.
#include <QDialog>
#include <memory>

namespace Ui {
class TYesNotCancel;
}

class TYesNotCancel : public QDialog {
    Q_OBJECT
public:
    // The platform's answer codes, kept so that callers read like the question.
    enum Result { mrCancel = 2, mrYes = 6, mrNo = 7 };

    explicit TYesNotCancel(QWidget* parent = nullptr);
    ~TYesNotCancel() override;

private:
    void OnCreateYesNotCancelDialog();
    std::unique_ptr<Ui::TYesNotCancel> ui;
};
