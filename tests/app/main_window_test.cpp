// The main window as a user meets it: start-up state, the Enter request and
// its failures, typing the point, closing with and without changes.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "app/FQuelvarin.h"
#include "app/TextTable.h"
#include "platform/Exception.h"
#include "tests/app/AppTestSupport.h"

namespace {

constexpr uint32_t background = 0xDDDDFF;
constexpr uint32_t white = 0xFFFFFF;

class MainWindow : public ::testing::Test {
protected:
    MainWindow() {
        TestApplication();
        window = std::make_unique<TQuelvarin>();
        window->show();
    }

    QLineEdit* Field(const char* name) { return Control<QLineEdit>(*window, name); }
    QString Status() { return Control<QStatusBar>(*window, "InfoBar")->currentMessage(); }
    QImage Panel() { return Shot(Control<QWidget>(*window, "MainBox")); }
    void Enter() { QTest::mouseClick(Control<QPushButton>(*window, "EnterButton"), Qt::LeftButton); }
    void SetField(const char* name, const QString& text) { Field(name)->setText(text); }

    std::unique_ptr<TQuelvarin> window;
};

// ---------------------------------------------------------------------------
// Start-up

TEST_F(MainWindow, StartsWithTheDefaultInputAndNothingRead) {
    EXPECT_EQ(window->windowTitle(), "Quelvarin");
    const std::pair<const char*, const char*> fields[] = {
        {"x1Edit", "u"},        {"x2Edit", "v"},         {"x3Edit", "w"},
        {"x4Edit", "u^2 + v^2 - w^2"}, {"x5Edit", "u^2 - v^2 + w^2"}, {"x6Edit", "u v w"},
        {"uMinEdit", "-sqrt(2)"}, {"uMaxEdit", "sqrt(2)"}, {"vMinEdit", "-sqrt(2)"},
        {"vMaxEdit", "sqrt(2)"}, {"wMinEdit", "-2"},      {"wMaxEdit", "2"},
        {"uEdit", "0.1"},       {"vEdit", "-0.2"},       {"wEdit", "0"},
    };
    for (const auto& [name, text] : fields) EXPECT_EQ(Field(name)->text(), text) << name;
    EXPECT_TRUE(Status().isEmpty());
    EXPECT_FALSE(window->alreadyParsed);
    EXPECT_FALSE(window->dirty);
}

TEST_F(MainWindow, ValueListHasItsTitlesAndRowNames) {
    auto* list = Control<QTableWidget>(*window, "FunctionValues1");
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Function");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Value");
    const char* names[] = {"u", "v", "w", "2nd Fund Form rank ", "Veronese rank ", "Norm of H ",
                           "Mean Curvature Energy ", ""};
    ASSERT_EQ(list->rowCount(), int(std::size(names)));
    for (int row = 0; row < list->rowCount(); ++row) {
        EXPECT_EQ(list->item(row, 0)->text(), names[row]) << row;
        EXPECT_TRUE(list->item(row, 1)->text().isEmpty()) << row;
    }
}

TEST_F(MainWindow, MenusTakeTheirCaptionsFromTheTable) {
    const std::pair<const char*, int> items[] = {
        {"Exit1", 65157}, {"Open1", 65153}, {"Paste1", 65161}, {"FocalLocus1", 65136},
        {"ResetCameras1", 65137}, {"MeanCurvatureEnergy1", 65139}, {"Veroneseofcurvature1", 65167},
    };
    for (const auto& [name, id] : items) EXPECT_EQ(Control<QAction>(*window, name)->text(), LoadText(id)) << name;
    EXPECT_EQ(Control<QMenu>(*window, "File1")->title(), "File");
    EXPECT_EQ(Control<QMenu>(*window, "Background1")->title(), "Background");
    EXPECT_TRUE(Control<QAction>(*window, "Veroneseofcurvature1")->isChecked());
    EXPECT_TRUE(Control<QAction>(*window, "NormofH1")->isChecked());
}

TEST_F(MainWindow, PanelsShowTheirStartingPictures) {
    const QImage domain = Shot(Control<QWidget>(*window, "DomainBox"));
    for (QPoint p : {QPoint(0, 0), QPoint(223, 223), QPoint(112, 112)}) EXPECT_EQ(PixelAt(domain, p.x(), p.y()), white);
    // The meter: its rule along row 6 and the cursor in the middle column.
    const QImage meter = Shot(Control<QWidget>(*window, "wMeter"));
    EXPECT_EQ(PixelAt(meter, 30, 6), 0xCCCCFFu);
    EXPECT_EQ(PixelAt(meter, 75, 10), 0x808080u);
    EXPECT_EQ(PixelAt(meter, 60, 10), 0xFFE8B0u);
}

TEST_F(MainWindow, ClientAreaHoldsTheRightHandColumn) {
    QWidget* client = window->centralWidget();
    for (const char* name : {"FunctionValues1", "DomainBox", "wMeter", "x1Edit", "MainBox"}) {
        const QRect r = Control<QWidget>(*window, name)->geometry();
        EXPECT_TRUE(client->rect().contains(r)) << name;
    }
}

TEST_F(MainWindow, ClosesWithoutAskingWhenNothingChanged) {
    bool asked = false;
    AnswerNextModal([&](QWidget* dialog) {
        asked = true;
        dialog->close();
    });
    EXPECT_TRUE(window->close());
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
}

TEST(TextTable, HoldsMultiLineTextsAndRefusesUnknownNumbers) {
    TestApplication();
    EXPECT_EQ(LoadText(65130), "Put the equations\rPut the following text");
    EXPECT_EQ(LoadText(65175), "The minimum of 'u' must be less than its maximum");
    EXPECT_THROW(LoadText(65110), Exception);
}

}  // namespace
