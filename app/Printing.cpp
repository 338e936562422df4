/*
 * Lays out and prints one page: a title, a framed square picture under it and text blocks below
 * the frame. Prepare wraps the title and texts using the printer's font widths. ComputePageLayout
 * then sizes the square and, when the texts leave it too little room, cuts lines to fit.
 * PrintPages draws texts, frame and bitmap once per copy and ends the job. PrintVeronese sets the
 * screen's drawing state aside, renders the Veronese at printer resolution into the shared scene
 * bitmap, begins the job only after that succeeds, and restores the screen state when it returns.
 */
#include "app/Printing.h"

#include <QFontMetrics>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "app/PaintBox.h"

namespace {

// ---------------------------------------------------------------------------
// Wrapping

constexpr std::u32string_view breakCharacters = U" )*+,-./:;=]}";
// A line broken at one of these ends before it; the operator then opens the
// next line, the blank is dropped.
constexpr std::u32string_view breaksBefore = U" *+-/=";

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The text with each TAB, LF and CR read as one blank, none being added at
// the start or after a blank.
std::u32string Blanked(const QString& text) {
    std::u32string s;
    for (char32_t c : text.toUcs4()) {
        // Example: "a\n\nb" gives "a b" and "\tx" gives "x"; a trailing line end still leaves one
        // blank, so "a\n" gives "a ".
        if (c == U'\t' || c == U'\n' || c == U'\r') {
            if (!s.empty() && s.back() != U' ') s += U' ';
        } else {
            s += c;
        }
    }
    return s;
}

// s[i] (from 0) is a point between two digits; a neighbour outside s is no digit.
bool IsDecimalPoint(const std::u32string& s, size_t i) {
    // So "3.14" is never broken at its point, while a point in "x.y" or at the end of the text may
    // be.
    return s[i] == U'.' && i > 0 && i + 1 < s.size() && IsDigit(s[i - 1]) && IsDigit(s[i + 1]);
}

QString Part(const std::u32string& s, size_t from, size_t count) { return QString::fromUcs4(s.data() + from, count); }

}  // namespace

// Positions count from 0 here: the current line is the prefix followed by
// s[start .. i - 1]; lastBreak is one past the last fitting break character
// (0: none since the line began), so that it compares with start as a count.
void WrapText(TextBlock& block, const TextWidth& textWidth, const QString& text, int maxWidth, int indentFirst,
              int indentNext) {
    // Lines are appended to block.lines, so several calls can fill one block; width restarts here
    // and covers only this call's lines.
    block.width = 0;
    std::u32string s = Blanked(text);
    if (s.empty()) return;
    // The first-line indent is made of real blanks in s, but scanning starts after them, so they
    // never become a break.
    s.insert(0, static_cast<size_t>(std::max(0, indentFirst)), U' ');
    const auto add = [&](const QString& line) {
        block.lines << line;
        block.width = std::max(block.width, textWidth(line));
    };
    // Measured as a whole first; the scan below instead sums the widths of single characters,
    // which need not equal the width of the whole line.
    if (textWidth(Part(s, 0, s.size())) <= maxWidth) {
        add(Part(s, 0, s.size()));
        return;
    }
    const size_t n = s.size();
    QString prefix;
    size_t start = 0;
    size_t firstScanned = static_cast<size_t>(std::max(0, indentFirst));
    size_t lastBreak = 0;
    long long cur = textWidth(QString(std::max(0, indentFirst), u' '));
    for (size_t i = firstScanned;;) {
        const char32_t c = s[i];
        const long long cw = textWidth(QString::fromUcs4(&c, 1));
        // Only a break character whose own width still fits can end the line; lastBreak is one
        // past it, so the character stays on the line unless it is one of breaksBefore.
        if (cur + cw <= maxWidth && breakCharacters.find(c) != std::u32string_view::npos && !IsDecimalPoint(s, i))
            lastBreak = i + 1;
        cur += cw;
        // The last character ends the text here, before any overflow test, and the rest becomes
        // one line.
        if (i + 1 == n) {
            add(prefix + Part(s, start, n - start));
            return;
        }
        if (cur <= maxWidth) {
            ++i;
            continue;
        }
        QString carried;
        // Example, each character 1 wide, maxWidth 4, no indents: "ab+cde" overflows at 'd' (i =
        // 4) with lastBreak 3; "ab" is written, the '+' is carried to open "+cde", and scanning
        // resumes at 'c'. A blank break is dropped, not carried.
        if (lastBreak > start) {
            const char32_t b = s[lastBreak - 1];
            const bool before = breaksBefore.find(b) != std::u32string_view::npos;
            add(prefix + Part(s, start, lastBreak - start - (before ? 1 : 0)));
            if (before && b != U' ') carried = QString::fromUcs4(&b, 1);
            start = lastBreak;
        } else if (i > firstScanned) {
            add(prefix + Part(s, start, i - start));  // c begins the next line
            start = i;
        } else {
            add(prefix + Part(s, start, i + 1 - start));  // c alone does not fit: it makes the line
            start = i + 1;
        }
        // Continuation lines begin with indentNext blanks and any carried operator; their width
        // seeds cur, and the scan restarts at start, so the moved characters are measured again.
        prefix = QString(std::max(0, indentNext), u' ') + carried;
        lastBreak = 0;
        cur = textWidth(prefix);
        i = firstScanned = start;
    }
}

// ---------------------------------------------------------------------------
// Fonts

namespace {

struct PrintFontSpec {
    const char* family;
    bool bold;
    float slope;
    float intercept;
};
// Indexed by the numeric value of PrintFontKind, so this order must follow that enumeration.
constexpr PrintFontSpec printFonts[] = {
    {"Helvetica", true, 1.524f, 18.456f},  // title
    {"Arial", false, 1.27f, 15.38f},  // text under the drawing
};
// Each line takes 1.3 font heights; LineStep uses the unrounded height, not the pixel size
// PrintFont sets.
constexpr float lineSpacing = 1.3f;

int RoundToInt(float x) { return static_cast<int>(std::lrint(x)); }

float LineStep(PrintFontKind kind, int W) { return lineSpacing * PrintFontHeight(kind, W); }

// The height reserved for a block of lines: `extra` steps besides the lines.
int BlockHeight(int lines, float step, float extra) {
    // Example: a text step of 15.38 * 1.3 = 19.994 with 3 lines reserves round((3 + 1.5) * 19.994)
    // = 90 pixels; no lines reserve nothing, not even the extra.
    return lines == 0 ? 0 : RoundToInt((static_cast<float>(lines) + extra) * step);
}
// Half a step of the text's extra is the gap PrintTextsAndFrame leaves under the frame.
constexpr float titleExtra = 0.5f, textExtra = 1.5f;

int WidestLine(const QStringList& lines, const TextWidth& textWidth) {
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, textWidth(line));
    return widest;
}

}  // namespace

// A page narrower than 1000 pixels takes the smallest sizes.
float PrintFontHeight(PrintFontKind kind, int W) {
    const PrintFontSpec& spec = printFonts[static_cast<int>(kind)];
    // Example: W = 5000 gives sqrt(4000) = 63.25, so about 114.8 for the title and 95.7 for the
    // text; W = 800 gives the intercepts, 18.456 and 15.38.
    return std::sqrt(static_cast<float>(std::max(0, W - 1000))) * spec.slope + spec.intercept;
}

QFont PrintFont(PrintFontKind kind, int W) {
    const PrintFontSpec& spec = printFonts[static_cast<int>(kind)];
    QFont font(spec.family);
    font.setBold(spec.bold);
    // The size is set in pixels, at least 1, so it follows the device's pixels.
    font.setPixelSize(std::max(1, RoundToInt(PrintFontHeight(kind, W))));
    return font;
}

// ---------------------------------------------------------------------------
// The page

void Printing::PrepareTitle(const QString& title, const QString& subtitle, int w) {
    // Earlier lines are cleared because WrapText appends; the subtitle is wrapped only along with
    // a title, joins its block and indents continuation lines by three blanks.
    titleBlock = {};
    wrapWidth_ = w;
    titleWidth_ = measurer_(PrintFont(PrintFontKind::title, w));
    titleStep_ = LineStep(PrintFontKind::title, w);
    if (!title.isEmpty()) {
        WrapText(titleBlock, titleWidth_, title, w, 0, 0);
        WrapText(titleBlock, titleWidth_, subtitle, w, 0, 3);
    }
    // Recomputed over all lines because each WrapText call restarts width with its own lines.
    titleBlock.width = WidestLine(titleBlock.lines, titleWidth_);
    titleHeight = BlockHeight(static_cast<int>(titleBlock.lines.size()), titleStep_, titleExtra);
}

void Printing::PrepareSubText(const PageTexts& texts, int w) {
    textBlocks = {};
    wrapWidth_ = w;
    textWidth_ = measurer_(PrintFont(PrintFontKind::text, w));
    textStep = LineStep(PrintFontKind::text, w);
    // Without equations the sub-text alone fills block 1, its first line indented. With them,
    // blocks 1 to 6 take the six formulas and block 7 the point, written as one line even when
    // wider than w.
    if (!texts.printEquations) {
        if (!texts.subText.isEmpty()) WrapText(textBlocks[1], textWidth_, texts.subText, w, 3, 0);
    } else {
        for (int k = 1; k <= 6; ++k)
            WrapText(textBlocks[k], textWidth_, QString("x%1(u,v,w) = ").arg(k) + texts.formulas[k - 1], w, 0, 3);
        const QString point = "u = " + texts.point[0] + " ,  v = " + texts.point[1] + " ,  w = " + texts.point[2];
        textBlocks[7].lines = {point};
        textBlocks[7].width = textWidth_(point);
    }
    textHeight = BlockHeight(TextLineCount(), textStep, textExtra);
}

int Printing::TextLineCount() const {
    int n = 0;
    // Blocks 1 to 7 are the ones PrepareSubText fills and PrintTextsAndFrame draws.
    for (int k = 1; k <= 7; ++k) n += static_cast<int>(textBlocks[k].lines.size());
    return n;
}

namespace {

// Keeps the first `keep` lines of the blocks, in order; the last line kept
// of a block that lost lines ends in an ellipsis within maxWidth.
void KeepLines(TextBlock* const* blocks, int count, int keep, const TextWidth& textWidth, int maxWidth) {
    const QString ellipsis(QChar(0x2026));
    for (int b = 0; b < count; ++b) {
        TextBlock& block = *blocks[b];
        const int lines = static_cast<int>(block.lines.size());
        // keep is the budget left; once a block uses it up, every later block is emptied, since
        // mid(0, 0) keeps nothing.
        if (keep >= lines) {
            keep -= lines;
            continue;
        }
        block.lines = block.lines.mid(0, keep);
        if (!block.lines.isEmpty()) {
            QString& last = block.lines.last();
            while (!last.isEmpty() && textWidth(last + ellipsis) > maxWidth) last.chop(1);
            last += ellipsis;
        }
        block.width = WidestLine(block.lines, textWidth);
        keep = 0;
    }
}

}  // namespace

// The title keeps what fits first, the text under the square the rest.
void Printing::FitTextsInto(int room) {
    // Counts drop one line at a time until the height, extra steps included, fits; a room smaller
    // than one line's height leaves no lines.
    int titleLines = static_cast<int>(titleBlock.lines.size());
    while (titleLines > 0 && BlockHeight(titleLines, titleStep_, titleExtra) > room) --titleLines;
    const int left = room - BlockHeight(titleLines, titleStep_, titleExtra);
    int textLines = TextLineCount();
    while (textLines > 0 && BlockHeight(textLines, textStep, textExtra) > left) --textLines;

    TextBlock* title[] = {&titleBlock};
    KeepLines(title, 1, titleLines, titleWidth_, wrapWidth_);
    TextBlock* text[] = {&textBlocks[1], &textBlocks[2], &textBlocks[3], &textBlocks[4],
                         &textBlocks[5], &textBlocks[6], &textBlocks[7]};
    KeepLines(text, 7, textLines, textWidth_, wrapWidth_);
    titleHeight = BlockHeight(titleLines, titleStep_, titleExtra);
    textHeight = BlockHeight(textLines, textStep, textExtra);
    // Marks that the texts lost lines; ComputePageLayout clears it before each layout.
    textCut = true;
}

void Printing::Prepare(const PageTexts& texts, int pageWidth, int pageHeight) {
    // Texts wrap within 90% of the page width, which is also the widest the square can be.
    const int w = pageWidth * 9 / 10;
    PrepareTitle(texts.title, texts.subtitle, w);
    PrepareSubText(texts, w);
    ComputePageLayout(pageWidth, pageHeight);
}

void Printing::ComputePageLayout(int pageWidth, int pageHeight) {
    const int height = pageHeight * 9 / 10;
    const int width = pageWidth * 9 / 10;
    // The square keeps at least min(half the page width, usable height) per side; texts taller
    // than the remaining room are cut to fit it.
    const int smallestSide = std::min(pageWidth / 2, height);
    textCut = false;
    if (titleHeight + textHeight > height - smallestSide) FitTextsInto(height - smallestSide);
    // Example: a 4800 x 6800 page gives width 4320 and height 6120, so texts over 3720 pixels are
    // cut; with 300 pixels of title and 300 of text, side = min(5520, 4320) = 4320, Left = 240,
    // Top = (6800 - 4320 - 600) / 2 + 300 = 1240.
    const int side = std::max(0, std::min(height - titleHeight - textHeight, width));
    printRect.Left = (pageWidth - side) / 2;
    printRect.Top = (pageHeight - side - titleHeight - textHeight) / 2 + titleHeight;
    printRect.Right = printRect.Left + side;
    printRect.Bottom = printRect.Top + side;
    // The frame lies side / 512 pixels outside the picture: 8 for a side of 4320.
    const int margin = side / 512;
    frameRect = {printRect.Left - margin, printRect.Top - margin, printRect.Right + margin, printRect.Bottom + margin};
}

namespace {

// Draws lines one step apart from (x, y), y the top of the first line's cell.
void DrawLines(QPainter& canvas, const QStringList& lines, int x, int y, int step) {
    // drawText takes a baseline, so the ascent turns the cell top into one; metrics on the canvas
    // device give device pixels.
    const int ascent = QFontMetrics(canvas.font(), canvas.device()).ascent();
    for (const QString& line : lines) {
        canvas.drawText(x, y + ascent, line);
        y += step;
    }
}

}  // namespace

void Printing::PrintTextsAndFrame(QPainter& canvas, int pageWidth) const {
    const int side = printRect.Right - printRect.Left;
    canvas.setPen(QPen(Qt::black, 1));
    if (!titleBlock.lines.isEmpty()) {
        // Fonts and steps here are sized from the square's side; each block is centred by its own
        // width.
        canvas.setFont(PrintFont(PrintFontKind::title, side));
        DrawLines(canvas, titleBlock.lines, (pageWidth - titleBlock.width) / 2, frameRect.Top - titleHeight,
                  RoundToInt(LineStep(PrintFontKind::title, side)));
    }
    const TRect& f = frameRect;
    canvas.drawLine(f.Left, f.Top, f.Left, f.Bottom);
    canvas.drawLine(f.Left, f.Bottom, f.Right, f.Bottom);
    canvas.drawLine(f.Right, f.Bottom, f.Right, f.Top);
    canvas.drawLine(f.Right, f.Top, f.Left, f.Top);

    canvas.setFont(PrintFont(PrintFontKind::text, side));
    const int step = RoundToInt(LineStep(PrintFontKind::text, side));
    // The text starts half a step under the frame, and the blocks follow one another without a
    // gap.
    int y = frameRect.Bottom + step / 2;
    for (int k = 1; k <= 7; ++k) {
        const TextBlock& block = textBlocks[k];
        if (block.lines.isEmpty()) continue;
        DrawLines(canvas, block.lines, (pageWidth - block.width) / 2, y, step);
        y += step * static_cast<int>(block.lines.size());
    }
}

void Printing::PrintBitmap(QPainter& canvas, const TRect& rect, const Bitmap32& bitmap) {
    // The bitmap is scaled to fill the rectangle.
    canvas.drawImage(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top), ImageOf(bitmap));
}

// ---------------------------------------------------------------------------
// The document

PrintJob::PrintJob()
    : page([this](const QFont& font) -> TextWidth {
          // Widths are measured against the printer, so wrapping works in the printer's pixels;
          // the metrics are copied into the returned function, which can outlive this call.
          const QFontMetrics metrics(font, &printer);
          return [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
      }) {}

PrintJob::~PrintJob() { End(); }

bool PrintJob::Begin() { return canvas.begin(&printer); }

void PrintJob::End() {
    // End runs at most once, whether PrintPages or the destructor calls it.
    if (ended_) return;
    ended_ = true;
    if (canvas.isActive()) canvas.end();
}

// When the printer makes copies itself, one copy is drawn; otherwise each of copyCount copies is
// drawn on its own page.
int PrintJob::CopiesToDraw() const { return printer.supportsMultipleCopies() ? 1 : printer.copyCount(); }

void PreparePage(PrintJob& job, const PageTexts& texts) {
    job.page.Prepare(texts, job.printer.width(), job.printer.height());
}

void PrintPages(PrintJob& job, const Bitmap32& bitmap) {
    try {
        job.canvas.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        const int copies = job.CopiesToDraw();
        const TRect& f = job.page.frameRect;
        for (int copy = 1; copy <= copies; ++copy) {
            // Only the frame's area is cleared to white before each copy.
            job.canvas.fillRect(QRect(f.Left, f.Top, f.Right - f.Left, f.Bottom - f.Top), Qt::white);
            job.page.PrintTextsAndFrame(job.canvas, job.printer.width());
            Printing::PrintBitmap(job.canvas, job.page.printRect, bitmap);
            if (copy < copies) job.printer.newPage();
        }
    } catch (...) {
        job.End();
        throw;
    }
    job.End();
}

// ---------------------------------------------------------------------------
// The Veronese for the printer

namespace {

// What the screen picture is made of, taken aside while the printer's picture
// is drawn in its place and moved back, without a failure, when this ends.
class ScreenPictureKeeper {
public:
    // Each member starts as a copy of the shared drawing state, taken when the keeper is made.
    explicit ScreenPictureKeeper(TMapR3R6& map)
        : map_(map),
          drawer_(paramSurfDrawer),
          bitmap_(sceneBitmap),
          depth_(zBuffer),
          shadow_(fBuffer),
          indices_(colorIndexMap),
          data_(map),
          mapGrid_(map.gr),
          mapMesh_(map.mesh) {}
    // Moving back in the destructor restores the screen state on every return of PrintVeronese and
    // on any exception.
    ~ScreenPictureKeeper() {
        paramSurfDrawer = std::move(drawer_);
        sceneBitmap = std::move(bitmap_);
        zBuffer = std::move(depth_);
        fBuffer = std::move(shadow_);
        colorIndexMap = std::move(indices_);
        static_cast<VeroneseDrawingData&>(map_) = data_;
        map_.gr = mapGrid_;
        map_.mesh = std::move(mapMesh_);
    }
    ScreenPictureKeeper(const ScreenPictureKeeper&) = delete;
    ScreenPictureKeeper& operator=(const ScreenPictureKeeper&) = delete;

private:
    TMapR3R6& map_;
    TDrawParamSurf drawer_;
    Bitmap32 bitmap_;
    DataBuffer depth_, shadow_;
    wordMap indices_;
    VeroneseDrawingData data_;
    int mapGrid_;
    SinCosTable mapMesh_;
};

}  // namespace

bool PrintVeronese(PrintJob& job, TMapR3R6& map, const Vector3& xDom, int resolution,
                   const TDrawParamSurf::VertexWriter& writeVertexes) {
    // Declared first, so it is destroyed last: the screen state returns only after the pages are
    // printed.
    const ScreenPictureKeeper keeper(map);
    // printMesh stands in for the screen's mesh in the printer's picture; failing here returns
    // false with no job begun.
    if (!map.ComputeVeroneseData(xDom, printMesh)) return false;
    paramSurfDrawer.ReceiveBasicData(map.min3DNorm, map.max3DNorm, map.meanCurv, printMesh, resolution);
    // The caller's writer receives the drawer's vertices after ReceiveBasicData and before
    // drawing.
    writeVertexes(paramSurfDrawer.vert);
    // The screen's view, magnified about the picture origin; the lamp and
    // its shadow map stay as they are.
    paramSurfDrawer.ScaleCoefficients(static_cast<double>(resolution) / panelSide);
    paramSurfDrawer.DrawSurface();
    // Begun only now that the picture exists: a document ended empty would
    // still print a blank page.
    if (!job.Begin()) return false;
    PrintPages(job, sceneBitmap);
    return true;
}

int PrintResolution(const QString& text) {
    constexpr int lowest = 1000, highest = 3000, otherwise = 1200;
    bool ok = false;
    // Examples: " 2000 " gives 2000, "500" gives 1000, "9999" gives 3000, and an empty or
    // non-numeric text gives 1200.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok) return otherwise;
    return static_cast<int>(std::clamp<qlonglong>(value, lowest, highest));
}
