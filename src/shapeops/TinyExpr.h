#pragma once

// A small arithmetic evaluator for numbers typed into entry fields: sums,
// products, powers, a comma operator and calls such as "sqrt 2", with names
// bound by the caller. Trigonometric functions work in degrees (only atan2
// answers in radians). Compile once, evaluate as often as the bound doubles
// change, free once:
//
//   double inch = 25.4;
//   const TinyExpr::te_variable vars[] = { { "i", &inch, TinyExpr::TE_VARIABLE, nullptr } };
//   int error = 0;
//   TinyExpr::te_expr *tree = TinyExpr::te_compile("3/8*i", vars, 1, &error);
//   double mm = TinyExpr::te_eval(tree); // 9.525
//   TinyExpr::te_free(tree);
//
// No state of its own: trees and variables belong to the caller, so separate
// trees may be compiled and evaluated on any threads at once.

#include <span>

// Reads a decimal number with "." as the decimal mark whatever the locale:
// no grouping, no hexadecimal, no "inf" or "nan". end (when not null) gets
// the position after the last byte used, or text itself when no digit was
// read (the result is then 0, or -0 after a lone "-").
double cz_strtod(const char *text, const char **end);

namespace TinyExpr {

// Node and entry kinds: the low five bits give the kind, the arity of a
// function or closure is in the low three bits; TE_FLAG_PURE marks a
// function whose result depends on its arguments only (folded when they are
// constants).
enum : int {
    TE_VARIABLE = 0,
    TE_CONSTANT = 1,
    TE_FUNCTION0 = 8,
    TE_FUNCTION1,
    TE_FUNCTION2,
    TE_FUNCTION3,
    TE_FUNCTION4,
    TE_FUNCTION5,
    TE_FUNCTION6,
    TE_FUNCTION7,
    TE_CLOSURE0 = 16,
    TE_CLOSURE1,
    TE_CLOSURE2,
    TE_CLOSURE3,
    TE_CLOSURE4,
    TE_CLOSURE5,
    TE_CLOSURE6,
    TE_CLOSURE7,
    TE_FLAG_PURE = 32
};

// The pi of the degree conversions: eleven decimals, as the trigonometric
// results have always been computed with (so sin 180 is about -2e-13).
extern const double PI;

// Longest text and deepest nesting of parentheses and calls that compile;
// beyond them compilation fails like a syntax error instead of exhausting
// the stack on pasted text.
inline constexpr int MaxExpressionLength = 4096;
inline constexpr int MaxNestingDepth = 100;

// One node, allocated zero-filled in one block with its parameter slots
// behind it: one child per argument, then a closure's context.
struct te_expr {
    int type;
    union {
        double value; // TE_CONSTANT
        const double *bound; // TE_VARIABLE: the caller's double, read at evaluation
        const void *function; // functions and closures
    };
};

// A name the caller binds: a variable (type TE_VARIABLE, address of a
// double that outlives every evaluation) or a function of up to seven
// doubles (a closure gets context first). Only names of lower-case ASCII
// letters, digits and "_" starting with a letter can match.
struct te_variable {
    const char *name;
    const void *address;
    int type;
    void *context;
};

// The 24 built-in functions, sorted by name in byte order.
std::span<const te_variable> functions();

// Compiles a NUL-terminated expression with count caller entries (which
// hide built-ins of the same name). Returns the folded tree, owned by the
// caller, or null on a syntax error; error gets 0, or the 1-based byte
// position just after the token where parsing stopped.
te_expr *te_compile(const char *expression, const te_variable *variables, int count, int *error);
// Evaluates a tree; null gives NaN.
double te_eval(const te_expr *node);
// Frees a tree (null is allowed); closure contexts stay the caller's.
void te_free(te_expr *node);
// Compiles without caller names, evaluates and frees; NaN on a syntax error.
double te_interp(const char *expression, int *error);

} // namespace TinyExpr
