// Text pasted into a numeric field: the unit rules and the evaluator must
// survive any of it, and a failure must leave no value behind.
#include "FuzzSupport.h"

#include "shapeops/TinyExpr.h"
#include "ui/kit/NumericText.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();

    // The evaluator itself, on the raw bytes.
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    int error = -1;
    TinyExpr::te_expr *tree = TinyExpr::te_compile(bytes.c_str(), nullptr, 0, &error);
    if (tree ? error != 0 : error < 1)
        std::abort();
    TinyExpr::te_eval(tree);
    TinyExpr::te_free(tree);

    const QString text = QString::fromUtf8(OstraneFuzz::Bytes(data, size));
    static const QLocale locales[] = { QLocale(QLocale::English, QLocale::UnitedStates),
                                       QLocale(QLocale::German, QLocale::Germany) };
    const NumericText::Unit units[]
        = { NumericText::Millimetres, NumericText::Inches, NumericText::Unitless };
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        for (NumericText::Unit unit : units) {
            const float untouched = 1234.5f;
            float result = untouched;
            int position = -2;
            if (NumericText::evaluate(text, unit, 0.06, result, position)) {
                if (position != -1 || !std::isfinite(result))
                    std::abort();
            } else if (result != untouched || position == -1) {
                std::abort();
            }
        }
        NumericText::applyThinSpaceGrouping(text);
        NumericText::normaliseDecimalString(text);
    }
    return 0;
}
