// The printed page without a printer: wrapping texts, the font sizes, the
// layout of title, square and text, and the page dialog's resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/Printing.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Every character 10 pixels wide, except 'W', which is wider than any line
// of the table.
int FixedWidth(const QString& text) {
    int width = 0;
    // Every character but W adds 10 pixels and W adds 200, so "aWb" measures 10 + 200 + 10 = 220.
    for (QChar c : text) width += c == u'W' ? 200 : 10;
    return width;
}

// One wrapping case: its text, the width it is wrapped to, the indents, the lines expected and the
// block's expected width.
struct WrapCase {
    const char* name;
    QString text;
    // The indents are counts of blanks put before the first line and before each later line, as in
    // "   cos(v)".
    int maxWidth, indentFirst, indentNext;
    std::vector<QString> lines;
    // The width of the widest line, the last one included: "a", "   W" and "   b" give 10, 230 and
    // 40, so 230.
    int width;
};

TEST(WrapText, BreaksLinesAsATypesetterOfFormulasWould) {
    const WrapCase cases[] = {
        {"fits", "x + y", 100, 0, 3, {"x + y"}, 50},
        {"fits exactly", "abcdefghij", 100, 0, 3, {"abcdefghij"}, 100},
        {"free text indent, short", "abc", 100, 3, 0, {"   abc"}, 60},
        {"free text indent on the first line only", "aaaa bbbb cccc", 100, 3, 0, {"   aaaa", "bbbb cccc"}, 90},
        {"after a closing parenthesis", "sin(u)cos(v)", 80, 0, 3, {"sin(u)", "   cos(v)"}, 90},
        {"before a plus, which opens the next line", "uu+vv+ww", 60, 0, 3, {"uu+vv", "   +ww"}, 60},
        {"before the last fitting blank, which is dropped", "ab cd ef", 60, 0, 0, {"ab cd", "ef"}, 50},
        {"a blank that does not fit is no break", "ab cd ef", 50, 0, 0, {"ab", "cd ef"}, 50},
        {"never at a decimal point", "x+1.25y", 50, 0, 0, {"x", "+1.25y"}, 60},
        {"a 30-character word",
         "abcdefghijklmnopqrstuvwxyzABCD",
         100,
         0,
         3,
         {"abcdefghij", "   klmnopq", "   rstuvwx", "   yzABCD"},
         100},
        {"starting with a point", ".aaaaaa", 50, 0, 0, {".", "aaaaaa"}, 60},
        {"ending with a point", "aaaaaa.", 50, 0, 0, {"aaaaa", "a."}, 50},
        {"a digit and a point at the end", "aaaa1.", 50, 0, 0, {"aaaa1."}, 60},
        {"a character wider than the line", "aWb", 100, 0, 3, {"a", "   W", "   b"}, 230},
        {"a continuation indent wider than the line", "abcd", 20, 0, 3, {"ab", "   c", "   d"}, 40},
        {"TAB, CR and LF as blanks", "a\tb\r\n\nc", 100, 0, 0, {"a b c"}, 50},
        {"no blank at the start", "\tabc", 100, 0, 0, {"abc"}, 30},
        {"empty", "", 100, 3, 3, {}, 0},
        {"only line ends", "\r\n\t", 100, 3, 3, {}, 0},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextBlock block;
        // A stale width is set first, so the empty cases show that WrapText sets the width to 0
        // rather than keeping 999.
        block.width = 999;
        WrapText(block, FixedWidth, c.text, c.maxWidth, c.indentFirst, c.indentNext);
        // The block's lines are copied into a std::vector so they compare with the table's list.
        EXPECT_EQ(std::vector<QString>(block.lines.begin(), block.lines.end()), c.lines);
        EXPECT_EQ(block.width, c.width);
    }
}

// Wrapping keeps every character, in order, whatever the width; where a
// break fits, the lines but the last (never measured) keep within the width.
TEST(WrapText, LosesNoCharacterOfALongFormula) {
    const QString formula = "(u^2 + v^2)*sin(3.25*w) - cos(u/2.5)/(1 + exp(-v w)) + 12345678901234567890";
    for (int maxWidth : {10, 40, 70, 130, 400}) {
        SCOPED_TRACE(maxWidth);
        TextBlock block;
        WrapText(block, FixedWidth, formula, maxWidth, 0, 3);
        QString joined;
        for (qsizetype k = 0; k < block.lines.size(); ++k) {
            // Every line after the first begins with the 3-blank continuation indent, which is cut
            // off before joining.
            const QString text = block.lines[k].mid(k == 0 ? 0 : 3);
            joined += text;
            // Only widths from 70 up are checked, because a piece that cannot be broken can run
            // over a narrower line, as "+1.25y" takes 60 pixels in 50 in the decimal-point case.
            if (maxWidth >= 70 && k + 1 < block.lines.size()) {
                EXPECT_LE(FixedWidth(block.lines[k]), maxWidth) << block.lines[k].toStdString();
            }
        }
        QString expected = formula;
        // Blanks are taken out of both strings, since a blank where a line breaks is dropped.
        EXPECT_EQ(joined.remove(' '), expected.remove(' '));
    }
}

// ---------------------------------------------------------------------------
// Fonts and layout

// Characters half as wide as the font's size, as with a narrow face.
Printing::Measurer HalfEm() {
    return [](const QFont& font) -> TextWidth {
        const int size = font.pixelSize();
        // The integer result rounds down: at pixel size 28, "abc" measures 3 * 28 / 2 = 42.
        return [size](const QString& text) { return static_cast<int>(text.size()) * size / 2; };
    };
}

PageTexts Equations() {
    PageTexts texts;
    texts.title = "A title";
    texts.subtitle = "Veronese of curvature";
    // Six formulas and three coordinates fill the seven text lines of an equation page.
    texts.formulas = {"u", "v", "w", "u^2 + v^2 - w^2", "u^2 - v^2 + w^2", "u v w"};
    texts.point = {"0.1", "-0.2", "0"};
    return texts;
}

TEST(PrintFonts, HaveFiniteSizesOnPagesOfEveryWidth) {
    for (int pageWidth : {767, 1116, 9583}) {
        SCOPED_TRACE(pageWidth);
        for (PrintFontKind kind : {PrintFontKind::title, PrintFontKind::text}) {
            // The fonts are sized for 9/10 of the page width.
            const float h = PrintFontHeight(kind, pageWidth * 9 / 10);
            EXPECT_TRUE(std::isfinite(h));
            EXPECT_GE(h, 15.0f);
            EXPECT_GE(PrintFont(kind, pageWidth * 9 / 10).pixelSize(), 15);
        }
        Printing page(HalfEm());
        // The page height is 1.414 times its width, close to the square-root-of-two proportion of
        // A-series paper.
        page.Prepare(Equations(), pageWidth, pageWidth * 1414 / 1000);
        EXPECT_GT(page.titleHeight, 0);
        EXPECT_GT(page.textHeight, 0);
        EXPECT_FALSE(page.textCut);
        const int side = page.printRect.Right - page.printRect.Left;
        EXPECT_EQ(side, page.printRect.Bottom - page.printRect.Top);
        EXPECT_GE(side, pageWidth / 2);
        // The title must fit above the frame and the text below it, inside the page.
        EXPECT_GE(page.frameRect.Top - page.titleHeight, 0);
        EXPECT_LE(page.frameRect.Bottom + page.textHeight, pageWidth * 1414 / 1000);
    }
}

TEST(PrintFonts, FollowTheirGrowthLaw) {
    // At width 1000 the heights are 18.456 and 15.38, and each 100 pixels more adds 15.24 and
    // 12.7; at 1100 they reach 33.696 and 28.08, which the pixel sizes below round.
    EXPECT_FLOAT_EQ(PrintFontHeight(PrintFontKind::title, 1000), 18.456f);
    EXPECT_FLOAT_EQ(PrintFontHeight(PrintFontKind::text, 1000), 15.38f);
    EXPECT_FLOAT_EQ(PrintFontHeight(PrintFontKind::title, 1100), 10 * 1.524f + 18.456f);
    EXPECT_FLOAT_EQ(PrintFontHeight(PrintFontKind::text, 1100), 10 * 1.27f + 15.38f);
    EXPECT_TRUE(PrintFont(PrintFontKind::title, 1100).bold());
    EXPECT_FALSE(PrintFont(PrintFontKind::text, 1100).bold());
    EXPECT_EQ(PrintFont(PrintFontKind::title, 1100).pixelSize(), 34);  // Round(33.696)
    EXPECT_EQ(PrintFont(PrintFontKind::text, 1100).pixelSize(), 28);  // Round(28.08)
}

TEST(PageLayout, CentresTitleSquareAndTextOnThePage) {
    Printing page(HalfEm());
    // The usable width is 3600, 9/10 of 4000, and the usable height is 5400.
    page.Prepare(Equations(), 4000, 6000);
    // Title and subtitle on two lines, 6 formulas and the point on seven.
    EXPECT_EQ(page.titleBlock.lines, QStringList({"A title", "Veronese of curvature"}));
    // Block 7 holds the point, with its coordinates joined into one line.
    EXPECT_EQ(page.textBlocks[7].lines, QStringList({"u = 0.1 ,  v = -0.2 ,  w = 0"}));
    const float titleStep = 1.3f * PrintFontHeight(PrintFontKind::title, 3600);
    const float textStep = 1.3f * PrintFontHeight(PrintFontKind::text, 3600);
    // Each line step is 1.3 font heights. At 3600 the title font is 414.696 high, so 2.5 steps
    // give 1348; the text font is 345.58, so 8.5 steps give 3819.
    EXPECT_EQ(page.titleHeight, std::lrint(2.5f * titleStep));
    EXPECT_EQ(page.textHeight, std::lrint(8.5f * textStep));
    // The square takes the height left over, capped by the usable width: min(5400 - 1348 - 3819,
    // 3600) = 233.
    const int side = std::min(5400 - page.titleHeight - page.textHeight, 3600);
    EXPECT_EQ(page.printRect.Left, (4000 - side) / 2);
    // Title, square and text are centred as one column, and the square starts just below the
    // title.
    EXPECT_EQ(page.printRect.Top, (6000 - side - page.titleHeight - page.textHeight) / 2 + page.titleHeight);
    EXPECT_EQ(page.printRect.Right - page.printRect.Left, side);
    // The frame sits side / 512 outside the square. Integer division makes that 0 for the 233 side
    // and 1 only from side 512 up.
    EXPECT_EQ(page.frameRect.Left, page.printRect.Left - side / 512);
    EXPECT_EQ(page.frameRect.Bottom, page.printRect.Bottom + side / 512);
}

TEST(PageLayout, AnEmptyTitleReservesNoRoom) {
    PageTexts texts = Equations();
    texts.title.clear();
    Printing page(HalfEm());
    page.Prepare(texts, 4000, 6000);
    EXPECT_TRUE(page.titleBlock.lines.isEmpty());
    EXPECT_EQ(page.titleHeight, 0);
}

TEST(PageLayout, AFreeTextHasTheParagraphIndentAndNoEquations) {
    PageTexts texts = Equations();
    texts.printEquations = false;
    texts.subText = "Some words";
    Printing page(HalfEm());
    page.Prepare(texts, 4000, 6000);
    // A free text opens with a three-blank paragraph indent.
    EXPECT_EQ(page.textBlocks[1].lines, QStringList({"   Some words"}));
    for (int k = 2; k <= 7; ++k) EXPECT_TRUE(page.textBlocks[k].lines.isEmpty()) << k;
}

// A text or a title of the longest an edit holds would leave no square.
TEST(PageLayout, TheSquareKeepsHalfThePageWidthUnderTheLongestTexts) {
    QString longText;
    while (longText.size() < 32767) longText += "word ";
    // The text has 32767 characters of repeated "word ".
    longText.truncate(32767);
    for (bool longTitle : {false, true}) {
        SCOPED_TRACE(longTitle);
        PageTexts texts = Equations();
        texts.printEquations = false;
        texts.subText = longText;
        if (longTitle) texts.title = longText;
        Printing page(HalfEm());
        const int pageWidth = 9583, pageHeight = 13551;
        page.Prepare(texts, pageWidth, pageHeight);
        // Text that would take the square's room is cut, and its last line ends in a horizontal
        // ellipsis (U+2026).
        EXPECT_TRUE(page.textCut);
        EXPECT_GE(page.printRect.Right - page.printRect.Left, pageWidth / 2);
        EXPECT_GE(page.frameRect.Top - page.titleHeight, 0);
        EXPECT_LE(page.frameRect.Bottom + page.textHeight, pageHeight);
        const TextBlock& cut = longTitle ? page.titleBlock : page.textBlocks[1];
        ASSERT_FALSE(cut.lines.isEmpty());
        EXPECT_TRUE(cut.lines.last().endsWith(QChar(0x2026)));
        // 8624 is 9/10 of the page width 9583, rounded down, so this measures with the same font
        // the page uses.
        const TextWidth width = HalfEm()(PrintFont(longTitle ? PrintFontKind::title : PrintFontKind::text, 8624));
        for (const QString& line : cut.lines) EXPECT_LE(width(line), pageWidth * 9 / 10);
        // The block's width is the width of its widest line after the cut.
        EXPECT_EQ(cut.width, width(*std::max_element(cut.lines.begin(), cut.lines.end(),
                                                     [&](auto& a, auto& b) { return width(a) < width(b); })));
    }
}

TEST(PrintResolution, IsAnIntegerBetween1000And3000Or1200) {
    const std::pair<const char*, int> cases[] = {
        {"5000", 3000}, {"3000", 3000}, {"1500", 1500}, {"1000", 1000}, {"999", 1000},
        {"-7", 1000},   {"abc", 1200},  {"", 1200},     {"12.5", 1200}, {" 2000 ", 2000},
    };
    // Integers are clamped to 1000..3000 and blanks around them are accepted, while text that is
    // not an integer gives 1200.
    for (const auto& [text, resolution] : cases) EXPECT_EQ(PrintResolution(text), resolution) << text;
}

}  // namespace
