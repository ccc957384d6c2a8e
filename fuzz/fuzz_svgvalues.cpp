// The SVG importer's values, colours, transform lists and style rules, all
// read from the same text.
#include "FuzzSupport.h"

#include "io/SVGTranslator.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    const QString text = QString::fromUtf8(OstraneFuzz::Bytes(data, size));
    SVGTranslator translator;
    float value = 0.0f;
    SVGTranslator::SVG_Unit unit = SVGTranslator::SVGU_None;
    if (SVGTranslator::ParseValue(text, value, unit))
        translator.UserUnits(value, unit, SVGTranslator::UU_Other);
    QColor colour;
    SVGTranslator::ParseColor(text, colour);
    Matrix2 matrix;
    SVGTranslator::ParseTransformList(text, matrix);

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("svg"));
    document.appendChild(root);
    QDomElement style = document.createElement(QStringLiteral("style"));
    style.appendChild(document.createTextNode(text));
    root.appendChild(style);
    translator.ProcessStyleSection(style);
    QDomElement path = document.createElement(QStringLiteral("path"));
    path.setAttribute(QStringLiteral("style"), text);
    path.setAttribute(QStringLiteral("font-size"), text);
    path.setAttribute(QStringLiteral("class"), translator.classStyles.keys().join(u' '));
    root.appendChild(path);
    bool isNone = false;
    translator.GetStrokeOrFill(path, colour, isNone);
    translator.PushFontSize(path);
    if (!(translator.CurrentFontSize() > 0.0f))
        __builtin_trap(); // font sizes stay positive
    return 0;
}
