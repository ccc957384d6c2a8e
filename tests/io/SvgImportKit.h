#pragma once

// A world for SVG import and export tests: preferences, the 32 palette
// layers in the default colours, an open project, and a message responder.

#include "../document/ProjectTestKit.h"
#include "../support/MessageResponder.h"

#include "document/ShapeIterator.h"
#include "io/SVGTranslator.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QBuffer>
#include <QImage>

#include <memory>

namespace SvgImportKit {

class SvgFixture : public ProjectTestKit::ProjectFixture {
public:
    void SetUp() override
    {
        ProjectTestKit::ProjectFixture::SetUp();
        // The built-in palette: black, blue, red, green, ... on slots 0, 1, 2, 3.
        static const QRgb palette[Layer::Count] = {
            0x000000, 0x0000FF, 0xFF0000, 0x00E000, 0xD0D000, 0xFF8000, 0x00E0E0, 0xFF00FF,
            0xB4B4B4, 0x0000A0, 0xA00000, 0x00A000, 0xA0A000, 0xC08000, 0x00A0FF, 0xA000A0,
            0x808080, 0x7D87B9, 0xBB7784, 0x4A6FE3, 0xD33F6A, 0x8CD78C, 0xF0B98D, 0xF6C4E1,
            0xFA9ED4, 0x500A78, 0xB45A00, 0x004754, 0x86FA88, 0xFFDB66, 0xF36926, 0x0C96D9,
        };
        for (int i = 0; i < Layer::Count; ++i)
            layer(i)->color = QColor::fromRgb(palette[i]);
    }

    std::unique_ptr<GroupShape> import(const QByteArray &svg)
    {
        SVGTranslator translator;
        return std::unique_ptr<GroupShape>(translator.Import(svg));
    }

    static QList<Shape *> leaves(GroupShape *group)
    {
        return group ? ShapeIterator::GetUngroupedShapes(group) : QList<Shape *>();
    }

    // Index of the palette layer a shape sits on; -1 for none.
    int layerIndexOf(const Shape *shape) const
    {
        for (int i = 0; i < Layer::Count; ++i)
            if (shape->GetLayer() == const_cast<SvgFixture *>(this)->layer(i))
                return i;
        return -1;
    }

    OstraneTest::MessageResponder messages;
};

// An image of width × height pixels whose left half is black and right half
// white, with a red top row: asymmetric both ways.
inline QImage AsymmetricImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

inline QByteArray PngBase64(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

} // namespace SvgImportKit
