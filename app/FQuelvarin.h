#pragma once
// The main window: the formula, bound and point fields, the curvature panel,
// the domain panel, the w-meter, the value list, the status bar and the
// menus. It reads the input, compiles the six coordinates and has the
// Veronese of curvature drawn at the current point; it opens and saves the
// input as a document.
#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/Document.h"
#include "geometry/VectorsAndUtil.h"
#include "render/DomainPicture.h"

namespace Ui {
class TQuelvarin;
}
class QFont;
class QLineEdit;
class QMouseEvent;
class QAction;
class QPainter;
class QPrinter;
class Bitmap32;
class EditMenuTarget;
class PrintJob;
class TForm2;
class TGammaPicker;
class TSupplWindow;
class TManual;
class TMapR3R6;

class TQuelvarin : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window from its layout and runs OnCreateForm. When that
    // fails, what was made is released and the Exception is passed on.
    explicit TQuelvarin(QWidget* parent = nullptr);
    ~TQuelvarin() override;

    // The Enter request: reads the fields and draws the Veronese at the point.
    void OnEnterButton();
    // Reads and checks the fifteen fields; false, with the status bar
    // saying so, when one of them cannot be read.
    bool ReadData();
    // The user changed the text of a point field (uEdit, vEdit or wEdit).
    void OnChangeEditField(QLineEdit* field);
    // File > Exit: saves without asking and closes the window; it stays
    // open when the changes could not be saved. When the input no longer
    // reads, the changes cannot be saved and the save question decides.
    void OnExit();
    // File > Open: asks to save the changes first, reads the chosen document
    // into the fields and shows it as the Enter request does. A file that is
    // no document is refused with a message and changes nothing.
    void OnOpen();
    // File > Save and File > Save As. A failed write raises with the file's
    // error text and leaves the document marked changed and its name as it was.
    void OnSave();
    void OnSaveAs();
    // File > Manual: the manual window is shown, not modal.
    void OnManual();
    // Every item of the View menu; sender tells which. Nothing happens
    // before the first picture; the drawing it asks for needs input read.
    void OnViewMenu(QAction* sender);
    // Both items of the Background menu; the sender's Tag chooses the
    // invariant of the domain panel, which is recoloured at once when a
    // picture of the input read exists.
    void OnBackground(QAction* sender);
    // File > Print: the page dialog, the print dialog, then the picture
    // drawn again at the chosen resolution with its title and texts. The
    // screen picture is the same afterwards. The Veronese is printed at
    // once; the focal locus is printed when the focal renderer hands its
    // picture over, and the View items that would change the picture are
    // disabled until then. Enter, a View command or a point that asks for
    // another picture meanwhile, or closing the window, drops that print:
    // nothing is printed and the status bar says so. A right-drag waits.
    void OnPrint();
    // The print dialog: true when it chose a printer for printer. Tests put
    // a PDF file in its place.
    std::function<bool(QPrinter&)> ChoosePrinter;

    void DrawScene();
    // Draws the Veronese at xDom; false at a singular point, where Wash ran.
    // When the drawing raises, the panel is cleared and the Exception passed on.
    bool DrawVeronese();
    // The picture takes the current gamuts from its colour indices, without
    // rendering again, and the curvature panel is repainted with it; with
    // no picture the panel shows the background.
    void RecolourScene();
    // Starts the focal locus at xDom; the picture is shown when it is done.
    void DrawFocalLocus();
    // A focal-locus picture was published: it is shown, and the tangent
    // space window traces its loci for the form the picture was asked for.
    void HandleThreadDone();
    // A point where the tangent frame cannot be built: says so and clears
    // the panels. Called back by the geometry.
    void Wash();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreateForm();
    void OnDestroyForm();
    void OnCloseQuery(bool& canClose);
    void OnKeyUpInEditField(int key, Qt::KeyboardModifiers shift);

    void LoadMenuCaptions();
    void InitializeValueList();
    void SetValueRow(int row, const QString& text);
    // The value list's face at the largest size, up to the layout's, at
    // which every row name shows whole in its column.
    void FitValueListFont();
    // Whether `text` in `font` shows whole in a column of the value list.
    bool FitsValueColumn(const QFont& font, int column, const QString& text) const;
    void CreateGammaPicker();
    void UpdateEditActions();

    // Draws what ReadData has just read: the Veronese with both cameras
    // reset, the domain panel with the spot, and the meter.
    void ShowNewInput();
    // Trims the field's text, writes it back and returns it; throws when the
    // field is then empty.
    std::string ReadFieldText(QLineEdit* field);
    // Reads a field holding a formula without variables: its text into
    // `text` and its value as the result; throws unless finite.
    double ReadConstantField(QLineEdit* field, std::string& text);
    // x1Edit to x6Edit for k = 1..6.
    QLineEdit* FormulaEdit(int k) const;
    // Compiles coordinate k (1..6) from its text over the current box into
    // its evaluator.
    void CompileCoordinate(int k, const std::string& text);
    // The meter's cursor column for the current w.
    int MeterColumn() const;
    void ShowPointInPanels();
    // The curvature panel shows the scene filled with its brush.
    void ClearScene();

    // Panels, meter and mouse. The box's edges follow from its bounds.
    DomainCoordinates Coordinates() const;
    // The value list shows the coordinates of x and the invariants there.
    void ComputeAndShowData(const Vector3& x);
    // domBmp := the domain picture of theMap's invariant at the current w.
    void FillDomainWithFunction();
    // domBmp is drawn on the domain panel, which then holds no spot.
    void ShowDomainBitmap();
    // The domain panel shows domBmp with the spot at xDom.
    void RepaintDomainPanel();
    // Moves the spot: its outline is inverted at pt, after being inverted
    // once more where it stood, which erases it there.
    void DrawSpot(Vector2Int pt);
    void DrawSpot(const Vector3& x);
    void InvertSpotOutline(Vector2Int pt);
    void DrawCursor();
    // Writes a text of the program into uEdit, vEdit or wEdit (i = 1..3).
    void WritePointField(int i, const std::string& text);

    void OnPaint(QPainter& canvas);
    void OnPaintDomBox(QPainter& canvas);
    void OnPaintWCursor(QPainter& canvas);
    void OnMouseDown(const QMouseEvent& event);
    void OnMouseMove(const QMouseEvent& event);
    void OnMouseUp(const QMouseEvent& event);
    void OnMouseMoveInDomain(const QMouseEvent& event);
    void OnMouseMoveInWCursor(const QMouseEvent& event);
    void OnMouseUpInCursor(const QMouseEvent& event);
    // After a focal drag drawn in blocks, the picture at full resolution.
    void RedrawFocalAtRest();

    // Asks whether to save the changes, when there are any; true when the
    // caller may go on: nothing was changed, the answer was No, or it was Yes
    // and the save left nothing unsaved.
    bool AskToSaveChanges();
    // The open dialog, shown again while the chosen file is no document;
    // empty when it is cancelled.
    QString ChooseDocumentToOpen();
    // Writes the fifteen fields from the document at path, all of them or,
    // when the file is no document, none; raises with the message to show.
    void FromDisk(const QString& path);
    // Replaces the file at path with the document as a whole or, raising
    // with the file's error text, not at all.
    void ToDisk(const QString& path);
    // 1 when the pages were printed or the focal renderer took the print
    // over (job is then empty), 2 when nothing was printed.
    int PrintFigure(std::unique_ptr<PrintJob>& job);
    // Hands job to the focal renderer as pendingPrint; false, with job
    // kept, when the current point is singular or the request fails.
    bool StartFocalPrint(std::unique_ptr<PrintJob>& job);
    // The focal renderer's end of the pending print: the pages with its
    // picture, or a message that nothing was printed.
    void HandleFocalPrinted(const Bitmap32& picture);
    void HandleFocalPrintDropped(bool failed);
    // Shows text in the status bar after the message it holds.
    void ShowAfterStatus(const QString& text);
    // No print is pending any more: the View items are enabled again. The
    // pending job, if there was one, is returned.
    std::unique_ptr<PrintJob> EndFocalPrint();
    // The View items that change the picture or its camera.
    void EnableViewChanges(bool enabled);
    void SetCaptionFromFilename();
    void ManageMenus();

    std::unique_ptr<Ui::TQuelvarin> ui;
    std::unique_ptr<TMapR3R6> mapOwner_;  // the object theMap points to while this window lives
    std::unique_ptr<EditMenuTarget> editMenuTarget_;  // the field that Cut, Copy and Paste act on

public:
    // The state of the window, named as the program's other parts know it.
    QImage domBmp;  // the domain picture, 224 x 224
    QImage domCanvas;  // what the domain panel shows: domBmp and the spot
    DomainPicture domainPicture;  // computes domBmp on every processor
    bool thereIsSpot = false;  // a spot stands on the domain panel
    Vector2Int prevSpot;  // where it stands
    Vector2Int firstPt;  // last handled position of a right-drag
    bool tracking = false;  // a right-drag runs in the curvature panel
    std::array<QLineEdit*, 4> compEdit{};  // [1..3]: uEdit, vEdit, wEdit
    std::array<std::array<QLineEdit*, 3>, 4> boundsEdit{};  // [i][1] minimum, [i][2] maximum
    Document InputStrs;  // the document's lines as last read or typed
    QRect rctMain, rctDomain, rctCursor;
    Vector3 min3D, max3D;  // the domain box
    Vector3 xDom;  // the current point (u, v, w)
    int grid = 50;  // mesh size of the Veronese on screen
    bool alreadyParsed = false;  // the fields were read successfully
    bool alreadyDrawn = false;  // the drawer holds the whole surface of the current point
    bool dirty = false;  // the document has unsaved changes
    int wCrsPos = 0;  // pixel column of the meter's cursor
    bool showVeronese = true;  // the Veronese (not the focal locus) is shown
    QTimer focalRest;  // fires when a focal drag has rested
    // A focal picture of a newly read form was asked for: the tangent space
    // window traces again when a picture is shown. Drag frames keep the form
    // and would trace the same loci again.
    bool tangentLociDue = false;
    int focalDragGrain = 1;  // block side of the last focal drag step
    QString Filename;  // path of the current document
    std::unique_ptr<TGammaPicker> GammaPicker;  // the palette window
    std::unique_ptr<TSupplWindow> SupplWindow;  // the tangent space window
    std::unique_ptr<TManual> Manual;  // the manual window
    std::unique_ptr<TForm2> Form2;  // the page dialog of printing
    // The choices of the page dialog's last OK.
    bool printEquations = true;  // the equations go under the printed picture
    bool PrintSubText = false;  // the free text goes there instead
    QString prTitle, prSubText;
    int prResolution = 1200;  // pixels per side of the printed picture
    bool printingFocalLocus = false;  // a print job renders the focal locus
    // The printer of that job with its page prepared; its document is begun
    // only when the picture is there, so a dropped print leaves no page.
    std::unique_ptr<PrintJob> pendingPrint;
};
