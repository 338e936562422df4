// Whole formulas through the evaluator against an independent second-order
// jet computation, including operand stacks deep enough to spill; and near
// poles, where any lost bit shows, the value code, ff, FirstD and SecondD
// against one another.
#include <gtest/gtest.h>

#include <string>

#include "tests/formula/EvaluatorTestSupport.h"

using namespace evaluator_test;

namespace {

struct FormulaCase {
    const char* text;
    Jet (*reference)(Jet u, Jet v, Jet w);
};

const std::vector<FormulaCase>& FormulaCases() {
    static const std::vector<FormulaCase> cases = {
        {"sin(u*v)/(1+w^2)", [](Jet u, Jet v, Jet w) { return jet::sin(u * v) / (Constant(1) + jet::sq(w)); }},
        {"u^2 + v^2 - w^2", [](Jet u, Jet v, Jet w) { return jet::sq(u) + jet::sq(v) - jet::sq(w); }},
        {"u v w", [](Jet u, Jet v, Jet w) { return u * v * w; }},
        {"exp(u)*cos(v) - ln(1+w^2)",
         [](Jet u, Jet v, Jet w) { return jet::exp(u) * jet::cos(v) - jet::log(Constant(1) + jet::sq(w)); }},
        {"u^v", [](Jet u, Jet v, Jet) { return jet::exp(v * jet::log(u)); }},
        {"(u+v)^3 - 2.5*w", [](Jet u, Jet v, Jet w) { return jet::sq(u + v) * (u + v) - Constant(2.5) * w; }},
        {"sqrt(u^2+v^2+w^2)", [](Jet u, Jet v, Jet w) { return jet::sqrt(jet::sq(u) + jet::sq(v) + jet::sq(w)); }},
        {"arctan(v/u) + arcsinh(u*w) - tanh(v)*cosh(w)",
         [](Jet u, Jet v, Jet w) { return jet::atan(v / u) + jet::asinh(u * w) - jet::tanh(v) * jet::cosh(w); }},
        // Eleven operands on the operand stack at once: spills and reloads.
        {"u*(v+(w*(u+(v*(w+(u*(v+(w*(u+v)))))))))",
         [](Jet u, Jet v, Jet w) { return u * (v + (w * (u + (v * (w + (u * (v + (w * (u + v))))))))); }},
        // Twenty-one operands at once: derivatives far into u and w.
        {"u*(v+(w*(u+(v*(w+(u*(v+(w*(u+(v*(w+(u*(v+(w*(u+(v*(w+(u*(v+w)))))))))))))))))))",
         [](Jet u, Jet v, Jet w) {
             return u *
                    (v +
                     (w *
                      (u +
                       (v *
                        (w + (u * (v + (w * (u + (v * (w + (u * (v + (w * (u + (v * (w + (u * (v + w)))))))))))))))))));
         }},
        // An exponential taken with seven values below it.
        {"u+(v+(w+(u+(v+(w+(u+exp(v)))))))",
         [](Jet u, Jet v, Jet w) { return u + (v + (w + (u + (v + (w + (u + jet::exp(v))))))); }},
        // Spilled left operands of the operators that do not commute.
        {"u-(v-(w-(u-(v-(w-(u-(v-(w-(u-v)))))))))",
         [](Jet u, Jet v, Jet w) { return u - (v - (w - (u - (v - (w - (u - (v - (w - (u - v))))))))); }},
        {"u/(v+(w/(u+(v/(w+(u/(v+(w/(u+v)))))))))",
         [](Jet u, Jet v, Jet w) { return u / (v + (w / (u + (v / (w + (u / (v + (w / (u + v))))))))); }},
        // Spills forced by the reservations of the functions themselves.
        {"sin(u+cos(v+sin(w+cosh(u+arctan(v/3+tan(w+sinh(u+arccos(v/2+ln(w+u)/4))))))))",
         [](Jet u, Jet v, Jet w) {
             return jet::sin(
                 u +
                 jet::cos(
                     v +
                     jet::sin(w + jet::cosh(u + jet::atan(v / Constant(3) +
                                                          jet::tan(w + jet::sinh(u + jet::acos(v / Constant(2) +
                                                                                               jet::log(w + u) /
                                                                                                   Constant(4)))))))));
         }},
        {"u*(v*(w*(u*(v*(w*(u*(v*(w*(u/v)))))))))",
         [](Jet u, Jet v, Jet w) { return u * (v * (w * (u * (v * (w * (u * (v * (w * (u / v))))))))); }},
    };
    return cases;
}

TEST(EvaluatorFormulas, AgreeWithSecondOrderJets) {
    const double points[3][3] = {{0.7, 0.4, 1.3}, {1.9, 0.8, 0.6}, {0.35, 1.1, 0.9}};
    const double directions[2][2][3] = {{{0.3, -0.2, 0.5}, {0, 0, 0}}, {{-1.0, 0.6, 0.25}, {0.4, -0.3, 0.8}}};
    TEvaluator_32 evaluator;
    for (const FormulaCase& c : FormulaCases()) {
        BuildFormula(evaluator, c.text);
        for (const auto& x : points) {
            for (const auto& d : directions) {
                const Jet expected = c.reference(Variable(x[0], d[0][0], d[1][0]), Variable(x[1], d[0][1], d[1][1]),
                                                 Variable(x[2], d[0][2], d[1][2]));
                ExpectResults(RunAll(evaluator, x, d[0], d[1]), expected, 64, 64, c.text);
            }
        }
    }
}

// With w = 0 the second derivative along e_i is the pure second partial and
// along e_i + e_k the sum of both pure partials and twice the mixed one.
TEST(EvaluatorFormulas, SecondDerivativesGivePartials) {
    TEvaluator_32 evaluator;
    BuildFormula(evaluator, "u^2*v + sin(w)*u + v*w^3");
    const double u = 0.5, v = -1.2, w = 0.8;
    const double fuu = 2 * v, fvv = 0, fww = -std::sin(w) * u + 6 * v * w, fuv = 2 * u, fuw = std::cos(w);
    struct {
        double direction[3];
        double expected;
    } cases[] = {
        {{1, 0, 0}, fuu},
        {{0, 1, 0}, fvv},
        {{0, 0, 1}, fww},
        {{1, 1, 0}, fuu + 2 * fuv + fvv},
        {{1, 0, 1}, fuu + 2 * fuw + fww},
    };
    for (const auto& c : cases) {
        const double x[9] = {u, v, w, c.direction[0], c.direction[1], c.direction[2], 0, 0, 0};
        double r[3];
        evaluator.SecondD(x, r);
        EXPECT_NEAR(r[2], c.expected, 1e-14);
    }
}

// A formula near a pole, where a value that lost its last bits would move
// far: `deep` with '@' standing for 0*(u+(u+...+u)), k terms, which keeps the
// values below it pending (for k large enough, on the processor stack) and
// adds exactly 0 with derivatives 0; `flat` the same formula without it.
struct NearPoleCase {
    const char* deep;
    const char* flat;
    bool guarded;  // at a guard, whose value differs between the parser and the evaluator
};

const NearPoleCase nearPoleCases[] = {
    {"cot(pi+@)", "cot(pi)", true},
    {"tan(pi+@)", "tan(pi)", false},
    {"tan(pi/2+@)", "tan(pi/2)", false},
    {"1/sin(pi+@)", "1/sin(pi)", false},
    {"1/(pi+@-pi)", "1/(pi-pi)", true},
    {"ln(-(pi+@)+pi)", "ln(-pi+pi)", true},
    // A quotient's value is a/b in every function, never a times 1/b.
    {"1/(u/u-1+@)", "1/(1-1)", true},
    {"(pi*w)^(v/v-3.1+@)", "(pi*w)^(1-3.1)", true},
};

std::string WithAddedZero(const std::string& deep, int terms) {
    std::string sum = "u";
    for (int k = 1; k < terms; ++k) sum = "u+(" + sum + ")";
    std::string text = deep;
    text.replace(text.find('@'), 1, "0*(" + sum + ")");
    return text;
}

struct AllValues {
    double parserValue;
    Results evaluator;
};

AllValues EvaluateEverywhere(const std::string& text, const double x[3], const double v[3], const double w[3]) {
    TFunctionParser_32 parser;
    parser.ParseNewText(text, "uvw", "", false);
    TEvaluator_32 evaluator;
    evaluator.Build(parser);
    return {CallRealFunction(parser.V, x), RunAll(evaluator, x, v, w)};
}

TEST(EvaluatorFormulas, DeepStacksNearPolesKeepEveryBit) {
    const double x[3] = {1.5065538907131439, 1.3, -1}, v[3] = {0.3, -0.7, 1.1}, w[3] = {0.1, 0.05, -0.3};
    for (const NearPoleCase& c : nearPoleCases) {
        const AllValues flat = EvaluateEverywhere(c.flat, x, v, w);
        if (!c.guarded) {
            EXPECT_EQ(flat.parserValue, flat.evaluator.value) << c.flat;
        }
        for (int terms = 1; terms <= 10; ++terms) {
            const std::string text = WithAddedZero(c.deep, terms);
            const AllValues deep = EvaluateEverywhere(text, x, v, w);
            EXPECT_EQ(deep.parserValue, flat.parserValue) << text;
            EXPECT_EQ(deep.evaluator.value, flat.evaluator.value) << text;
            EXPECT_EQ(deep.evaluator.first[0], flat.evaluator.value) << text;
            EXPECT_EQ(deep.evaluator.second[0], flat.evaluator.value) << text;
            EXPECT_EQ(deep.evaluator.first[1], flat.evaluator.first[1]) << text;
            EXPECT_EQ(deep.evaluator.second[1], flat.evaluator.second[1]) << text;
            EXPECT_EQ(deep.evaluator.second[2], flat.evaluator.second[2]) << text;
        }
    }
}

}  // namespace
