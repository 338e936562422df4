#pragma once
// The page dialog of printing: the resolution of the printed picture, the
// title, and whether the equations or a free text go under the picture.
// Made once with the main window and kept for the whole run; its edits keep
// their texts between prints, except the title, which is proposed afresh
// from the main window's caption each time the dialog is shown. Main thread.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TForm2;
}

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // The choices of the last OK.
    struct Choices {
        bool printEquations = true;
        QString title;
        QString subText;  // empty when the equations are printed
        int resolution = 1200;
    };

    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    const Choices& LastChoices() const { return choices_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnCreateDialog();
    void OnActivate();
    void OnOKButton();
    void OnCancelButton();

    std::unique_ptr<Ui::TForm2> ui;
    Choices choices_;
};
