#include "TransUtils.h"

void TransUtils_Base64Decode(QByteArray &data)
{
    data = QByteArray::fromBase64(data);
    data.squeeze();
}
