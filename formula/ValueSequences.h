#pragma once
// The x87 value code of the postfix items: operand loads, the binary
// operators, the unary minus and the function letters 'A'..'R', with the
// guarded sequences for division, logarithm and powers of two. Every
// generator of value code uses these, each with its own guard constants.
#include <cstdint>
#include <span>
#include <string>

#include "formula/X87Emitter.h"

// The constants that the guards read by absolute address. Code built from an
// object of this type reads it while it runs, so the object must stay in
// place (static storage) for as long as such code may be called.
struct GuardConstants {
    double halfPi;  // arc sine beyond 1 in magnitude
    double bigValue;  // zero divisor, exponential overflow, inverse hyperbolic tangent
    double minusBigValue;  // inverse hyperbolic tangent at or below -1
    double smallValue;  // exponential underflow
    double guardExponent;  // ln x = -guardExponent for x <= 0; 2^x cut beyond |x| > guardExponent
};

// The three shared guarded sequences, position-independent byte strings
// (short jumps inside each, constants by absolute address). On entry x or
// the divisor b is ST(0) (the dividend a is ST(1)); each leaves its result in
// place of its operands:
//   guardedDivCode:  a / b, or a * bigValue when b = 0 or unordered;
//   guardedLnCode:   ln x for x > 0, else -guardExponent;
//   guardedExp2Code: 2^x for |x| <= guardExponent, bigValue above, smallValue below.
struct GuardedSnippets {
    std::string guardedDivCode;
    std::string guardedLnCode;
    std::string guardedExp2Code;
};

GuardedSnippets BuildGuardedSnippets(const GuardConstants& constants);

// Where the value code finds its operands and guards.
struct ValueCodeSetting {
    int argNum = 0;  // operand bytes 1..argNum are arguments
    std::span<const double> data;  // operand byte t > argNum reads data[t - argNum]
    const GuardConstants* constants = nullptr;
    const GuardedSnippets* snippets = nullptr;  // built from *constants
};

// Appends the value code of one postfix item other than an integral ('S'),
// with the spills and reload it needs, and keeps emptyRegisters:
// operandByte is the byte after an operand marker 0xFF (ignored otherwise).
// Raises the code-generation fault on an item that is not value code.
void EmitValueItem(X87Emitter& code, std::uint8_t& emptyRegisters, const ValueCodeSetting& setting, unsigned char item,
                   unsigned char operandByte);

// Replaces ST(0) by its remainder modulo 2 pi (period 2) or pi (period 1),
// exactly: the partial remainder is taken again until the reduction is
// complete, as FSIN, FCOS, FPTAN and FSINCOS do nothing to an argument
// beyond 2^63. Needs one free register; changes RAX, RCX and the flags.
void EmitReduceModuloPi(X87Emitter& code, int periodInPi);

// Replaces x by e^x through guardedExp2Code: x * log2(e), then 2^x, guarded.
void EmitGuardedExp(X87Emitter& code, const GuardedSnippets& s);

// Replaces ST(0) = x > 0 by ln x, as ln 2 * log2 x; needs one free register.
void EmitNaturalLog(X87Emitter& code);

// Replace ST(0) = x by arcsin x (+-halfPi beyond |x| > 1), resp. arccos x
// (0 beyond 1, pi below -1); need two free registers.
void EmitArcSine(X87Emitter& code, const GuardConstants& c);
void EmitArcCosine(X87Emitter& code);

// Replaces x with |x| < 1 by ln((1 + x)/(1 - x))/2; needs two free
// registers. The one sequence of this value wherever it is generated, so
// that every generated function gives the same bits.
void EmitInverseHyperbolicTangentInRange(X87Emitter& code);

// Halves ST(0) exactly (FSCALE by -1); needs one free register.
void EmitHalve(X87Emitter& code);

// Sets the flags by comparing 0 with ST(0) = x (JB: 0 < x, JA: 0 > x) and drops x.
void EmitDropComparedWithZero(X87Emitter& code);
