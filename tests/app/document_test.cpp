// The document format without a window: the lines Save writes, the files
// Open refuses with the reason it gives, and the variants of hand-edited or
// foreign files it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Document.h"
#include "tests/app/DocumentTestSupport.h"

namespace {

using Fault = DocumentError::Fault;

// The fifteen texts in file order, read through the named accessors.
std::vector<std::string> Fields(const Document& document) {
    std::vector<std::string> fields;
    for (int k = 1; k <= 6; ++k) fields.push_back(document.Formula(k));
    for (int i = 1; i <= 3; ++i)
        for (int side = 1; side <= 2; ++side) fields.push_back(document.Bound(i, side));
    for (int i = 1; i <= 3; ++i) fields.push_back(document.Point(i));
    return fields;
}

// Drops the five header lines, so element k is file line k + 6; for DefaultLines that leaves the
// fifteen field texts.
std::vector<std::string> FieldsOf(const std::vector<std::string>& lines) { return {lines.begin() + 5, lines.end()}; }

// The document of the default lines, set through the named setters.
Document DefaultDocument() {
    Document document;
    const std::vector<std::string> lines = DefaultLines();
    for (int k = 1; k <= 6; ++k) document.SetFormula(k, lines[4 + k]);
    for (int i = 1; i <= 3; ++i) {
        document.SetBound(i, 1, lines[9 + 2 * i]);
        document.SetBound(i, 2, lines[10 + 2 * i]);
        document.SetPoint(i, lines[16 + i]);
    }
    return document;
}

TEST(Document, WritesTheHeaderAndTheFieldsAsTwentyLinesEndedByCrLf) {
    // DefaultLines is itself the whole document of these fields, header included, so the written
    // lines must equal it.
    const Document document = DefaultDocument();
    const std::vector<std::string> lines = DefaultLines();
    const auto written = document.ToLines();
    // The written lines are copied into a vector so that they compare with DefaultLines element by
    // element.
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.end()), lines);
    EXPECT_EQ(document.ToBytes(), Join(lines));
}

TEST(Document, ReadsBackWhatItWroteByteForByte) {
    Document document;
    // Doubled blanks, a TAB, a non-ASCII letter and numbers such as -0 and 1e-3 must all come back
    // unchanged, as texts and as bytes.
    const std::vector<std::string> fields = {"INT(EXP(U*R);0;1)",
                                             "u  +\tv",
                                             "w",
                                             "é + u",
                                             "x",
                                             "y",
                                             "-1",
                                             "1",
                                             "-2",
                                             "2",
                                             "-3",
                                             "3",
                                             "0.4798",
                                             "-0",
                                             "1e-3"};
    for (int k = 1; k <= 6; ++k) document.SetFormula(k, fields[k - 1]);
    for (int i = 1; i <= 3; ++i) {
        // fields[4 + 2i] and fields[5 + 2i] cover indices 6 to 11; the points take 12 to 14.
        document.SetBound(i, 1, fields[4 + 2 * i]);
        document.SetBound(i, 2, fields[5 + 2 * i]);
        document.SetPoint(i, fields[11 + i]);
    }
    const Document read = Document::FromBytes(document.ToBytes());
    EXPECT_EQ(Fields(read), fields);
    EXPECT_EQ(read.ToBytes(), document.ToBytes());
}

struct Malformed {
    const char* name;
    std::string bytes;
    Fault fault;
    const char* detail;
};

// The common faults are refused through File > Open, in the window's tests;
// these are the edges of each check.
TEST(Document, RefusesWhatIsNoDocumentNamingTheLineAndTheReason) {
    std::string smiles;
    // 16,384 such characters make 32,768 UTF-16 units, one over the limit of 32,767, though the
    // line holds 65,536 bytes.
    for (int k = 0; k < 16384; ++k) smiles += "\xF0\x9F\x98\x80";  // two UTF-16 units each
    const Malformed cases[] = {
        {"only the first line", "vqx\r\n", Fault::WrongFileType, ""},
        {"line 1 after a blank", WithLine(1, " vqx"), Fault::WrongFileType, ""},
        {"line 4 empty", WithLine(4, ""), Fault::Corrupted, "Line 4: expected 19, found an empty line"},
        {"line 4 of 20 digits", WithLine(4, "00000000000000000019999"), Fault::Corrupted,
         "Line 4: expected 19, found 00000000000000000019..."},
        {"ends after line 4", FirstLines(4), Fault::Corrupted, "Line 5: missing"},
        {"an escape in the point", WithLine(20, "0\x1B"), Fault::Corrupted, "Line 20: control character at column 2"},
        {"32,768 UTF-16 units", WithLine(9, smiles), Fault::Corrupted, "Line 9: longer than 32767 characters"},
        {"a blank 23rd line", WithLine(23, " "), Fault::Corrupted, "Line 23: text after the last line"},
    };
    // Each case must throw DocumentError; a normal return is a failure, and fault and detail are
    // checked even for WrongFileType, whose detail is empty.
    for (const Malformed& c : cases) {
        try {
            Document::FromBytes(c.bytes);
            ADD_FAILURE() << c.name << ": read";
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.fault, c.fault) << c.name;
            EXPECT_STREQ(e.what(), c.detail) << c.name;
        }
    }
}

// Whatever route a text takes into the document, no file is written that
// reading refuses: the writing stops at the first such field.
TEST(Document, WritesNoFieldThatReadingWouldRefuse) {
    const std::pair<std::string, const char*> cases[] = {
        {"u^2\n - w^2", "control character at column 4"},
        {"w\ru", "control character at column 2"},
        {"u\r\n", "control character at column 2"},
        {std::string("u\0v", 3), "control character at column 2"},
        {"v\x7F", "control character at column 2"},
        {"v\xC2\x85", "control character at column 2"},
        {"", "empty"},
        {std::string(32768, 'u'), "longer than 32767 characters"},
        {"u\xE9", "not UTF-8"},
    };
    for (const auto& [text, reason] : cases) {
        Document document = DefaultDocument();
        document.SetFormula(4, text);
        try {
            document.ToBytes();
            ADD_FAILURE() << reason << ": written";
        } catch (const Exception& e) {
            // The catch takes Exception, so the writing error need not be a DocumentError.
            EXPECT_EQ(e.what(), "Line 9 of the document cannot be written: " + std::string(reason));
        }
    }
}
// The document whose first fields hold these numbers of "€", three bytes
// each, the others "u", and line 20 `last`.
Document DocumentOfEuros(const std::vector<std::size_t>& counts, const std::string& last) {
    Document document;
    for (int f = 0; f < 15; ++f) {
        std::string text = "u";
        if (f < int(counts.size())) {
            text.clear();
            for (std::size_t k = 0; k < counts[f]; ++k) text += "\xE2\x82\xAC";
        }
        if (f == 14) text = last;
        // For f from 6 to 11, the variable is (f - 6) / 2 + 1 and the side (f - 6) % 2 + 1, so f =
        // 7 is the upper bound of the first variable; f from 12 to 14 are points 1 to 3.
        if (f < 6) document.SetFormula(f + 1, text);
        else if (f < 12) document.SetBound((f - 6) / 2 + 1, (f - 6) % 2 + 1, text);
        else document.SetPoint(f - 11, text);
    }
    return document;
}

struct Sized {
    const char* name;
    std::vector<std::size_t> euros;
    const char* last;
    bool written;
};

// Every field below holds no more than a line may, yet together they may
// make more bytes than reading takes: such a document is refused whole, and
// one of the largest size is written and read back.
TEST(Document, WritesNoDocumentLargerThanReadingTakes) {
    const std::size_t full = Document::maxFieldLength;
    // A full field of three-byte characters is 3 x 32,767 = 98,301 bytes; with eleven counts
    // given, the last four fields stay "u".
    const std::vector<std::size_t> largest = {full, full, full, full, full, full, full, full, full, full, 21835};
    std::vector<std::size_t> eleven(11, full);
    const Sized cases[] = {
        // 27 bytes of header, 15 line ends, 10 x 98,301 + 65,505 + 4 x 1 bytes.
        {"1 MiB", largest, "u", true},
        {"1 MiB and a byte", largest, "uu", false},
        {"eleven full fields, 1,081,372 bytes", eleven, "u", false},
    };
    for (const Sized& c : cases) {
        const Document document = DocumentOfEuros(c.euros, c.last);
        try {
            const std::string bytes = document.ToBytes();
            EXPECT_TRUE(c.written) << c.name << ": written";
            // Only the written case gets here, so the file is exactly maxFileBytes and reads back
            // byte for byte.
            EXPECT_EQ(bytes.size(), Document::maxFileBytes) << c.name;
            EXPECT_EQ(Document::FromBytes(bytes).ToBytes(), bytes) << c.name;
        } catch (const Exception& e) {
            EXPECT_FALSE(c.written) << c.name << ": " << e.what();
            // "uu" adds one byte to the largest case; eleven full fields pass the limit by
            // 1,081,372 - 1,048,576 = 32,796 bytes.
            EXPECT_STREQ(e.what(), "The document cannot be written: larger than 1 MiB") << c.name;
        }
    }
}

TEST(Document, RefusesALargerFileByItsSizeAlone) {
    // At the boundary exactly maxFileBytes passes and one byte more throws, from the size alone.
    EXPECT_NO_THROW(Document::CheckFileSize(Document::maxFileBytes));
    EXPECT_THROW(Document::CheckFileSize(Document::maxFileBytes + 1), DocumentError);
}

struct Variant {
    const char* name;
    std::string bytes;
    std::vector<std::string> fields;
};

TEST(Document, ReadsTheVariantsOfHandEditedAndForeignFiles) {
    const std::vector<std::string> lines = DefaultLines();
    const std::vector<std::string> defaults = FieldsOf(lines);
    auto changed = [&](int n, const std::string& text) {
        std::vector<std::string> fields = defaults;
        fields[n - 6] = text;
        return fields;
    };
    const std::string crLf = Join(lines);
    const Variant cases[] = {
        {"LF only", Join(lines, "\n"), defaults},
        {"CR only", Join(lines, "\r"), defaults},
        {"no final line end", crLf.substr(0, crLf.size() - 2), defaults},
        {"trailing empty lines", crLf + "\r\n\n\r\r\n", defaults},
        {"a byte order mark", "\xEF\xBB\xBF" + crLf, defaults},
        {"a Latin-1 byte in a formula", WithLine(6, "u\xE9"), changed(6, "u\xC3\xA9")},
        {"UTF-8 in a formula", WithLine(6, "u\xC3\xA9"), changed(6, "u\xC3\xA9")},
        {"a byte order mark and Latin-1", "\xEF\xBB\xBF" + WithLine(11, "\xB5 v"), changed(11, "\xC2\xB5 v")},
        {"tabs and blanks inside and around", WithLine(9, "\t u +  v "), changed(9, "\t u +  v ")},
        {"line 4 with a sign and a zero", WithLine(4, "+019"), defaults},
        {"line 5 other than a blank", WithLine(5, "anything"), defaults},
        {"a line of 32,767 characters", WithLine(7, std::string(32767, 'v')), changed(7, std::string(32767, 'v'))},
    };
    for (const Variant& c : cases) {
        try {
            EXPECT_EQ(Fields(Document::FromBytes(c.bytes)), c.fields) << c.name;
        } catch (const DocumentError& e) {
            // A refusal of any variant fails with the case's name and the reason given.
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}

}  // namespace
