#pragma once
// The document: the main window's input as the 20 lines of a file with the
// extension "vqx". Lines 1 to 5 are a fixed header; lines 6 to 20 hold the
// texts of the six coordinate formulas, the six bounds of the domain box and
// the point. This type knows the format only: how the lines are written and
// how a file's bytes are checked and read back. It holds no window and does
// no file access, so that saving, opening and printing share one reading of
// the format. Any thread may use it; an object is not shared between threads.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Exception.h"

// A file that is no document. `fault` tells which of the two messages the
// user sees; what() is the second line that names the line and the reason,
// empty for a wrong file type.
class DocumentError : public Exception {
public:
    enum class Fault { WrongFileType, Corrupted };
    DocumentError(Fault fault, const std::string& detail) : Exception(detail), fault(fault) {}
    const Fault fault;
};

class Document {
public:
    static constexpr int lineCount = 20;
    // The fixed header, lines 1 to 5: the file type, the program, the
    // format's version, the number of lines that follow line 1, a blank.
    static constexpr std::array<std::string_view, 5> header = {"vqx", "Ostrelvane", "0", "19", " "};
    static constexpr std::string_view extension = "vqx";
    // Far above any document; a larger file is refused before it is read.
    static constexpr std::uint64_t maxFileBytes = 1 << 20;
    // The edit fields hold at most this many UTF-16 units.
    static constexpr std::size_t maxFieldLength = 32767;

    // The texts are kept as UTF-8. k = 1..6 is the coordinate x1..x6;
    // i = 1, 2, 3 is u, v, w; side 1 is the minimum and side 2 the maximum.
    const std::string& Formula(int k) const { return fields[k - 1]; }
    const std::string& Bound(int i, int side) const { return fields[6 + 2 * (i - 1) + side - 1]; }
    const std::string& Point(int i) const { return fields[12 + i - 1]; }
    void SetFormula(int k, std::string text) { fields[k - 1] = std::move(text); }
    void SetBound(int i, int side, std::string text) { fields[6 + 2 * (i - 1) + side - 1] = std::move(text); }
    void SetPoint(int i, std::string text) { fields[12 + i - 1] = std::move(text); }

    // A control character: C0, DEL or C1. Reading refuses a field that
    // holds one, TAB excepted, which hand-edited files may hold.
    static constexpr bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
    // The character that a field's text keeps for c as it enters the
    // document. The lexer reads TAB, CR and LF alike, joining across any
    // number of them, and only a blank makes a product: a line break becomes
    // a TAB, which a line may hold, and a TAB stays, so that a formula means
    // the same once saved and opened. Each character keeps its place, CR LF
    // becoming two TABs. The other controls, which the lexer refuses, become
    // blanks; any other character stays.
    static constexpr char32_t FieldCharacter(char32_t c) {
        if (c == U'\r' || c == U'\n') return U'\t';
        return c != U'\t' && IsControl(c) ? U' ' : c;
    }

    // The header followed by the fifteen texts, in file order.
    std::array<std::string, lineCount> ToLines() const;
    // The file's bytes: every line ended by CR LF, UTF-8, no byte order mark.
    // Throws, writing nothing, when a field is one that reading refuses or
    // the bytes are more than reading takes, so that no document is saved
    // that cannot be opened again.
    std::string ToBytes() const;

    // Reads a file's bytes, checking all of them first. Accepts a UTF-8 byte
    // order mark, lines ended by CR LF, LF or CR, no end after the last line
    // and empty lines after line 20; bytes that are not UTF-8 are Latin-1.
    // Throws DocumentError for a file that is no document.
    static Document FromBytes(std::string_view bytes);
    // Throws DocumentError when a file of this size cannot be a document.
    static void CheckFileSize(std::uint64_t bytes);

private:
    static constexpr int fieldCount = lineCount - int(header.size());
    // Lines 6 to 20, in file order.
    std::array<std::string, fieldCount> fields;
};
