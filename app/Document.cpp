#include "app/Document.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Fault = DocumentError::Fault;

// How the messages of reading and writing name the size limit.
constexpr std::string_view tooLarge = "larger than 1 MiB";
static_assert(Document::maxFileBytes == 1 << 20, "the messages name the limit");

[[noreturn]] void Corrupted(int line, const std::string& reason) {
    throw DocumentError(Fault::Corrupted, "Line " + std::to_string(line) + ": " + reason);
}

// The code points of `bytes` when they are well-formed UTF-8: no overlong
// form, no surrogate, nothing above U+10FFFF.
bool DecodeUtf8(std::string_view bytes, std::u32string& text) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text.push_back(lead);
            ++i;
            continue;
        }
        std::size_t length;
        char32_t c, least;
        if ((lead & 0xE0) == 0xC0) length = 2, c = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0) length = 3, c = lead & 0x0F, least = 0x800;
        else if ((lead & 0xF8) == 0xF0) length = 4, c = lead & 0x07, least = 0x10000;
        else return false;
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        text.push_back(c);
        i += length;
    }
    return true;
}

// UTF-8 when the bytes are well-formed UTF-8, else Latin-1, where every byte
// is the character of the same number: no byte is lost either way.
std::u32string Decode(std::string_view bytes) {
    std::u32string text;
    if (DecodeUtf8(bytes, text)) return text;
    text.clear();
    for (char byte : bytes) text.push_back(static_cast<unsigned char>(byte));
    return text;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string bytes;
    for (char32_t c : text) {
        if (c < 0x80) {
            bytes += char(c);
        } else if (c < 0x800) {
            bytes += char(0xC0 | (c >> 6));
            bytes += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += char(0xE0 | (c >> 12));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        } else {
            bytes += char(0xF0 | (c >> 18));
            bytes += char(0x80 | ((c >> 12) & 0x3F));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

// Lines end at CR LF, LF or CR; the end of the last line may be missing.
std::vector<std::u32string> SplitLines(std::u32string_view text) {
    std::vector<std::u32string> lines;
    std::u32string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c != U'\r' && c != U'\n') {
            line += c;
            continue;
        }
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

bool Equals(std::u32string_view line, std::string_view ascii) {
    return std::equal(line.begin(), line.end(), ascii.begin(), ascii.end(),
                      [](char32_t c, char a) { return c == char32_t(static_cast<unsigned char>(a)); });
}

// The control characters that no field line holds.
bool IsRefusedControl(char32_t c) { return c != U'\t' && Document::IsControl(c); }

// The length as the edit fields count it.
std::size_t Utf16Length(std::u32string_view text) {
    std::size_t units = text.size();
    for (char32_t c : text) units += c > 0xFFFF;
    return units;
}

// A decimal integer, optionally signed, of value 19.
bool IsNineteen(std::u32string_view line) {
    std::size_t i = 0;
    const bool negative = !line.empty() && line[0] == U'-';
    if (!line.empty() && (line[0] == U'+' || line[0] == U'-')) ++i;
    if (i == line.size()) return false;
    int value = 0;
    for (; i < line.size(); ++i) {
        if (line[i] < U'0' || line[i] > U'9') return false;
        value = std::min(value * 10 + int(line[i] - U'0'), 1000);  // capped well above 19
    }
    return !negative && value == 19;
}

// A line's text as a message quotes it: short, its control characters shown
// as '?' (a NUL would end the message).
std::string Quoted(std::u32string_view line) {
    constexpr std::size_t shown = 20;
    if (line.empty()) return "an empty line";
    std::u32string text(line.substr(0, shown));
    for (char32_t& c : text)
        if (IsRefusedControl(c)) c = U'?';
    return EncodeUtf8(text) + (line.size() > shown ? "..." : "");
}

// Why a field line cannot be read, or nothing when it can.
std::optional<std::string> FieldFault(std::u32string_view line) {
    if (line.empty()) return "empty";
    if (Utf16Length(line) > Document::maxFieldLength)
        return "longer than " + std::to_string(Document::maxFieldLength) + " characters";
    const auto control = std::find_if(line.begin(), line.end(), IsRefusedControl);
    if (control != line.end()) return "control character at column " + std::to_string(control - line.begin() + 1);
    return std::nullopt;
}

}  // namespace

std::array<std::string, Document::lineCount> Document::ToLines() const {
    std::array<std::string, lineCount> lines;
    std::copy(header.begin(), header.end(), lines.begin());
    std::copy(fields.begin(), fields.end(), lines.begin() + header.size());
    return lines;
}

std::string Document::ToBytes() const {
    for (std::size_t k = 0; k < fields.size(); ++k) {
        std::u32string text;
        const auto fault = DecodeUtf8(fields[k], text) ? FieldFault(text) : "not UTF-8";
        if (fault)
            throw Exception("Line " + std::to_string(k + header.size() + 1) +
                            " of the document cannot be written: " + *fault);
    }
    std::string bytes;
    for (const std::string& line : ToLines()) bytes += line + "\r\n";
    if (bytes.size() > maxFileBytes) throw Exception("The document cannot be written: " + std::string(tooLarge));
    return bytes;
}

void Document::CheckFileSize(std::uint64_t bytes) {
    if (bytes > maxFileBytes) throw DocumentError(Fault::Corrupted, "The file is " + std::string(tooLarge));
}

Document Document::FromBytes(std::string_view bytes) {
    CheckFileSize(bytes.size());
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, byteOrderMark.size()) == byteOrderMark) bytes.remove_prefix(byteOrderMark.size());
    const std::vector<std::u32string> lines = SplitLines(Decode(bytes));
    // Line n, 1-based; a file that ends before it is corrupted.
    auto line = [&](int n) -> const std::u32string& {
        if (lines.size() < std::size_t(n)) Corrupted(n, "missing");
        return lines[n - 1];
    };
    for (int n : {1, 2})
        if (lines.size() < std::size_t(n) || !Equals(lines[n - 1], header[n - 1]))
            throw DocumentError(Fault::WrongFileType, "");
    if (!Equals(line(3), header[2])) Corrupted(3, "expected 0, found " + Quoted(line(3)));
    if (!IsNineteen(line(4))) Corrupted(4, "expected 19, found " + Quoted(line(4)));
    line(5);  // present; its content is not read
    Document document;
    for (int n = int(header.size()) + 1; n <= lineCount; ++n) {
        if (const auto fault = FieldFault(line(n))) Corrupted(n, *fault);
        document.fields[n - header.size() - 1] = EncodeUtf8(line(n));
    }
    for (std::size_t n = lineCount + 1; n <= lines.size(); ++n)
        if (!lines[n - 1].empty()) Corrupted(int(n), "text after the last line");
    return document;
}
