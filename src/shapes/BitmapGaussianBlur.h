#pragma once

#include <QImage>

class QThreadPool;

#include <vector>

// Gaussian blur of one-channel images for the unsharp mask of image shapes:
// a square kernel of odd side whose sigma follows from the side as
// 0.3 × ((side − 1) / 2 − 1) + 0.8, and borders mirrored about the edge
// pixel without repeating it (…2 1 | 0 1 2 … at the left edge). Separable,
// in single precision, rounded to the nearest level; row bands run on a
// thread pool (the global one unless given) and give the same result on any
// number of threads.
class BitmapGaussianBlur {
public:
    // The normalised weights of an odd side (an even side is made odd by
    // adding one; below 1 counts as 1).
    static std::vector<float> Kernel(int side);

    // Blurs a Grayscale8 or Grayscale16 image into a new image of the same
    // format, size and resolution. Null for any other format or when the
    // result cannot be allocated.
    static QImage Blur(const QImage &grey, int side, QThreadPool *pool = nullptr);

    // Row index of p on an axis of n pixels, mirrored about the edge pixels.
    static int MirrorIndex(int p, int n);
};
