#include "TinyExpr.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>

double cz_strtod(const char *text, const char **end)
{
    const char *p = text;
    // The C locale's white space, spelled out so no locale is consulted.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    const char sign = *p;
    if (sign == '+' || sign == '-')
        ++p;

    const char *mantissa = p;
    long long digits = 0;
    long long beforePoint = -1;
    for (;; ++p) {
        if (*p >= '0' && *p <= '9') {
            ++digits;
        } else if (*p == '.' && beforePoint < 0) {
            beforePoint = digits;
        } else {
            break;
        }
    }
    if (digits == 0) {
        if (end)
            *end = text;
        return sign == '-' ? -0.0 : 0.0;
    }
    if (beforePoint < 0)
        beforePoint = digits;

    // At most 18 digits count, gathered in two 32-bit integers so no digit
    // is lost to double rounding before the scale is applied.
    const int used = digits < 18 ? int(digits) : 18;
    const int highCount = used > 9 ? used - 9 : 0;
    uint32_t high = 0;
    uint32_t low = 0;
    int taken = 0;
    for (const char *q = mantissa; taken < used; ++q) {
        if (*q == '.')
            continue;
        if (taken < highCount)
            high = high * 10 + uint32_t(*q - '0');
        else
            low = low * 10 + uint32_t(*q - '0');
        ++taken;
    }
    double value = double(high) * 1e9 + double(low);
    long long scale = beforePoint - used;

    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        long long exponent = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Anything past this is clamped below anyway; stop before overflow.
            if (exponent < 1000000000)
                exponent = exponent * 10 + (*p - '0');
        }
        scale += negative ? -exponent : exponent;
    }

    if (scale != 0) {
        static const double powers[] = { 1e1, 1e2, 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256 };
        long long magnitude = scale < 0 ? -scale : scale;
        if (magnitude > 511)
            magnitude = 511;
        double factor = 1.0;
        for (int bit = 0; magnitude != 0; ++bit, magnitude >>= 1) {
            if (magnitude & 1)
                factor *= powers[bit];
        }
        value = scale < 0 ? value / factor : value * factor;
    }
    if (end)
        *end = p;
    return sign == '-' ? -value : value;
}

namespace TinyExpr {

const double PI = 3.14159265359;

namespace {

// Token codes share the number space of the kind codes; a function token
// carries its entry's kind code.
enum : int {
    TOK_NULL = TE_CLOSURE7 + 1,
    TOK_ERROR,
    TOK_END,
    TOK_SEP,
    TOK_OPEN,
    TOK_CLOSE,
    TOK_NUMBER,
    TOK_VARIABLE,
    TOK_INFIX
};

int kindOf(int type) { return type & 0x1F; }
bool isPure(int type) { return (type & TE_FLAG_PURE) != 0; }
bool isFunction(int type) { return (type & TE_FUNCTION0) != 0; }
bool isClosure(int type) { return (type & TE_CLOSURE0) != 0; }
int arityOf(int type) { return (type & (TE_FUNCTION0 | TE_CLOSURE0)) ? (type & 0x7) : 0; }

void **parameterSlots(te_expr *node) { return reinterpret_cast<void **>(node + 1); }
te_expr *const *children(const te_expr *node)
{
    return reinterpret_cast<te_expr *const *>(node + 1);
}

template<typename F> const void *address(F *f) { return reinterpret_cast<const void *>(f); }

} // namespace

// Parser state: the text, the current token and the caller's names.
struct state {
    const char *start;
    const char *next;
    int type;
    union {
        double value;
        const double *bound;
        const void *function;
    };
    void *context;
    const te_variable *lookup;
    int lookup_len;
    int depth;
};

namespace {

te_expr *new_expr(int type, std::initializer_list<te_expr *> parameters = {})
{
    const int arity = arityOf(type);
    const int slotCount = arity + (isClosure(type) ? 1 : 0);
    auto *node = static_cast<te_expr *>(
        std::calloc(1, sizeof(te_expr) + sizeof(void *) * size_t(slotCount)));
    if (!node)
        std::abort(); // a few bytes: nothing sensible is left to do
    node->type = type;
    int i = 0;
    for (te_expr *p : parameters)
        parameterSlots(node)[i++] = p;
    return node;
}

void te_free_parameters(te_expr *node)
{
    if (!node)
        return;
    const int arity = arityOf(node->type);
    for (int i = 0; i < arity; ++i)
        te_free(static_cast<te_expr *>(parameterSlots(node)[i]));
}

double add(double a, double b) { return a + b; }
double sub(double a, double b) { return a - b; }
double mul(double a, double b) { return a * b; }
double divide(double a, double b) { return a / b; }
double negate(double a) { return -a; }
double comma(double, double b) { return b; }
double te_pow(double a, double b) { return std::pow(a, b); }
double te_fmod(double a, double b) { return std::fmod(a, b); }

double te_abs(double a) { return std::fabs(a); }
double te_acos(double a) { return std::acos(a) * 180.0 / PI; }
double te_asin(double a) { return std::asin(a) * 180.0 / PI; }
double te_atan(double a) { return std::atan(a) * 180.0 / PI; }
double te_atan2(double a, double b) { return std::atan2(a, b); }
double te_ceil(double a) { return std::ceil(a); }
double te_cos(double a) { return std::cos(a / 180.0 * PI); }
double te_cosh(double a) { return std::cosh(a); }
double te_e() { return 2.718281828459045; }
double te_exp(double a) { return std::exp(a); }
double te_floor(double a) { return std::floor(a); }
double te_ln(double a) { return std::log(a); }
double te_log10(double a) { return std::log10(a); }
double te_pi() { return 3.141592653589793; }
double te_sin(double a) { return std::sin(a / 180.0 * PI); }
double te_sinh(double a) { return std::sinh(a); }
double te_sqrt(double a) { return std::sqrt(a); }
double te_tan(double a) { return std::tan(a / 180.0 * PI); }
double te_tanh(double a) { return std::tanh(a); }

constexpr double UnsignedMax = 4294967295.0;
constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

double fac(double a)
{
    // NaN would make the integer conversion undefined.
    if (std::isnan(a) || a < 0.0)
        return NotANumber;
    if (a > UnsignedMax)
        return Infinity;
    const auto n = uint64_t(uint32_t(a));
    uint64_t result = 1;
    for (uint64_t i = 1; i <= n; ++i) {
        if (i > std::numeric_limits<uint64_t>::max() / result)
            return Infinity;
        result *= i;
    }
    return double(result);
}

double ncr(double n, double r)
{
    if (std::isnan(n) || std::isnan(r) || n < 0.0 || r < 0.0 || n < r)
        return NotANumber;
    if (n > UnsignedMax || r > UnsignedMax)
        return Infinity;
    const auto un = uint64_t(uint32_t(n));
    auto ur = uint64_t(uint32_t(r));
    if (ur > un / 2)
        ur = un - ur;
    uint64_t result = 1;
    for (uint64_t i = 1; i <= ur; ++i) {
        const uint64_t factor = un - ur + i;
        if (result > std::numeric_limits<uint64_t>::max() / factor)
            return Infinity;
        result = result * factor / i;
    }
    return double(result);
}

double npr(double n, double r) { return ncr(n, r) * fac(r); }

const te_variable *find_builtin(const char *name, size_t length)
{
    const std::span<const te_variable> table = functions();
    const std::string_view wanted(name, length);
    size_t low = 0;
    size_t high = table.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int c = wanted.compare(table[middle].name);
        if (c == 0)
            return &table[middle];
        if (c > 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

const te_variable *find_lookup(const state *s, const char *name, size_t length)
{
    if (!s->lookup)
        return nullptr;
    for (int i = 0; i < s->lookup_len; ++i) {
        const te_variable &entry = s->lookup[i];
        if (entry.name && std::strncmp(name, entry.name, length) == 0 && entry.name[length] == '\0')
            return &entry;
    }
    return nullptr;
}

void next_token(state *s)
{
    s->type = TOK_NULL;
    do {
        const char c = *s->next;
        if (c == '\0') {
            s->type = TOK_END;
            return;
        }
        if ((c >= '0' && c <= '9') || c == '.') {
            s->value = cz_strtod(s->next, &s->next);
            s->type = TOK_NUMBER;
        } else if (c >= 'a' && c <= 'z') {
            const char *begin = s->next;
            while ((*s->next >= 'a' && *s->next <= 'z') || (*s->next >= '0' && *s->next <= '9')
                   || *s->next == '_')
                ++s->next;
            const size_t length = size_t(s->next - begin);
            const te_variable *entry = find_lookup(s, begin, length);
            if (!entry)
                entry = find_builtin(begin, length);
            if (!entry) {
                s->type = TOK_ERROR;
            } else if (kindOf(entry->type) == TE_VARIABLE) {
                s->type = TOK_VARIABLE;
                s->bound = static_cast<const double *>(entry->address);
            } else if (isFunction(entry->type) || isClosure(entry->type)) {
                if (isClosure(entry->type))
                    s->context = entry->context;
                s->type = entry->type;
                s->function = entry->address;
            } else {
                s->type = TOK_ERROR; // an entry of an unused kind names nothing callable
            }
        } else {
            ++s->next;
            switch (c) {
            case '+':
                s->type = TOK_INFIX;
                s->function = address(add);
                break;
            case '-':
                s->type = TOK_INFIX;
                s->function = address(sub);
                break;
            case '*':
                s->type = TOK_INFIX;
                s->function = address(mul);
                break;
            case '/':
                s->type = TOK_INFIX;
                s->function = address(divide);
                break;
            case '^':
                s->type = TOK_INFIX;
                s->function = address(te_pow);
                break;
            case '%':
                s->type = TOK_INFIX;
                s->function = address(te_fmod);
                break;
            case '(':
                s->type = TOK_OPEN;
                break;
            case ')':
                s->type = TOK_CLOSE;
                break;
            case ',':
                s->type = TOK_SEP;
                break;
            case ' ':
            case '\t':
            case '\n':
            case '\r':
                break;
            default:
                s->type = TOK_ERROR;
                break;
            }
        }
    } while (s->type == TOK_NULL);
}

te_expr *list(state *s);
te_expr *expr(state *s);
te_expr *power(state *s);

te_expr *errorNode(state *s)
{
    s->type = TOK_ERROR;
    te_expr *node = new_expr(TE_CONSTANT);
    node->value = NotANumber;
    return node;
}

te_expr *base(state *s)
{
    if (s->depth >= MaxNestingDepth)
        return errorNode(s);
    struct DepthGuard {
        state *s;
        explicit DepthGuard(state *st)
            : s(st)
        {
            ++s->depth;
        }
        ~DepthGuard() { --s->depth; }
    } guard(s);

    te_expr *ret = nullptr;
    const int type = s->type;
    switch (kindOf(type)) {
    case TOK_NUMBER:
        ret = new_expr(TE_CONSTANT);
        ret->value = s->value;
        next_token(s);
        break;

    case TOK_VARIABLE:
        ret = new_expr(TE_VARIABLE);
        ret->bound = s->bound;
        next_token(s);
        break;

    case TE_FUNCTION0:
    case TE_CLOSURE0:
        ret = new_expr(type);
        ret->function = s->function;
        if (isClosure(type))
            parameterSlots(ret)[0] = s->context;
        next_token(s);
        if (s->type == TOK_OPEN) {
            next_token(s);
            if (s->type != TOK_CLOSE)
                s->type = TOK_ERROR;
            else
                next_token(s);
        }
        break;

    case TE_FUNCTION1:
    case TE_CLOSURE1:
        ret = new_expr(type);
        ret->function = s->function;
        if (isClosure(type))
            parameterSlots(ret)[1] = s->context;
        next_token(s);
        parameterSlots(ret)[0] = power(s);
        break;

    case TE_FUNCTION2:
    case TE_FUNCTION3:
    case TE_FUNCTION4:
    case TE_FUNCTION5:
    case TE_FUNCTION6:
    case TE_FUNCTION7:
    case TE_CLOSURE2:
    case TE_CLOSURE3:
    case TE_CLOSURE4:
    case TE_CLOSURE5:
    case TE_CLOSURE6:
    case TE_CLOSURE7: {
        const int arity = arityOf(type);
        ret = new_expr(type);
        ret->function = s->function;
        if (isClosure(type))
            parameterSlots(ret)[arity] = s->context;
        next_token(s);
        if (s->type != TOK_OPEN) {
            s->type = TOK_ERROR;
            break;
        }
        int i = 0;
        for (; i < arity; ++i) {
            next_token(s);
            parameterSlots(ret)[i] = expr(s);
            if (s->type != TOK_SEP)
                break;
        }
        if (s->type != TOK_CLOSE || i != arity - 1)
            s->type = TOK_ERROR;
        else
            next_token(s);
        break;
    }

    case TOK_OPEN:
        next_token(s);
        ret = list(s);
        if (s->type != TOK_CLOSE)
            s->type = TOK_ERROR;
        else
            next_token(s);
        break;

    default:
        ret = errorNode(s);
        break;
    }
    return ret;
}

bool isInfix(const state *s, const void *function)
{
    return s->type == TOK_INFIX && s->function == function;
}

te_expr *power(state *s)
{
    // A run of signs: "+" does nothing, an odd number of "-" negates once.
    int sign = 1;
    while (isInfix(s, address(add)) || isInfix(s, address(sub))) {
        if (s->function == address(sub))
            sign = -sign;
        next_token(s);
    }
    te_expr *ret = base(s);
    if (sign == -1) {
        ret = new_expr(TE_FUNCTION1 | TE_FLAG_PURE, { ret });
        ret->function = address(negate);
    }
    return ret;
}

te_expr *binary(const void *function, te_expr *left, te_expr *right)
{
    te_expr *node = new_expr(TE_FUNCTION2 | TE_FLAG_PURE, { left, right });
    node->function = function;
    return node;
}

te_expr *factor(state *s)
{
    te_expr *ret = power(s);
    while (isInfix(s, address(te_pow))) {
        const void *function = s->function;
        next_token(s);
        te_expr *right = power(s);
        ret = binary(function, ret, right);
    }
    return ret;
}

te_expr *term(state *s)
{
    te_expr *ret = factor(s);
    while (isInfix(s, address(mul)) || isInfix(s, address(divide))
           || isInfix(s, address(te_fmod))) {
        const void *function = s->function;
        next_token(s);
        te_expr *right = factor(s);
        ret = binary(function, ret, right);
    }
    return ret;
}

te_expr *expr(state *s)
{
    te_expr *ret = term(s);
    while (isInfix(s, address(add)) || isInfix(s, address(sub))) {
        const void *function = s->function;
        next_token(s);
        te_expr *right = term(s);
        ret = binary(function, ret, right);
    }
    return ret;
}

te_expr *list(state *s)
{
    te_expr *ret = expr(s);
    while (s->type == TOK_SEP) {
        next_token(s);
        te_expr *right = expr(s);
        ret = binary(address(comma), ret, right);
    }
    return ret;
}

void optimize(te_expr *node)
{
    if (!isPure(node->type))
        return;
    const int arity = arityOf(node->type);
    bool known = true;
    for (int i = 0; i < arity; ++i) {
        auto *child = static_cast<te_expr *>(parameterSlots(node)[i]);
        optimize(child);
        if (child->type != TE_CONSTANT)
            known = false;
    }
    if (known) {
        const double value = te_eval(node);
        te_free_parameters(node);
        node->type = TE_CONSTANT;
        node->value = value;
    }
}

template<typename... D> using Function = double (*)(D...);
template<typename... D> using Closure = double (*)(void *, D...);

} // namespace

std::span<const te_variable> functions()
{
    constexpr int F0 = TE_FUNCTION0 | TE_FLAG_PURE;
    constexpr int F1 = TE_FUNCTION1 | TE_FLAG_PURE;
    constexpr int F2 = TE_FUNCTION2 | TE_FLAG_PURE;
    static const te_variable table[] = {
        { "abs", address(te_abs), F1, nullptr },     { "acos", address(te_acos), F1, nullptr },
        { "asin", address(te_asin), F1, nullptr },   { "atan", address(te_atan), F1, nullptr },
        { "atan2", address(te_atan2), F2, nullptr }, { "ceil", address(te_ceil), F1, nullptr },
        { "cos", address(te_cos), F1, nullptr },     { "cosh", address(te_cosh), F1, nullptr },
        { "e", address(te_e), F0, nullptr },         { "exp", address(te_exp), F1, nullptr },
        { "fac", address(fac), F1, nullptr },        { "floor", address(te_floor), F1, nullptr },
        { "ln", address(te_ln), F1, nullptr },       { "log", address(te_log10), F1, nullptr },
        { "log10", address(te_log10), F1, nullptr }, { "ncr", address(ncr), F2, nullptr },
        { "npr", address(npr), F2, nullptr },        { "pi", address(te_pi), F0, nullptr },
        { "pow", address(te_pow), F2, nullptr },     { "sin", address(te_sin), F1, nullptr },
        { "sinh", address(te_sinh), F1, nullptr },   { "sqrt", address(te_sqrt), F1, nullptr },
        { "tan", address(te_tan), F1, nullptr },     { "tanh", address(te_tanh), F1, nullptr },
    };
    return table;
}

double te_eval(const te_expr *node)
{
    if (!node)
        return NotANumber;
    const int kind = kindOf(node->type);
    if (kind == TE_CONSTANT)
        return node->value;
    if (kind == TE_VARIABLE)
        return *node->bound;
    if (!isFunction(node->type) && !isClosure(node->type))
        return NotANumber;

    // Arguments first to last, before the call, so the order is fixed.
    double m[7] = {};
    const int arity = arityOf(node->type);
    for (int i = 0; i < arity; ++i)
        m[i] = te_eval(children(node)[i]);
    // Function pointers are stored untyped; the kind code says which type to call.
    void *f = const_cast<void *>(node->function);

    if (isFunction(node->type)) {
        switch (arity) {
        case 0:
            return reinterpret_cast<Function<>>(f)();
        case 1:
            return reinterpret_cast<Function<double>>(f)(m[0]);
        case 2:
            return reinterpret_cast<Function<double, double>>(f)(m[0], m[1]);
        case 3:
            return reinterpret_cast<Function<double, double, double>>(f)(m[0], m[1], m[2]);
        case 4:
            return reinterpret_cast<Function<double, double, double, double>>(f)(m[0], m[1], m[2],
                                                                                 m[3]);
        case 5:
            return reinterpret_cast<Function<double, double, double, double, double>>(f)(
                m[0], m[1], m[2], m[3], m[4]);
        case 6:
            return reinterpret_cast<Function<double, double, double, double, double, double>>(f)(
                m[0], m[1], m[2], m[3], m[4], m[5]);
        default:
            return reinterpret_cast<
                Function<double, double, double, double, double, double, double>>(f)(
                m[0], m[1], m[2], m[3], m[4], m[5], m[6]);
        }
    }
    void *context = reinterpret_cast<void *const *>(node + 1)[arity];
    switch (arity) {
    case 0:
        return reinterpret_cast<Closure<>>(f)(context);
    case 1:
        return reinterpret_cast<Closure<double>>(f)(context, m[0]);
    case 2:
        return reinterpret_cast<Closure<double, double>>(f)(context, m[0], m[1]);
    case 3:
        return reinterpret_cast<Closure<double, double, double>>(f)(context, m[0], m[1], m[2]);
    case 4:
        return reinterpret_cast<Closure<double, double, double, double>>(f)(context, m[0], m[1],
                                                                            m[2], m[3]);
    case 5:
        return reinterpret_cast<Closure<double, double, double, double, double>>(f)(
            context, m[0], m[1], m[2], m[3], m[4]);
    case 6:
        return reinterpret_cast<Closure<double, double, double, double, double, double>>(f)(
            context, m[0], m[1], m[2], m[3], m[4], m[5]);
    default:
        return reinterpret_cast<Closure<double, double, double, double, double, double, double>>(f)(
            context, m[0], m[1], m[2], m[3], m[4], m[5], m[6]);
    }
}

void te_free(te_expr *node)
{
    if (!node)
        return;
    te_free_parameters(node);
    std::free(node);
}

te_expr *te_compile(const char *expression, const te_variable *variables, int count, int *error)
{
    const size_t length = expression ? std::strlen(expression) : 0;
    if (length > size_t(MaxExpressionLength)) {
        if (error)
            *error = MaxExpressionLength + 1;
        return nullptr;
    }
    state s;
    s.start = s.next = expression ? expression : "";
    s.type = TOK_NULL;
    s.value = 0.0;
    s.context = nullptr;
    s.lookup = variables;
    s.lookup_len = variables ? count : 0;
    s.depth = 0;

    next_token(&s);
    te_expr *root = list(&s);
    if (s.type != TOK_END) {
        te_free(root);
        if (error) {
            const long position = long(s.next - s.start);
            *error = position == 0 ? 1 : int(position);
        }
        return nullptr;
    }
    optimize(root);
    if (error)
        *error = 0;
    return root;
}

double te_interp(const char *expression, int *error)
{
    te_expr *tree = te_compile(expression, nullptr, 0, error);
    const double result = tree ? te_eval(tree) : NotANumber;
    te_free(tree);
    return result;
}

} // namespace TinyExpr
