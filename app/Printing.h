#pragma once
// The printed page: a title block over a framed square that holds the
// picture, and under it the six coordinate formulas with the point or a free
// text. This module wraps the texts into lines, sizes the fonts from the
// page, lays title, square and text out on the page, draws a page per copy,
// and renders the Veronese again at the print resolution while the screen
// picture is kept aside and put back exactly afterwards.
//
// Main thread only. All page coordinates are device pixels of the printer.
// Text widths are measured through a seam (TextWidth), which the program
// feeds from the printer's font metrics and the tests from a fixed-width
// stub.
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "geometry/FMapR3R6.h"
#include "platform/Rect.h"
#include "render/FDrawParamSurf.h"
#include "render/RenderBuffers.h"

// The width in device pixels of a text in the font being measured.
using TextWidth = std::function<int(const QString&)>;

// Lines of text and the widest of them, measured with the font that wrapped them.
struct TextBlock {
    int width = 0;
    QStringList lines;
};

// Appends the lines of text broken to maxWidth to block.lines, and sets
// block.width to the widest of the lines added. TAB, CR and LF read as one
// blank. The first line starts with indentFirst blanks; the others with
// indentNext blanks, followed by the operator * + - / = that the line break
// fell before. A line is broken after the last fitting ) , . : ; ] } or
// before the last fitting blank or operator, never at a decimal point, and
// anywhere when nothing fits; every line takes at least one character.
void WrapText(TextBlock& block, const TextWidth& textWidth, const QString& text, int maxWidth, int indentFirst,
              int indentNext);

// The two faces of the page, each sized from a width W: h =
// sqrt(max(0, W - 1000)) * slope + intercept in single precision, the font's
// pixel size Round(h), its lines 1.3 h apart.
enum class PrintFontKind { title, text };
float PrintFontHeight(PrintFontKind kind, int W);
QFont PrintFont(PrintFontKind kind, int W);

// What the page says.
struct PageTexts {
    QString title;
    QString subtitle;  // appended to the title's lines, when there is a title
    bool printEquations = true;
    QString subText;  // the free text, when not printEquations
    std::array<QString, 6> formulas;  // x1 .. x6
    std::array<QString, 3> point;  // u, v, w
};

// The page of the current print: text blocks, reserved heights, rectangles.
class Printing {
public:
    // The text-width measurer of a font on the printer.
    using Measurer = std::function<TextWidth(const QFont&)>;
    explicit Printing(Measurer measurer) : measurer_(std::move(measurer)) {}

    // The title's lines for a wrapping width w, with the subtitle after them.
    void PrepareTitle(const QString& title, const QString& subtitle, int w);
    // The text under the square: the formulas and the point, or the free text.
    void PrepareSubText(const PageTexts& texts, int w);
    // The whole page for a printable area of pageWidth x pageHeight: the
    // title and the text wrapped at nine tenths of the width, then the layout.
    void Prepare(const PageTexts& texts, int pageWidth, int pageHeight);
    // Places the square and the frame, centred on the page with the texts.
    // The square keeps at least half the page width: lines that do not fit
    // above or below it are left out, the last one kept ending in an
    // ellipsis, and textCut says so.
    void ComputePageLayout(int pageWidth, int pageHeight);
    // Title, frame and text under the square, in fonts sized from the square.
    void PrintTextsAndFrame(QPainter& canvas, int pageWidth) const;
    // The whole bitmap stretched into rect.
    static void PrintBitmap(QPainter& canvas, const TRect& rect, const Bitmap32& bitmap);

    TextBlock titleBlock;
    std::array<TextBlock, 8> textBlocks;  // [1..7]: the formulas x1..x6 and the point, or [1] the free text
    int titleHeight = 0;  // reserved above the square
    int textHeight = 0;  // reserved under the square
    TRect printRect;  // the square of the picture
    TRect frameRect;  // printRect enlarged by side div 512 on every side
    bool textCut = false;  // lines were left out to keep the square

private:
    void FitTextsInto(int room);
    int TextLineCount() const;

    Measurer measurer_;
    int wrapWidth_ = 0;
    TextWidth titleWidth_, textWidth_;  // measurers of the two fonts at wrapWidth
    float titleStep_ = 0, textStep = 0;
};

// One printed document: a high-resolution printer, the painter that begins
// and ends the document on it, and the page prepared for it. The document is
// ended once, by End or at the latest by the destructor.
class PrintJob {
public:
    PrintJob();
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Begins the document; false when the printer or its file cannot be opened.
    bool Begin();
    // Ends the document; later calls do nothing.
    void End();
    bool Ended() const { return ended_; }
    // The pages to draw: the copies asked for, or one where the print
    // system makes the copies itself.
    int CopiesToDraw() const;

    QPrinter printer{QPrinter::HighResolution};
    QPainter canvas;
    Printing page;

private:
    bool ended_ = false;
};

// Prepares the page of job for the printer's printable area. The document
// need not be begun yet.
void PreparePage(PrintJob& job, const PageTexts& texts);
// Prints every copy of the page with bitmap in its square, a new page
// between copies, and ends the document whatever happens while printing.
// The document has been begun; the brush becomes white and solid.
void PrintPages(PrintJob& job, const Bitmap32& bitmap);

// The mesh size and the side of the screen picture the print scale refers to.
constexpr int printMesh = 80;

// Draws the Veronese of map at xDom for the printer at resolution x
// resolution with a mesh of printMesh, through the screen's view camera
// magnified by resolution / panelSide, and prints the pages. The document is
// begun here, once the picture is drawn. The drawer, the scene bitmap, the
// buffers and the map's drawing data and mesh size are put back exactly as
// they were on every path, so the screen picture is the one shown before.
// False, with nothing printed and no document begun, at a singular point or
// when the document cannot be begun.
bool PrintVeronese(PrintJob& job, TMapR3R6& map, const Vector3& xDom, int resolution,
                   const TDrawParamSurf::VertexWriter& writeVertexes);

// The status bar's message when lines were left out of the page. The table
// of texts holds the windows' original texts only; this one is the
// program's own, kept with the page that it speaks of.
inline constexpr char printTextCutMessage[] = "Not all of the text fits on the page: lines were left out";

// The resolution of the page dialog's text: an integer brought into
// 1000..3000, or 1200 for a text that is not an integer.
int PrintResolution(const QString& text);
