#include "app/FQuelvarin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStyle>
#include <cmath>

#include "app/ControlColor.h"
#include "app/Document.h"
#include "app/EditMenuTarget.h"
#include "app/ExceptionBox.h"
#include "app/FGammaPicker.h"
#include "app/FManQuelvarin.h"
#include "app/FSupplWindow.h"
#include "app/FYesNotCancel.h"
#include "app/PaintBox.h"
#include "app/Printing.h"
#include "app/PrintingPrefsDlg.h"
#include "app/TextTable.h"
#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "geometry/FMapR3R6.h"
#include "platform/Exception.h"
#include "render/ColorModel.h"
#include "render/DomainPicture.h"
#include "render/FDrawParamSurf.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"
#include "render/RenderBuffers.h"
#include "ui_FQuelvarin.h"

namespace {

constexpr uint32_t windowColor = 0xB0E8FF;
constexpr uint32_t backgroundPixel = 0xDDDDFF;  // pixel order 0x00RRGGBB
constexpr int meterRuleRow = 6;
// A focal drag drawn in blocks is drawn again at full resolution once the
// mouse has rested this long.
constexpr int focalRestMilliseconds = 150;

// A field's text as it enters the document: a line break a TAB, another
// control character a blank, so that a pasted line break cannot break the
// document's lines and a formula keeps its meaning (Document::FieldCharacter).
QString AsFieldLine(QString s) {
    for (QChar& c : s) c = QChar(char16_t(Document::FieldCharacter(c.unicode())));
    return s;
}

// The text of a field as reading takes it: as the document keeps it, with
// no blank or TAB at either end, where they change no formula's meaning.
QString FieldTextRead(const QString& s) {
    const QString text = AsFieldLine(s);
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype first = 0, last = text.size();
    while (first < last && isSpace(text[first])) ++first;
    while (last > first && isSpace(text[last - 1])) --last;
    return text.mid(first, last - first);
}

// A point field shows what the document keeps of it as it is typed: a
// pasted control character becomes a TAB or a blank where it stands, and
// the cursor stays where it was, the text keeping its length.
void ShowAsFieldLine(QLineEdit* field) {
    const QString text = AsFieldLine(field->text());
    if (text == field->text()) return;
    const int cursor = field->cursorPosition();
    field->setText(text);
    field->setCursorPosition(cursor);
}

const QString documentFilter = "Quelvarin (*.vqx)";

// A file name ending in the document's extension, in any letter case.
bool IsDocumentName(const QString& name) {
    return name.endsWith("." + QString::fromUtf8(Document::extension), Qt::CaseInsensitive);
}

// The dialogs of Open and Save As: named, filtered to documents, adding the
// extension to a name typed without one. The toolkit's own dialog is used on
// every desktop, so that both behave alike.
void PrepareDocumentDialog(QFileDialog& dialog, const char* name) {
    dialog.setObjectName(name);
    dialog.setNameFilter(documentFilter);
    dialog.setDefaultSuffix(QString::fromUtf8(Document::extension));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
}

// The document in the file at path. Raises with the message the user sees:
// the file's error text, or why the file is no document.
Document ReadDocumentFile(const QString& path) {
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw Exception(file.errorString().toStdString());
        // Bounded even where the size is not known beforehand.
        const QByteArray bytes = file.read(qint64(Document::maxFileBytes) + 1);
        if (file.error() != QFileDevice::NoError) throw Exception(file.errorString().toStdString());
        return Document::FromBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const DocumentError& e) {
        const bool wrongType = e.fault == DocumentError::Fault::WrongFileType;
        std::string message = LoadText(wrongType ? txtWrongFileType : txtFileCorrupted).toStdString();
        if (*e.what()) message += std::string("\n") + e.what();
        throw Exception(message);
    }
}

}  // namespace

TQuelvarin::TQuelvarin(QWidget* parent) : QMainWindow(parent), ui(new Ui::TQuelvarin) {
    ui->setupUi(this);
    try {
        OnCreateForm();
    } catch (...) {
        OnDestroyForm();
        throw;
    }
}

TQuelvarin::~TQuelvarin() { OnDestroyForm(); }

void TQuelvarin::OnCreateForm() {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ControlColor(windowColor));
    setPalette(colours);
    move(38, 73);

    LoadMenuCaptions();
    InitializeValueList();

    rctMain = QRect(0, 0, panelSide, panelSide);
    rctDomain = QRect(0, 0, domainSide, domainSide);
    rctCursor = QRect(0, 0, ui->wMeter->width(), ui->wMeter->height());
    wCrsPos = ui->wMeter->width() / 2;
    compEdit = {nullptr, ui->uEdit, ui->vEdit, ui->wEdit};
    boundsEdit[1] = {nullptr, ui->uMinEdit, ui->uMaxEdit};
    boundsEdit[2] = {nullptr, ui->vMinEdit, ui->vMaxEdit};
    boundsEdit[3] = {nullptr, ui->wMinEdit, ui->wMaxEdit};

    mapOwner_ = std::make_unique<TMapR3R6>(
        grid, TMapR3R6::Callbacks{[this] { ui->InfoBar->clearMessage(); }, [this] { Wash(); }});
    theMap = mapOwner_.get();
    CreateGammaPicker();
    Manual = std::make_unique<TManual>(this);
    // Focal-locus pictures are finished on the render thread and taken over
    // here; a call still queued when this window goes is dropped with it.
    implicitRenderer.SetCallbacks({[this](std::function<void()> call) {
                                       QMetaObject::invokeMethod(
                                           this, [call = std::move(call)] { Guarded(call); }, Qt::QueuedConnection);
                                   },
                                   [this] { HandleThreadDone(); },
                                   [this](const Bitmap32& picture) { HandleFocalPrinted(picture); },
                                   [this](bool failed) { HandleFocalPrintDropped(failed); }});
    focalRest.setSingleShot(true);
    focalRest.setInterval(focalRestMilliseconds);
    connect(&focalRest, &QTimer::timeout, this, [this] { Guarded([this] { RedrawFocalAtRest(); }); });
    Form2 = std::make_unique<TForm2>(this);
    ChoosePrinter = [this](QPrinter& printer) {
        QPrintDialog PrintDialog1(&printer, this);
        PrintDialog1.setObjectName("PrintDialog1");
        return PrintDialog1.exec() == QDialog::Accepted;
    };

    domBmp = QImage(domainSide, domainSide, QImage::Format_RGB32);
    domBmp.fill(Qt::white);
    domCanvas = domBmp.copy();
    SupplWindow = std::make_unique<TSupplWindow>(
        this, TSupplWindow::Callbacks{.busy = {}, .alreadyParsed = [this] { return alreadyParsed; }});
    ui->x1Edit->setFocus();

    // Event bindings of the layout.
    connect(ui->EnterButton, &QPushButton::clicked, this, [this] { Guarded([this] { OnEnterButton(); }); });
    for (QLineEdit* field : {ui->x1Edit, ui->x2Edit, ui->x3Edit, ui->x4Edit, ui->x5Edit, ui->x6Edit, ui->uMinEdit,
                             ui->uMaxEdit, ui->vMinEdit, ui->vMaxEdit, ui->wMinEdit, ui->wMaxEdit})
        field->installEventFilter(this);
    // textEdited reports only the user's typing, never texts the program writes.
    for (int i = 1; i <= 3; ++i)
        connect(compEdit[i], &QLineEdit::textEdited, this, [this, i] { OnChangeEditField(compEdit[i]); });
    ui->MainBox->OnPaint = [this](QPainter& canvas) { OnPaint(canvas); };
    // The scene's pixel words carry a zero top byte that would read as
    // transparency on a surface with alpha; the panel paints all of itself,
    // so it is drawn as opaque.
    ui->MainBox->setAttribute(Qt::WA_OpaquePaintEvent);
    ui->DomainBox->OnPaint = [this](QPainter& canvas) { OnPaintDomBox(canvas); };
    ui->wMeter->OnPaint = [this](QPainter& canvas) { OnPaintWCursor(canvas); };
    ui->MainBox->OnMouseDown = [this](const QMouseEvent& e) { Guarded([&] { OnMouseDown(e); }); };
    ui->MainBox->OnMouseMove = [this](const QMouseEvent& e) { Guarded([&] { OnMouseMove(e); }); };
    ui->MainBox->OnMouseUp = [this](const QMouseEvent& e) { Guarded([&] { OnMouseUp(e); }); };
    ui->DomainBox->OnMouseMove = [this](const QMouseEvent& e) { Guarded([&] { OnMouseMoveInDomain(e); }); };
    ui->wMeter->OnMouseMove = [this](const QMouseEvent& e) { Guarded([&] { OnMouseMoveInWCursor(e); }); };
    ui->wMeter->OnMouseUp = [this](const QMouseEvent& e) { Guarded([&] { OnMouseUpInCursor(e); }); };
    // Hovering shows values without a button held.
    ui->DomainBox->setMouseTracking(true);
    ui->wMeter->setMouseTracking(true);
    connect(ui->Exit1, &QAction::triggered, this, [this] { Guarded([this] { OnExit(); }); });
    connect(ui->Open1, &QAction::triggered, this, [this] { Guarded([this] { OnOpen(); }); });
    connect(ui->Save1, &QAction::triggered, this, [this] { Guarded([this] { OnSave(); }); });
    connect(ui->SaveAs1, &QAction::triggered, this, [this] { Guarded([this] { OnSaveAs(); }); });
    connect(ui->Manual1, &QAction::triggered, this, [this] { Guarded([this] { OnManual(); }); });
    for (QAction* item : {ui->ShowPalette1, ui->ShowTangentSpace1, ui->Monocolor1, ui->Bicolor1,
                          ui->Veroneseofcurvature1, ui->FocalLocus1, ui->ResetCameras1})
        connect(item, &QAction::triggered, this, [this, item] { Guarded([this, item] { OnViewMenu(item); }); });
    for (QAction* item : {ui->NormofH1, ui->MeanCurvatureEnergy1})
        connect(item, &QAction::triggered, this, [this, item] { Guarded([this, item] { OnBackground(item); }); });
    connect(ui->Print1, &QAction::triggered, this, [this] { Guarded([this] { OnPrint(); }); });
    editMenuTarget_ = std::make_unique<EditMenuTarget>(this);
    connect(ui->Edit1, &QMenu::aboutToShow, this, [this] { UpdateEditActions(); });
    connect(ui->Cut1, &QAction::triggered, this, [this] {
        if (QLineEdit* field = editMenuTarget_->Field()) field->cut();
    });
    connect(ui->Copy1, &QAction::triggered, this, [this] {
        if (QLineEdit* field = editMenuTarget_->Field()) field->copy();
    });
    connect(ui->Paste1, &QAction::triggered, this, [this] {
        if (QLineEdit* field = editMenuTarget_->Field()) field->paste();
    });
}

void TQuelvarin::OnDestroyForm() {
    // No render job may outlive what it reports to.
    implicitRenderer.CancelAndWait();
    implicitRenderer.SetCallbacks({});
    editMenuTarget_.reset();
    Manual.reset();
    Form2.reset();
    GammaPicker.reset();
    // The tangent space window traces on theMap: it goes first.
    SupplWindow.reset();
    if (theMap == mapOwner_.get()) theMap = nullptr;
    mapOwner_.reset();
    domBmp = QImage();
}

void TQuelvarin::LoadMenuCaptions() {
    const std::pair<QAction*, int> captions[] = {
        {ui->File1->menuAction(), txtFileMenu},
        {ui->Manual1, txtManualItem},
        {ui->Open1, txtOpen},
        {ui->Save1, txtSave},
        {ui->SaveAs1, txtSaveAs},
        {ui->Print1, txtPrint},
        {ui->Exit1, txtExit},
        {ui->Edit1->menuAction(), txtEditMenu},
        {ui->Cut1, txtCut},
        {ui->Copy1, txtCopy},
        {ui->Paste1, txtPaste},
        {ui->View1->menuAction(), txtViewMenu},
        {ui->ShowPalette1, txtShowPalette},
        {ui->ShowTangentSpace1, txtShowTangentSpace},
        {ui->Monocolor1, txtMonocolor},
        {ui->Bicolor1, txtBicolor},
        {ui->Veroneseofcurvature1, txtVeroneseOfCurvature},
        {ui->FocalLocus1, txtFocalLocus},
        {ui->ResetCameras1, txtResetCameras},
        {ui->NormofH1, txtNormOfH},
        {ui->MeanCurvatureEnergy1, txtMeanCurvatureEnergy},
    };
    for (const auto& [item, id] : captions) item->setText(LoadText(id));
}

// Column titles, and one row per coordinate and invariant; the name column
// has the window's colour. The eighth row stays empty.
void TQuelvarin::InitializeValueList() {
    QTableWidget* list = ui->FunctionValues1;
    // It only shows values: the mouse neither scrolls its rows nor sizes its
    // columns.
    list->setAttribute(Qt::WA_TransparentForMouseEvents);
    list->setHorizontalHeaderLabels({LoadText(txtColumnFunction), LoadText(txtColumnValue)});
    list->setColumnWidth(0, 111);
    list->setColumnWidth(1, 112);
    const QString rows[] = {"u=",
                            "v=",
                            "w=",
                            LoadText(txtRowRankII),
                            LoadText(txtRowVeroneseRank),
                            LoadText(txtRowNormOfH),
                            LoadText(txtRowMeanCurvatureEnergy)};
    for (int row = 0; row < list->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) list->setItem(row, column, new QTableWidgetItem);
        list->item(row, 0)->setBackground(ControlColor(windowColor));
    }
    for (int row = 0; row < int(std::size(rows)); ++row) SetValueRow(row, rows[row]);
    // What still does not fit shows its start, not an ellipsis that hides
    // the number.
    list->setTextElideMode(Qt::ElideNone);
    FitValueListFont();
}

// The faces found here for the layout's font are wider than the one it was
// drawn with, whose names filled their column at that size.
void TQuelvarin::FitValueListFont() {
    constexpr int smallestSize = 6;
    QTableWidget* list = ui->FunctionValues1;
    list->ensurePolished();
    QFont font = list->font();
    const auto namesFit = [&] {
        for (int row = 0; row < list->rowCount(); ++row)
            if (!FitsValueColumn(font, 0, list->item(row, 0)->text())) return false;
        return true;
    };
    while (font.pixelSize() > smallestSize && !namesFit()) font.setPixelSize(font.pixelSize() - 1);
    // The window's style sheet sets the list's font; the list's own sheet
    // takes precedence over it.
    list->setStyleSheet(
        QString("QTableWidget, QHeaderView { font: %1px \"%2\"; }").arg(font.pixelSize()).arg(font.family()));
}

// A cell's text is drawn inside a margin on either side.
bool TQuelvarin::FitsValueColumn(const QFont& font, int column, const QString& text) const {
    const QTableWidget* list = ui->FunctionValues1;
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return QFontMetrics(font).horizontalAdvance(text) + 2 * margin <= list->columnWidth(column);
}

// A row's text is its name, "=" and its value, split at the first "=".
void TQuelvarin::SetValueRow(int row, const QString& text) {
    const qsizetype split = text.indexOf('=');
    ui->FunctionValues1->item(row, 0)->setText(split < 0 ? text : text.left(split));
    ui->FunctionValues1->item(row, 1)->setText(split < 0 ? QString() : text.mid(split + 1));
}

// The palette window with the default curves of both gamuts, computed for
// side 0 and then side 1; each side is then selected in it, reverse side
// first, and its background becomes the same light blue. It is shown with
// the obverse side selected.
void TQuelvarin::CreateGammaPicker() {
    GammaPicker = std::make_unique<TGammaPicker>(
        this, TGammaPicker::Callbacks{[this] { return alreadyDrawn; }, [this] { RecolourScene(); }});
    GammaPicker->editor.curves.SetDefaultCurves();
    GammaPicker->ComputeGamma(0);
    GammaPicker->ComputeGamma(1);
    for (int side : {1, 0}) {
        GammaPicker->Initiate(side, false);
        palette::gamma[side][0] = backgroundPixel;
    }
    GammaPicker->show();
}

// Without a picture the colour indices may still be those of an earlier
// one, which a new reading or a singular point cleared from the panel; it
// must not come back: the panel shows the background alone.
void TQuelvarin::RecolourScene() {
    if (!alreadyDrawn) {
        sceneBitmap.brushColor = SwapRedBlue(palette::gamma[0][0]);
        ClearScene();
        return;
    }
    PaintColorIndexMap();
    ui->MainBox->update();
}

// The Edit menu works on the edit field that has the focus, or had it when
// the menu bar took the keyboard.
void TQuelvarin::UpdateEditActions() {
    const QLineEdit* field = editMenuTarget_->Field();
    const bool selected = field && field->hasSelectedText();
    ui->Cut1->setEnabled(selected && !field->isReadOnly());
    ui->Copy1->setEnabled(selected);
    ui->Paste1->setEnabled(field && !field->isReadOnly());
}

// ---------------------------------------------------------------------------
// The Enter request

bool TQuelvarin::eventFilter(QObject* watched, QEvent* event) {
    // A held key reports each of its repeats as a release; only the key's
    // real release, when it is let go, counts.
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) Guarded([&] { OnKeyUpInEditField(key->key(), key->modifiers()); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// The status bar shows only the window's own messages: the menu items carry
// no hints, and hovering them must not blank a message shown there.
bool TQuelvarin::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

// Shift+Enter in a formula or bound field acts as the Enter button, except
// while a focal-locus picture is on its way: the button alone stops it.
void TQuelvarin::OnKeyUpInEditField(int key, Qt::KeyboardModifiers shift) {
    if (implicitRenderer.busy) return;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && shift.testFlag(Qt::ShiftModifier)) OnEnterButton();
}

void TQuelvarin::OnEnterButton() {
    // A focal-locus picture on its way would show the old input.
    implicitRenderer.Cancel();
    if (ReadData()) ShowNewInput();
}

void TQuelvarin::ShowNewInput() {
    showVeronese = true;
    ui->Veroneseofcurvature1->setChecked(true);
    ui->FocalLocus1->setChecked(false);
    paramSurfDrawer.InitializeCameras(panelSide);
    implicitRenderer.InitializeCubeViewpointAndFocus();
    DrawVeronese();
    ui->MainBox->repaint();
    // Also at a singular point, where Wash has cleared the panels: the
    // domain picture, the spot and the meter are those of the input read.
    ShowPointInPanels();
}

// The domain panel and the meter show the point just read.
void TQuelvarin::ShowPointInPanels() {
    FillDomainWithFunction();
    RepaintDomainPanel();
    wCrsPos = MeterColumn();
    DrawCursor();
}

int TQuelvarin::MeterColumn() const { return Coordinates().MeterColumn(xDom[3]); }

std::string TQuelvarin::ReadFieldText(QLineEdit* field) {
    const QString text = FieldTextRead(field->text());
    field->setText(text);
    if (text.isEmpty()) throw Exception(LoadText(txtFieldBlank).toStdString());
    return text.toStdString();
}

double TQuelvarin::ReadConstantField(QLineEdit* field, std::string& text) {
    text = ReadFieldText(field);
    const double value = EvaluateConstantFormula(text);
    if (!std::isfinite(value)) throw Exception("The value of a field is not a finite number");
    return value;
}

QLineEdit* TQuelvarin::FormulaEdit(int k) const {
    const std::array<QLineEdit*, 6> formulas = {ui->x1Edit, ui->x2Edit, ui->x3Edit, ui->x4Edit, ui->x5Edit, ui->x6Edit};
    return formulas[k - 1];
}

bool TQuelvarin::ReadData() {
    ui->InfoBar->clearMessage();
    const QString failure = LoadText(txtErrorReadingField);
    try {
        // A text becomes a document line only once it has been read.
        std::string text;
        for (int i = 1; i <= 3; ++i) {
            min3D[i] = ReadConstantField(boundsEdit[i][1], text);
            InputStrs.SetBound(i, 1, text);
            max3D[i] = ReadConstantField(boundsEdit[i][2], text);
            InputStrs.SetBound(i, 2, text);
            // Written so that a bound that is not a number fails too.
            if (!(max3D[i] > min3D[i])) throw Exception(LoadText(txtMinimumOfU + i - 1).toStdString());
        }
        // The parser holds one compiled formula at a time: each coordinate
        // is built into its evaluator before the next one is compiled.
        for (int k = 1; k <= 6; ++k) {
            text = ReadFieldText(FormulaEdit(k));
            CompileCoordinate(k, text);
            InputStrs.SetFormula(k, text);
        }
        for (int i = 1; i <= 3; ++i) {
            xDom[i] = ReadConstantField(compEdit[i], text);
            InputStrs.SetPoint(i, text);
        }
        dirty = alreadyParsed = true;
        // What the panel shows is of the input read, or nothing, even when
        // the drawing that follows fails.
        ClearScene();
        ui->InfoBar->clearMessage();
        ManageMenus();
        return true;
    } catch (const std::exception&) {
        QApplication::beep();
        ui->InfoBar->showMessage(failure);
        alreadyParsed = false;
        return false;
    }
}

void TQuelvarin::CompileCoordinate(int k, const std::string& text) {
    globalParser.ParseNewText(text, "uvw", "", true, min3D.e, max3D.e);
    coordEvaluators[k]->Build(globalParser);
}

// Typing in a point field moves the point at once, widening the box when the
// point leaves it. Texts that do not evaluate are passed over in silence.
void TQuelvarin::OnChangeEditField(QLineEdit* field) {
    if (!alreadyParsed) return;
    try {
        const int i = field->property("Tag").toInt();
        ShowAsFieldLine(field);
        const std::string text = field->text().toStdString();
        const double value = EvaluateConstantFormula(text);
        if (!std::isfinite(value)) return;
        xDom[i] = value;
        InputStrs.SetPoint(i, text);
        int bound = 0;
        if (min3D[i] > xDom[i]) {
            min3D[i] = xDom[i];
            bound = 1;
        } else if (max3D[i] < xDom[i]) {
            max3D[i] = xDom[i];
            bound = 2;
        }
        if (bound != 0) {
            InputStrs.SetBound(i, bound, text);
            boundsEdit[i][bound]->setText(QString::fromStdString(text));
            // Integral tables cover the box of their compile: the formulas
            // that hold integrals are compiled again for the widened box.
            for (int k = 1; k <= 6; ++k) {
                const TEvaluator_32& evaluator = *coordEvaluators[k];
                if (evaluator.lastIntegral1 < 0 && evaluator.lastIntegral2 < 0) continue;
                CompileCoordinate(k, InputStrs.Formula(k));
            }
        }
        // The spot or the cursor moves first: it stays moved when the point
        // cannot be drawn.
        if (i == 3) {
            wCrsPos = MeterColumn();
            DrawCursor();
        } else {
            DrawSpot(xDom);
        }
        DrawScene();
        FillDomainWithFunction();
        RepaintDomainPanel();
    } catch (const std::exception&) {}
}

bool TQuelvarin::DrawVeronese() {
    // The drawer's surface counts only once it is whole: a singular point or
    // a drawing that raises leaves none to move.
    alreadyDrawn = false;
    try {
        if (!theMap->ComputeVeroneseData(xDom, grid)) return false;
        paramSurfDrawer.ReceiveBasicData(theMap->min3DNorm, theMap->max3DNorm, theMap->meanCurv, grid,
                                         ui->MainBox->width());
        paramSurfDrawer.ComputeSurface([this](pointDataGrid& mesh) { theMap->ComputeVeroneseVertexes(mesh); });
    } catch (...) {
        // No surface means an empty panel: the picture of the former point
        // must not stay on screen where the palette no longer reaches it.
        ClearScene();
        throw;
    }
    alreadyDrawn = true;
    SupplWindow->DrawContents();
    return true;
}

void TQuelvarin::DrawFocalLocus() {
    if (!theMap->ComputeVeroneseData(xDom, grid)) {
        // Wash cleared the panel and the tangent window: no earlier picture
        // may come back over them.
        implicitRenderer.Cancel();
        tangentLociDue = false;
        return;
    }
    implicitRenderer.ReceiveForm(theMap->bb, theMap->meanCurv);
    implicitRenderer.ComputeAndDraw(panelSide, panelSide, true);
    tangentLociDue = true;
}

void TQuelvarin::HandleThreadDone() {
    alreadyDrawn = true;
    ui->MainBox->repaint();
    if (!tangentLociDue) return;
    tangentLociDue = false;
    SupplWindow->DrawContents();
}

void TQuelvarin::DrawScene() {
    if (!showVeronese) {
        DrawFocalLocus();
        return;
    }
    DrawVeronese();
    ui->MainBox->repaint();
}

void TQuelvarin::Wash() {
    QApplication::beep();
    ui->InfoBar->showMessage(LoadText(txtSingularPoint));
    domBmp.fill(Qt::white);
    ShowDomainBitmap();
    ClearScene();
    // No locus belongs to a singular point; a reading or a drawing that
    // fails leaves the tangent window with those of the last point drawn.
    SupplWindow->DrawBackground();
}

void TQuelvarin::ClearScene() {
    sceneBitmap.Fill(TRect{rctMain.left(), rctMain.top(), rctMain.right() + 1, rctMain.bottom() + 1},
                     SwapRedBlue(sceneBitmap.brushColor));
    ui->MainBox->repaint();
}

// ---------------------------------------------------------------------------
// Panels

// The scene bitmap is shown in place: its rows are 32-bit 0x00RRGGBB words.
void TQuelvarin::OnPaint(QPainter& canvas) {
    if (sceneBitmap.Width() == 0) return;
    canvas.drawImage(0, 0, ImageOf(sceneBitmap));
}

// The meter: a rule across it and the cursor at column wCrsPos.
void TQuelvarin::OnPaintWCursor(QPainter& canvas) {
    canvas.fillRect(rctCursor, ControlColor(windowColor));
    canvas.setPen(QPen(ControlColor(0xFFCCCC), 2));
    canvas.drawLine(0, meterRuleRow, meterWidth, meterRuleRow);
    canvas.setPen(QPen(ControlColor(0x808080), 2));
    canvas.drawLine(wCrsPos, 1, wCrsPos, 12);
}

// ---------------------------------------------------------------------------
// Closing and saving

void TQuelvarin::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    Guarded([&] { OnCloseQuery(canClose); });
    if (canClose) implicitRenderer.CancelAndWait();
    canClose ? event->accept() : event->ignore();
}

void TQuelvarin::OnCloseQuery(bool& canClose) { canClose = AskToSaveChanges(); }

bool TQuelvarin::AskToSaveChanges() {
    if (!dirty) return true;
    TYesNotCancel prompt;
    switch (prompt.exec()) {
        case TYesNotCancel::mrNo: return true;
        case TYesNotCancel::mrYes: OnSave(); return !dirty;
        default: return false;
    }
}

// Saves without asking and ends the program. When nothing could be saved
// (Save As was cancelled or the write failed, which raises), the window
// stays open with the changes. Changes whose input no longer reads cannot
// be saved at all: the closing path asks what becomes of them.
void TQuelvarin::OnExit() {
    if (implicitRenderer.busy) return;
    if (dirty && !alreadyParsed) {
        close();
        return;
    }
    OnSave();
    if (!dirty) close();
}

void TQuelvarin::OnOpen() {
    // A focal-locus picture on its way belongs to the input shown.
    if (implicitRenderer.busy) return;
    if (!AskToSaveChanges()) return;
    const QString path = ChooseDocumentToOpen();
    if (path.isEmpty()) return;
    FromDisk(path);
    // The window names the document just read, whether or not its fields
    // can be read; Save stays off until they are.
    Filename = path;
    SetCaptionFromFilename();
    const bool read = ReadData();
    dirty = false;
    ManageMenus();
    if (read) ShowNewInput();
}

QString TQuelvarin::ChooseDocumentToOpen() {
    QFileDialog OpenDialog1(this);
    PrepareDocumentDialog(OpenDialog1, "OpenDialog1");
    OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    for (;;) {
        if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty()) return {};
        const QString path = OpenDialog1.selectedFiles().first();
        if (IsDocumentName(QFileInfo(path).fileName())) return path;
    }
}

void TQuelvarin::FromDisk(const QString& path) {
    const Document document = ReadDocumentFile(path);
    auto show = [](QLineEdit* field, const std::string& text) { field->setText(QString::fromStdString(text)); };
    for (int k = 1; k <= 6; ++k) show(FormulaEdit(k), document.Formula(k));
    for (int i = 1; i <= 3; ++i) {
        show(boundsEdit[i][1], document.Bound(i, 1));
        show(boundsEdit[i][2], document.Bound(i, 2));
        show(compEdit[i], document.Point(i));
    }
}

// While a focal-locus picture is on its way (a print can take seconds) the
// document is neither written nor closed: Save, Save As and Exit do nothing,
// and the close question's Yes keeps the window open with the changes.
void TQuelvarin::OnSave() {
    if (implicitRenderer.busy || !alreadyParsed || !dirty) return;
    if (Filename.isEmpty()) {
        OnSaveAs();
        return;
    }
    ToDisk(Filename);
    dirty = false;
}

void TQuelvarin::OnSaveAs() {
    if (implicitRenderer.busy || !alreadyParsed) return;
    QFileDialog SaveDialog1(this, LoadText(txtSave));
    PrepareDocumentDialog(SaveDialog1, "SaveDialog1");
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1.setOption(QFileDialog::DontConfirmOverwrite);
    if (SaveDialog1.exec() != QDialog::Accepted || SaveDialog1.selectedFiles().isEmpty()) return;
    QString path = SaveDialog1.selectedFiles().first();
    // Open takes documents by their extension: a name chosen with another
    // one gets it added.
    if (!IsDocumentName(QFileInfo(path).fileName())) path += "." + QString::fromUtf8(Document::extension);
    ToDisk(path);
    // The window names the new file only once it holds the document.
    Filename = path;
    SetCaptionFromFilename();
    dirty = false;
}

// The file is written whole under a temporary name and then put in the
// place of the old one, which a failure leaves as it was. Unbuffered, each
// failure of writing is seen where it happens and gets the system's text: a
// buffered write that fails at commit can leave the error unnamed.
void TQuelvarin::ToDisk(const QString& path) {
    const std::string bytes = InputStrs.ToBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw Exception(file.errorString().toStdString());
    // A write may take part of the bytes; the next one then names the fault.
    for (qint64 done = 0; done < qint64(bytes.size());) {
        const qint64 written = file.write(bytes.data() + done, qint64(bytes.size()) - done);
        if (written <= 0) throw Exception(file.errorString().toStdString());
        done += written;
    }
    if (!file.commit()) throw Exception(file.errorString().toStdString());
}

// The caption names the document: its file name less the extension.
void TQuelvarin::SetCaptionFromFilename() {
    QString name = QFileInfo(Filename).fileName();
    if (IsDocumentName(name)) name.chop(qsizetype(Document::extension.size()) + 1);
    setWindowTitle(name);
}

void TQuelvarin::ManageMenus() {
    ui->Save1->setEnabled(alreadyParsed && dirty);
    ui->SaveAs1->setEnabled(alreadyParsed);
    ui->Print1->setEnabled(alreadyParsed);
}

// ---------------------------------------------------------------------------
// Printing

// The document begun for the printer is ended exactly once: by the pages
// when they are printed, else by the job's end, also when an exception
// leaves.
void TQuelvarin::OnPrint() {
    if (implicitRenderer.busy || printingFocalLocus || !alreadyParsed) return;
    if (Form2->exec() != QDialog::Accepted) {
        ui->InfoBar->showMessage(LoadText(txtPrintingCancelled));
        return;
    }
    const TForm2::Choices& choices = Form2->LastChoices();
    printEquations = choices.printEquations;
    PrintSubText = !printEquations;
    prTitle = choices.title;
    prSubText = choices.subText;
    prResolution = choices.resolution;

    auto job = std::make_unique<PrintJob>();
    if (!ChoosePrinter(job->printer)) return;
    repaint();
    job->printer.setPageOrientation(QPageLayout::Portrait);
    // What the status bar says next is of this print: why it failed (a
    // singular point) before the failure itself.
    ui->InfoBar->clearMessage();
    if (PrintFigure(job) == 2) {
        job->End();
        ShowAfterStatus(LoadText(txtPrintingError));
    } else if (job && job->page.textCut) {
        ui->InfoBar->showMessage(QString(printTextCutMessage));
    }
    ui->MainBox->repaint();
}

int TQuelvarin::PrintFigure(std::unique_ptr<PrintJob>& job) {
    if (job->printer.copyCount() < 1) return 2;
    PageTexts texts;
    texts.title = prTitle;
    texts.subtitle = LoadText(showVeronese ? txtVeroneseTitle : txtFocalSetTitle);
    texts.printEquations = printEquations;
    texts.subText = prSubText;
    for (int k = 1; k <= 6; ++k) texts.formulas[k - 1] = QString::fromStdString(InputStrs.Formula(k));
    for (int i = 1; i <= 3; ++i) texts.point[i - 1] = QString::fromStdString(InputStrs.Point(i));
    PreparePage(*job, texts);
    if (!showVeronese) return StartFocalPrint(job) ? 1 : 2;
    const bool printed = PrintVeronese(*job, *theMap, xDom, prResolution,
                                       [this](pointDataGrid& mesh) { theMap->ComputeVeroneseVertexes(mesh); });
    return printed ? 1 : 2;
}

// The renderer draws the form of the current point, which a singular point
// does not have: the picture on the page must be that of the point under it.
bool TQuelvarin::StartFocalPrint(std::unique_ptr<PrintJob>& job) {
    if (!theMap->ComputeVeroneseData(xDom, grid)) return false;
    implicitRenderer.ReceiveForm(theMap->bb, theMap->meanCurv);
    pendingPrint = std::move(job);
    printingFocalLocus = true;
    EnableViewChanges(false);
    if (implicitRenderer.PrintRendering(prResolution).empty()) return true;
    job = EndFocalPrint();
    return false;
}

// The document is begun only now: the print engines here cannot abort one,
// and ending it empty would still print a blank page.
void TQuelvarin::HandleFocalPrinted(const Bitmap32& picture) {
    const std::unique_ptr<PrintJob> job = EndFocalPrint();
    if (!job) return;
    if (!job->Begin()) {
        ui->InfoBar->showMessage(LoadText(txtPrintingError));
        return;
    }
    PrintPages(*job, picture);
    if (job->page.textCut) ui->InfoBar->showMessage(QString(printTextCutMessage));
}

// A print stopped by the user's next request is told of once that request
// is done, since drawing clears the status bar; a message that request left
// (a field that does not read, a singular point) is kept before it.
void TQuelvarin::HandleFocalPrintDropped(bool failed) {
    if (!EndFocalPrint()) return;
    if (failed) {
        ui->InfoBar->showMessage(LoadText(txtPrintingError));
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { ShowAfterStatus(LoadText(txtPrintingCancelled)); }); }, Qt::QueuedConnection);
}

// The status bar's message, if any, stays as the sentence before text.
void TQuelvarin::ShowAfterStatus(const QString& text) {
    QString message = ui->InfoBar->currentMessage();
    if (!message.isEmpty()) message += message.endsWith('.') ? " " : ". ";
    ui->InfoBar->showMessage(message + text);
}

std::unique_ptr<PrintJob> TQuelvarin::EndFocalPrint() {
    printingFocalLocus = false;
    EnableViewChanges(true);
    return std::move(pendingPrint);
}

void TQuelvarin::EnableViewChanges(bool enabled) {
    for (QAction* item : {ui->Monocolor1, ui->Bicolor1, ui->Veroneseofcurvature1, ui->FocalLocus1, ui->ResetCameras1})
        item->setEnabled(enabled);
}
