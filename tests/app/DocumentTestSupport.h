#pragma once
// Documents as bytes for the tests of reading them: the lines of the
// program's default input, joined with any line end, one line replaced.
#include <string>
#include <vector>

inline std::vector<std::string> DefaultLines() {
    return {"vqx",
            "Ostrelvane",
            "0",
            "19",
            " ",
            "u",
            "v",
            "w",
            "u^2 + v^2 - w^2",
            "u^2 - v^2 + w^2",
            "u v w",
            "-sqrt(2)",
            "sqrt(2)",
            "-sqrt(2)",
            "sqrt(2)",
            "-2",
            "2",
            "0.1",
            "-0.2",
            "0"};
}

inline std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + end;
    return bytes;
}

// The default document with line n (1-based) replaced, lines added up to n
// empty; or cut to its first `count` lines.
inline std::string WithLine(int n, const std::string& text) {
    std::vector<std::string> lines = DefaultLines();
    if (n > int(lines.size())) lines.resize(std::size_t(n));
    lines[std::size_t(n) - 1] = text;
    return Join(lines);
}

inline std::string FirstLines(int count) {
    std::vector<std::string> lines = DefaultLines();
    lines.resize(std::size_t(count));
    return Join(lines);
}
