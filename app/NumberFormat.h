#pragma once
// The texts of numbers that the main window writes: the value list, the
// point fields after a drag in the domain panel or the meter.
#include <functional>
#include <string>

// x in fixed notation: rounded to at most `precision` significant digits and
// at most `decimals` decimals, then written with a leading "-" when the
// rounded value is negative, the integer part, "." and exactly `decimals`
// decimals (padded with zeros; no point when decimals is 0). When the integer
// part would need more than `precision` digits, scientific notation
// "d.dddE+nn" with `precision` significant digits is written instead; values
// that are not finite are written "NAN", "INF" and "-INF".
std::string FixedNotation(double x, int precision, int decimals);

// FixedNotation(x, precision, decimals), shortened until `fits` takes it:
// decimals go first, rounding, then significant digits, so that a value too
// large for the digits left is written "d.ddE+nn". When no text fits, the
// shortest, of one significant digit and no decimals, is returned.
std::string FixedNotationThatFits(double x, int precision, int decimals,
                                  const std::function<bool(const std::string&)>& fits);

// The text a point field gets after a drag in the domain panel: x in fixed
// notation with four significant digits and four decimals, except that a
// value too large for it is written "1.235*10^4" rather than "1.235E+04",
// which the formula compiler could not read at the next Enter.
std::string PointFieldText(double x);

// s := x in fixed notation with precision n + 2 and 15 decimals, cut to its
// first n characters (n >= 3). A cut that does not read back close to x
// (integer digits cut off, or a small value left with hardly any significant
// digit) would make the next reading of the text a different number; s is
// then x with n - 2 significant digits in the shortest form that the formula
// compiler reads, "0.00012345" or "1.23457*10^(-8)".
void FormatFloatTruncated(int n, std::string& s, double x);
