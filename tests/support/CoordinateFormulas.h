#pragma once
// The six coordinate formulas of a map in u, v, w, compiled into
// coordEvaluators (those of the map that made them) for the tests and
// benchmarks that run the geometry through the formula compiler.
#include <array>
#include <span>
#include <string>

#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "geometry/FMapR3R6.h"

using CoordinateFormulas = std::array<std::string, 6>;

// Each formula is built into its evaluator before the next one is compiled,
// since the parser holds one compiled formula at a time. Integrals run over
// the box lowerCorner..upperCorner. Raises the compiler's Exception.
inline void CompileCoordinates(const CoordinateFormulas& formulas, std::span<const double> lowerCorner,
                               std::span<const double> upperCorner) {
    for (int k = 1; k <= 6; ++k) {
        globalParser.ParseNewText(formulas[k - 1], "uvw", "", true, lowerCorner, upperCorner);
        coordEvaluators[k]->Build(globalParser);
    }
}
