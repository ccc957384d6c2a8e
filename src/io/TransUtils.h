#pragma once

#include <QByteArray>

// Replaces the text by its base64 decoding. Lenient: characters outside the
// alphabet (line breaks, blanks, a leading comma) are skipped and padding is
// optional.
void TransUtils_Base64Decode(QByteArray &data);
