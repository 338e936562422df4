#pragma once
// The type of every generated function. x86-64 System V: the address of the
// argument array (doubles, one per variable in argument order) arrives in RDI,
// the result leaves in ST(0) as an 80-bit long double; all eight x87 registers
// are free on entry and every one but ST(0) is free again on return.
using RealFunction = long double (*)(const double* args);
