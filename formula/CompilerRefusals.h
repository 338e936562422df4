/*
 * Fixed texts with which the formula compiler refuses a formula, kept as inline constexpr pointers
 * to string literals. Inline gives every translation unit that includes the header one shared
 * definition of each text. Constexpr lets a text be used wherever a constant expression is needed.
 * The texts are Spanish and stay exactly as written here.
 */
#pragma once
// The fixed texts with which the formula compiler refuses a formula, each
// written once here for every pass that raises it.
inline constexpr const char* emptyFormulaText = "Quizás haya olvidado escribir algo.";
inline constexpr const char* tooLongText = "La fórmula es demasiado larga.";
inline constexpr const char* badCharacterText = "Ha utilizado un carácter no permitido.";
inline constexpr const char* unbalancedBracketsText = "Compruebe, por favor, los paréntesis.";
inline constexpr const char* tooDeepText = "Hay demasiados paréntesis anidados.";
inline constexpr const char* badNumberText = "Hay un número mal escrito.";
inline constexpr const char* numberTooBigText = "Hay un número demasiado grande.";
// A compile keeps its constants in CompiledFormula::data, after the parameters at indices
// 1..parNum.
inline constexpr const char* tooManyConstantsText = "No puedo manejar tantas constantes.";
inline constexpr const char* misspeltNameText = "Hay una función o variable mal escrita.";
inline constexpr const char* syntaxText = "Hay un defecto de sintaxis en la fórmula.";
inline constexpr const char* variableLetterText = "Las variables permitidas han de estar entre 'p' y 'z'";
inline constexpr const char* repeatedLetterText = "Hay una variable o un parámetro repetido.";
inline constexpr const char* parameterIsVariableText = "Un parámetro no puede ser también una variable";
inline constexpr const char* constantWithVariableText = "Una constante no puede contener variables.";
inline constexpr const char* integralSyntaxText = "Sintaxis errónea de una integral";
inline constexpr const char* nestedIntegralText = "No se permiten integrales dentro de integrales";
inline constexpr const char* integrationVariableText =
    "La variable de integración R no puede ser una variable de la fórmula";
inline constexpr const char* tooManyIntegralsText = "No puedo manejar tantas integrales.";
// A compile keeps integral tables of two kinds: intList1 for one variable and intList2 for two.
inline constexpr const char* integralOfThreeVariablesText = "Las integrales pueden depender a lo sumo de dos variables";
inline constexpr const char* uselessIntegralText = "Encontrada una integral inútil:  no depende de ninguna variable";
