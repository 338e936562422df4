#include "formula/FEvaluator_32.h"

#include "platform/Exception.h"

TEvaluator_32* coordEvaluators[7] = {};

namespace {
[[noreturn]] void NotBuiltYet() { throw Exception("The evaluator is not built yet"); }
}  // namespace

TEvaluator_32::TEvaluator_32() = default;
TEvaluator_32::~TEvaluator_32() = default;

void TEvaluator_32::Build(TFunctionParser_32&) { NotBuiltYet(); }
void TEvaluator_32::FirstD(const double*, double*) { NotBuiltYet(); }
void TEvaluator_32::SecondD(const double*, double*) { NotBuiltYet(); }
void TEvaluator_32::DiffAndHessian(const Vector3&, Vector3&, matrix33&) { NotBuiltYet(); }
void TEvaluator_32::DiffAndHessian(const Vector2&, double&, Vector2&, matrix22&) { NotBuiltYet(); }
Vector3 TEvaluator_32::gradF(const Vector3&) { NotBuiltYet(); }
Vector2 TEvaluator_32::gradF(const Vector2&) { NotBuiltYet(); }
void TEvaluator_32::UpdateParameters(const std::vector<double>&) { NotBuiltYet(); }
