// Documents in the main window: what Save writes File > Open reads back into
// a fresh window, files that are no document are refused without a change,
// unsaved changes are offered for saving first, and a save that fails leaves
// the old file and the changed mark as they were.
#include <sys/resource.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <string_view>

#include "app/FQuelvarin.h"
#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "formula/NativeCall.h"
#include "geometry/FMapR3R6.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DocumentTestSupport.h"
#include "tests/formula/EvaluatorTestSupport.h"

namespace {

constexpr const char* fieldNames[] = {"x1Edit",   "x2Edit",   "x3Edit",   "x4Edit",   "x5Edit",
                                      "x6Edit",   "uMinEdit", "uMaxEdit", "vMinEdit", "vMaxEdit",
                                      "wMinEdit", "wMaxEdit", "uEdit",    "vEdit",    "wEdit"};

// Everything of the window that a document touches.
struct Snapshot {
    QStringList fields;
    std::string document;
    QString filename, title;
    bool dirty, parsed;
    QImage panel, domain, meter;
};

using Step = std::function<void(QWidget*)>;

// Answers the modal dialogs that the code opens next, one step each, in order.
void AnswerModals(QObject* context, std::vector<Step> steps) {
    if (steps.empty()) return;
    AnswerNextModal(context, [context, steps](QWidget* dialog) mutable {
        const Step step = steps.front();
        steps.erase(steps.begin());
        AnswerModals(context, steps);
        step(dialog);
    });
}

Step Click(const char* button) {
    return [button](QWidget* prompt) { ClickButton(prompt, button); };
}

Step ChooseFile(const QString& path, int* shown = nullptr) {
    return [path, shown](QWidget* dialog) {
        if (shown) ++*shown;
        AcceptFile(dialog, path);
    };
}

Step CancelFileDialog(int* shown = nullptr) {
    return [shown](QWidget* dialog) {
        if (shown) ++*shown;
        RejectFileDialog(dialog);
    };
}

Step ReadBox(QString* text) {
    return [text](QWidget* box) {
        const QLabel* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr) << "a message box";
        *text = label->text();
        box->close();
    };
}

// The value of a built formula in u, v, w at the point.
double ValueAt(const TEvaluator_32& evaluator, const Vector3& point) {
    const double x[3] = {point[1], point[2], point[3]};
    return CallRealFunction(evaluator.ff, x);
}

class Documents : public MainWindowTest {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }

    QString Write(const QString& name, const std::string& bytes) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return Path(name);
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void Trigger(const char* item, std::vector<Step> answers) {
        AnswerModals(window.get(), std::move(answers));
        // A dialog that no step answers would wait for ever: it fails the
        // test and is closed.
        QTimer watchdog;
        watchdog.setInterval(10000);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "an unanswered " << dialog->metaObject()->className();
                dialog->close();
            }
        });
        watchdog.start();
        Control<QAction>(*window, item)->trigger();
    }

    QStringList Fields() {
        QStringList texts;
        for (const char* name : fieldNames) texts << Field(name)->text();
        return texts;
    }

    // The index of the field of that name in fieldNames.
    static int FieldIndex(const char* name) {
        const auto found = std::find_if(std::begin(fieldNames), std::end(fieldNames),
                                        [&](const char* field) { return field == std::string_view(name); });
        return int(found - std::begin(fieldNames));
    }

    // The value the window read from the field of index n in fieldNames: a
    // coordinate formula's at the point, a bound, a coordinate of the point.
    double ValueRead(int n) const {
        if (n >= 12) return window->xDom[n - 11];
        if (n >= 6) return ((n - 6) % 2 == 0 ? window->min3D : window->max3D)[(n - 6) / 2 + 1];
        return ValueAt(*coordEvaluators[n + 1], window->xDom);
    }

    // The 20 lines a save of the fields, as read, writes.
    QByteArray DocumentOfFields() {
        std::vector<std::string> lines = DefaultLines();
        for (int n = 0; n < 15; ++n) lines[5 + n] = Field(fieldNames[n])->text().toStdString();
        return QByteArray::fromStdString(Join(lines));
    }

    Snapshot Take() {
        return {Fields(),
                window->InputStrs.ToBytes(),
                window->Filename,
                window->windowTitle(),
                window->dirty,
                window->alreadyParsed,
                Shot(Control<QWidget>(*window, "MainBox")),
                Shot(Control<QWidget>(*window, "DomainBox")),
                Shot(Control<QWidget>(*window, "wMeter"))};
    }

    static void ExpectSame(const Snapshot& before, const Snapshot& after, const std::string& name) {
        EXPECT_EQ(after.fields, before.fields) << name;
        EXPECT_EQ(after.document, before.document) << name;
        EXPECT_EQ(after.filename, before.filename) << name;
        EXPECT_EQ(after.title, before.title) << name;
        EXPECT_EQ(after.dirty, before.dirty) << name;
        EXPECT_EQ(after.parsed, before.parsed) << name;
        EXPECT_TRUE(after.panel == before.panel) << name;
        EXPECT_TRUE(after.domain == before.domain) << name;
        EXPECT_TRUE(after.meter == before.meter) << name;
    }

    // A left-drag as the window system delivers it to a control.
    void LeftDrag(const char* box, QPoint from, QPoint to) {
        QWidget* target = Control<QWidget>(*window, box);
        SendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        SendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // The input read and saved under `name`, then changed by a drag in the
    // meter: a named document with unsaved changes.
    QString NamedAndChanged(const QString& name) {
        Enter();
        Trigger("SaveAs1", {ChooseFile(Path(name))});
        LeftDrag("wMeter", QPoint(75, 8), QPoint(30, 8));
        EXPECT_TRUE(window->dirty);
        return Path(name);
    }

    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------
// Round trips

struct RoundTrip {
    const char* name;
    std::vector<std::pair<const char*, const char*>> fields;
    const char* drag;  // the box dragged in after reading, or none
};

TEST_F(Documents, WhatSaveWritesOpensInAFreshWindowAndSavesAgainIdentically) {
    const RoundTrip cases[] = {
        {"defaults", {}, nullptr},
        {"integral", {{"x4Edit", "INT(EXP(U*R);0;1)"}, {"uMaxEdit", "1.5"}}, nullptr},
        {"inner blanks", {{"x6Edit", "  u  v \t w "}, {"x1Edit", "\tu"}}, nullptr},
        {"domain drag", {}, "DomainBox"},
        {"meter drag", {}, "wMeter"},
    };
    for (const RoundTrip& c : cases) {
        Restart();
        SetInput(c.fields);
        Enter();
        if (c.drag) LeftDrag(c.drag, QPoint(40, 8), QPoint(150, 12));
        const QStringList fields = Fields();
        const QString first = Path(QString(c.name) + ".vqx");
        Trigger("Save1", {ChooseFile(first)});  // no name yet: Save asks for one
        ASSERT_EQ(Read(first), DocumentOfFields()) << c.name;
        // Nothing of this window's picture stays for the next one to show.
        window->Wash();

        Restart();
        Trigger("Open1", {ChooseFile(first)});
        EXPECT_EQ(Fields(), fields) << c.name;
        EXPECT_EQ(window->Filename, first) << c.name;
        EXPECT_EQ(window->windowTitle(), c.name);
        EXPECT_FALSE(window->dirty) << c.name;
        EXPECT_TRUE(window->alreadyParsed) << c.name;
        EXPECT_FALSE(Control<QAction>(*window, "Save1")->isEnabled()) << c.name;
        EXPECT_TRUE(Control<QAction>(*window, "SaveAs1")->isEnabled()) << c.name;
        const QString second = Path(QString(c.name) + " again.vqx");
        Trigger("SaveAs1", {ChooseFile(second)});
        EXPECT_EQ(Read(second), Read(first)) << c.name;
        // Open showed the document as Enter shows it.
        const Snapshot opened = Take();
        Enter();
        const Snapshot entered = Take();
        EXPECT_LT(DifferingPixels(opened.panel, entered.panel), fewPixels) << c.name;
        EXPECT_TRUE(opened.domain == entered.domain) << c.name;
        EXPECT_TRUE(opened.meter == entered.meter) << c.name;
    }
}

// A text pasted over a field's whole content, as Ctrl+A and Ctrl+V do.
void Paste(QLineEdit* field, const QString& text) {
    QApplication::clipboard()->setText(text);
    field->selectAll();
    field->paste();
}

struct PastedText {
    const char* field;
    QString text;
    QString shown;  // what the field shows once its text is in the document
};

// Control characters, line breaks among them, may reach a field through the
// clipboard. As a text enters the document (formulas and bounds at Enter,
// the point as it is typed) a line break becomes a TAB and another control
// a blank, which the field then shows too: the document saved holds what
// the fields show, and opens again.
TEST_F(Documents, PastedControlCharactersAreSavedAsTheFieldShowsThem) {
    const PastedText cases[] = {
        {"x4Edit", "u^2 + v^2\n - w^2", "u^2 + v^2\t - w^2"},
        {"x1Edit", "w\ru", "w\tu"},
        {"x2Edit", "u\r\nv", "u\t\tv"},
        {"x3Edit", "\tw\t", "w"},
        {"x5Edit", QString("\x1Bv\x7F+") + QChar(0x85) + "u\x01", "v + u"},
        {"uMaxEdit", "\n1.5\n", "1.5"},
        // Typed after the reading, each moves the point as it stands.
        {"uEdit", "\n0.3", "\t0.3"},
        {"vEdit", "0.2\t", "0.2\t"},
        {"wEdit", QString("0") + QChar(0x9F) + "+0.1", "0 +0.1"},
    };
    for (const PastedText& c : cases) {
        if (c.field == std::string("uEdit")) Enter();
        Paste(Field(c.field), c.text);
    }
    ASSERT_TRUE(window->alreadyParsed);
    for (const PastedText& c : cases) EXPECT_EQ(Field(c.field)->text(), c.shown) << c.field;
    const QString path = Path("pasted.vqx");
    Trigger("Save1", {ChooseFile(path)});
    EXPECT_EQ(Read(path), DocumentOfFields());

    // Any refusal would come in a box, which the watchdog fails.
    Restart();
    Trigger("Open1", {ChooseFile(path)});
    EXPECT_TRUE(window->alreadyParsed);
    for (const PastedText& c : cases) EXPECT_EQ(Field(c.field)->text(), c.shown.trimmed()) << c.field;
}

struct Meaning {
    const char* field;
    QString text;  // pasted
    const char* meaning;  // the same formula without control characters
};

// The lexer joins what stands on either side of a TAB, CR or LF, and only a
// blank makes a product: "1" TAB "5" is fifteen, "1 5" is five. A text
// pasted into a field means the same once saved and opened in a fresh window:
// the window reads the value that the text itself has.
TEST_F(Documents, PastedFormulasMeanTheSameOnceSavedAndOpened) {
    const Meaning cases[] = {
        // Between digits.
        {"uMaxEdit", "1\t5", "15"},
        {"vMaxEdit", "2\r5", "25"},
        {"wMaxEdit", "3\n5", "35"},
        {"uMinEdit", "-1\r\n5", "-15"},
        {"uEdit", "0.1\t2", "0.12"},
        {"vEdit", "-0.1\r\n5", "-0.15"},
        // Beside blanks: the character just before the second number decides.
        {"wMinEdit", "-2 \t3", "-23"},
        {"wEdit", "0.1 \r2", "0.12"},
        {"vMinEdit", "-1\n 2", "-1 2"},
        // Between names.
        {"uMaxEdit", "p\ti", "pi"},
        {"x4Edit", "co\rs(u) + si\nn(v)", "cos(u) + sin(v)"},
        {"x5Edit", "u\tv\r\nw + e\txp(p\r\ni)", "u v w + exp(pi)"},
        {"x6Edit", "sq\r\nrt(2) u \tw", "sqrt(2) u w"},
    };
    for (const Meaning& c : cases) {
        QString shown = c.text;
        shown.replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n");
        const std::string name = c.field + (": " + shown.toStdString());
        const int n = FieldIndex(c.field);
        // The value of a text in this field: a formula's at the window's
        // point, compiled apart from the window's evaluators.
        auto value = [&](const std::string& text) {
            if (n >= 6) return EvaluateConstantFormula(text);
            TEvaluator_32 evaluator;
            evaluator_test::BuildFormula(evaluator, text);
            return ValueAt(evaluator, window->xDom);
        };
        Restart();
        // Typed after the reading, a point text moves the point.
        const bool point = n >= 12;
        if (!point) Paste(Field(c.field), c.text);
        Enter();
        if (point) Paste(Field(c.field), c.text);
        if (!window->alreadyParsed) {
            ADD_FAILURE() << name << ": not read";
            continue;
        }
        const QString path = Path(QString("meaning %1.vqx").arg(n));
        Trigger("SaveAs1", {ChooseFile(path)});
        Restart();
        Trigger("Open1", {ChooseFile(path)});
        ASSERT_TRUE(window->alreadyParsed) << name;

        const double meant = value(c.meaning);
        EXPECT_EQ(value(c.text.toStdString()), meant) << name << ", before Save";
        EXPECT_EQ(ValueRead(n), meant) << name << ", after Open";
    }
}

// A TAB that a hand-edited file holds inside a number joins its digits, as
// it does in the lexer: the document opens with that number, and saved again
// it keeps it.
TEST_F(Documents, AHandMadeFileWithATabInsideANumberOpensWithThatNumber) {
    std::vector<std::string> lines = DefaultLines();
    lines[12] = "1\t5";  // line 13, the maximum of u
    lines[17] = "0.1\t2";  // line 18, u
    const QString path = Write("tabs.vqx", Join(lines));
    const QString again = Path("tabs again.vqx");
    for (const QString& file : {path, again}) {
        Restart();
        Trigger("Open1", {ChooseFile(file)});
        ASSERT_TRUE(window->alreadyParsed) << file.toStdString();
        EXPECT_EQ(window->max3D[1], 15) << file.toStdString();
        EXPECT_EQ(window->xDom[1], 0.12) << file.toStdString();
        EXPECT_EQ(Field("uMaxEdit")->text(), "1\t5") << file.toStdString();
        if (file == path) Trigger("SaveAs1", {ChooseFile(again)});
    }
    EXPECT_EQ(Read(again), Read(path));
}

// ---------------------------------------------------------------------------
// Refusals

struct Refusal {
    const char* name;
    std::string bytes;
    const char* message;
};

TEST_F(Documents, AFileThatIsNoDocumentIsRefusedWithItsReasonAndChangesNothing) {
    const Refusal cases[] = {
        {"empty", "", "Wrong file type"},
        {"line 1 in capitals", WithLine(1, "VQX"), "Wrong file type"},
        {"line 2 in lower case", WithLine(2, "ostrelvane"), "Wrong file type"},
        {"line 3 another version", WithLine(3, "1"), "The file seems to be corrupted\nLine 3: expected 0, found 1"},
        {"line 4 eighteen", WithLine(4, "18"), "The file seems to be corrupted\nLine 4: expected 19, found 18"},
        {"line 4 not a number", WithLine(4, "19x"), "The file seems to be corrupted\nLine 4: expected 19, found 19x"},
        {"19 lines", FirstLines(19), "The file seems to be corrupted\nLine 20: missing"},
        {"an empty formula", WithLine(10, ""), "The file seems to be corrupted\nLine 10: empty"},
        {"a NUL", WithLine(11, std::string("u v\0w", 5)),
         "The file seems to be corrupted\nLine 11: control character at column 4"},
        {"a long line", WithLine(6, std::string(40000, 'u')),
         "The file seems to be corrupted\nLine 6: longer than 32767 characters"},
        {"a 21st line", WithLine(21, "0"), "The file seems to be corrupted\nLine 21: text after the last line"},
        {"2 MB", std::string(2'000'000, 'u'), "The file seems to be corrupted\nThe file is larger than 1 MiB"},
    };
    NamedAndChanged("current.vqx");
    for (const Refusal& c : cases) {
        const QString path = Write(QString(c.name) + ".vqx", c.bytes);
        const Snapshot before = Take();
        QString message;
        Trigger("Open1", {Click("NoButton"), ChooseFile(path), ReadBox(&message)});
        EXPECT_EQ(message, c.message) << c.name;
        ExpectSame(before, Take(), c.name);
    }
}

TEST_F(Documents, TheOpenDialogOffersDocumentsAndAsksAgainForAnotherExtension) {
    const QString text = Write("notes.txt", Join(DefaultLines()));
    const QString upper = Write("UPPER.VQX", WithLine(11, "u+v+w"));
    int shown = 0;
    QStringList filters;
    QString name;
    const Step look = [&](QWidget* dialog) {
        filters = qobject_cast<QFileDialog*>(dialog)->nameFilters();
        name = dialog->objectName();
        ChooseFile(text, &shown)(dialog);
    };
    Trigger("Open1", {look, ChooseFile(upper, &shown)});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(name, "OpenDialog1");
    EXPECT_EQ(filters, QStringList{"Quelvarin (*.vqx)"});
    EXPECT_EQ(window->Filename, upper);
    EXPECT_EQ(window->windowTitle(), "UPPER");
    EXPECT_EQ(Field("x6Edit")->text(), "u+v+w");

    // Cancelled, the dialog changes nothing.
    const Snapshot before = Take();
    Trigger("Open1", {CancelFileDialog(&shown)});
    EXPECT_EQ(shown, 3);
    ExpectSame(before, Take(), "cancelled");
}

TEST_F(Documents, ADocumentWhoseFieldsCannotBeReadIsNamedButNotSaved) {
    // LF line ends, a byte order mark and trailing empty lines are read as
    // any document; the Latin-1 letter then fails the formula's reading.
    const QString path = Write("latin.vqx", "\xEF\xBB\xBF" + Join(DefaultLines(), "\n") + "\n\n");
    Trigger("Open1", {ChooseFile(path)});
    ASSERT_TRUE(window->alreadyParsed);
    const QString foreign = Write("foreign.vqx", WithLine(8, "w\xB7u"));
    Trigger("Open1", {ChooseFile(foreign)});
    EXPECT_EQ(Field("x3Edit")->text(), QString::fromUtf8("w\xC2\xB7u"));
    EXPECT_EQ(Status(), "Error reading an edit field");
    EXPECT_FALSE(window->alreadyParsed);
    EXPECT_FALSE(window->dirty);
    EXPECT_EQ(window->windowTitle(), "foreign");
    for (const char* item : {"Save1", "SaveAs1", "Print1"})
        EXPECT_FALSE(Control<QAction>(*window, item)->isEnabled()) << item;
}

// ---------------------------------------------------------------------------
// Open with unsaved changes

struct ChangesCase {
    const char* name;
    const char* answer;
    bool named;  // the document has a file name
    bool opens;
};

TEST_F(Documents, OpenWithUnsavedChangesAsksFirst) {
    const ChangesCase cases[] = {
        {"No opens", "NoButton", false, true},
        {"Cancel changes nothing", "CancelButton", false, false},
        {"Yes with a name saves then opens", "YesButton", true, true},
        {"Yes with Save As cancelled opens nothing", "YesButton", false, false},
    };
    const QString other = Write("other.vqx", WithLine(11, "u+v+w"));
    for (const ChangesCase& c : cases) {
        Restart();
        QString current;
        if (c.named) current = NamedAndChanged("current.vqx");
        else Enter();
        const QByteArray changes = QByteArray::fromStdString(window->InputStrs.ToBytes());
        const Snapshot before = Take();
        int dialogs = 0;
        std::vector<Step> answers = {Click(c.answer)};
        if (c.answer == std::string("YesButton") && !c.named) answers.push_back(CancelFileDialog(&dialogs));
        if (c.opens) answers.push_back(ChooseFile(other, &dialogs));
        Trigger("Open1", answers);
        EXPECT_EQ(dialogs, int(answers.size()) - 1) << c.name;
        if (c.named) {
            EXPECT_EQ(Read(current), changes) << c.name;
        }
        if (!c.opens) {
            ExpectSame(before, Take(), c.name);
            continue;
        }
        EXPECT_EQ(window->Filename, other) << c.name;
        EXPECT_EQ(Field("x6Edit")->text(), "u+v+w") << c.name;
        EXPECT_FALSE(window->dirty) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Saving

// Files written by this process may not grow past a few bytes, and writing
// past that fails instead of ending the process.
class FileSizeLimit {
public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        previous = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

TEST_F(Documents, AFailedSaveKeepsTheOldFileTheNameAndTheChangedMark) {
    for (const char* item : {"Save1", "SaveAs1"}) {
        Restart();
        const QString old = NamedAndChanged(QString(item) + ".vqx");
        const QByteArray saved = Read(old);
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        const QString fresh = Path("fresh.vqx");
        QString message;
        {
            FileSizeLimit limit;
            std::vector<Step> answers = {ReadBox(&message)};
            if (item == std::string("SaveAs1")) answers.insert(answers.begin(), ChooseFile(fresh));
            Trigger(item, answers);
        }
        EXPECT_EQ(message, QString::fromLocal8Bit(std::strerror(EFBIG))) << item;
        EXPECT_EQ(Read(old), saved) << item;
        EXPECT_TRUE(window->dirty) << item;
        EXPECT_EQ(window->Filename, old) << item;
        EXPECT_EQ(window->windowTitle(), item) << item;
        // No half-written file is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files) << item;
        // Without the limit the same save succeeds.
        Trigger("Save1", {});
        EXPECT_EQ(Read(old), QByteArray::fromStdString(window->InputStrs.ToBytes())) << item;
        EXPECT_FALSE(window->dirty) << item;
    }
}

struct SavedName {
    const char* chosen;
    const char* file;  // the name the document is saved under
    const char* caption;
};

// Open takes documents by their extension only, so Save As gives every
// document that extension: a name chosen with another one gets it added.
TEST_F(Documents, SaveAsGivesTheDocumentsExtensionAndTheCaptionIsTheNameLessIt) {
    const SavedName cases[] = {
        {"torus.vqx", "torus.vqx", "torus"},
        {"Torus.VqX", "Torus.VqX", "Torus"},
        {"a.b.vqx", "a.b.vqx", "a.b"},
        {"plain", "plain.vqx", "plain"},
        {"a.b", "a.b.vqx", "a.b"},
        {"foo.txt", "foo.txt.vqx", "foo.txt"},
        {"vqx.txt", "vqx.txt.vqx", "vqx.txt"},
    };
    Enter();
    QStringList files;
    for (const auto& [chosen, file, caption] : cases) {
        Trigger("SaveAs1", {ChooseFile(Path(chosen))});
        EXPECT_EQ(window->windowTitle(), caption) << chosen;
        EXPECT_EQ(window->Filename, Path(file)) << chosen;
        EXPECT_EQ(Read(Path(file)), DocumentOfFields()) << chosen;
        files << file;
    }
    files.removeDuplicates();  // "a.b" was saved over "a.b.vqx"
    files.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files);
}

}  // namespace
