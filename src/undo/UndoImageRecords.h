#pragma once

#include "undo/UndoNode.h"

#include "core/Matrix2.h"
#include "core/Point2.h"

#include <QImage>
#include <QString>

#include <memory>

class BitmapShape;
class Shape;

// Binds a crop shape to an image; undo unbinds it and puts back the image's
// transform from before.
class UndoApplyCropToImage : public UndoNode {
public:
    UndoApplyCropToImage(BitmapShape *bitmap, Shape *cropShape);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    BitmapShape *m_bitmap;
    Matrix2 m_xform;
    Shape *m_crop;
};

// Unbinds an image's crop shape; undo binds it again.
class UndoRemoveCropFromImage : public UndoNode {
public:
    UndoRemoveCropFromImage(BitmapShape *bitmap, Shape *cropShape);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    BitmapShape *m_bitmap;
    Matrix2 m_xform;
    Shape *m_crop;
};

// Crops an image's pixels by its crop shape, places the result where the
// crop was and deletes the crop shape.
class UndoFlattenImageCrop : public UndoNode {
public:
    explicit UndoFlattenImageCrop(BitmapShape *bitmap);
    ~UndoFlattenImageCrop() override;
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    BitmapShape *m_bitmap;
    Shape *m_crop;
    std::unique_ptr<UndoNode> m_delete; // the crop shape's deletion while applied
    Matrix2 m_xform;
    QImage m_saved;
};

// Installs a new image in a bitmap (a replacement, or the file read again)
// and gives the bitmap its new source file name.
class UndoReplaceBitmap : public UndoNode {
public:
    UndoReplaceBitmap(BitmapShape *bitmap, const QImage &newImage, const QString &newFile,
                      const QString &nameSuffix, bool replace, bool fit);
    // Reads path and makes it the bitmap's image as one step of the history
    // ("Replace <file name>"); false, changing and recording nothing, when
    // the file is missing, unreadable or undecodable.
    static bool ReplaceFromFile(BitmapShape *bitmap, const QString &path, bool fitOldBounds,
                                bool applyFit);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    bool m_replace;
    bool m_fit;
    BitmapShape *m_bitmap;
    Point2 m_oldHalfSize;
    Point2 m_oldImageSize;
    QString m_oldFile;
    QImage m_oldImage;
    Point2 m_scale;
    QImage m_newImage;
    QString m_newFile;
    QString m_suffix;
};
