#include "BeaconAes.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace Beacon::aes {

namespace {

struct AesContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using AesContext = std::unique_ptr<EVP_CIPHER_CTX, AesContextDeleter>;

// Runs the cipher without its own padding over whole blocks; false when the
// library refuses (which only an allocation failure can cause here).
bool aesRun(const EVP_CIPHER *cipher, bool encrypt, const QByteArray &key32,
            const unsigned char *iv, const unsigned char *in, int length, unsigned char *out)
{
    AesContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return false;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key32.constData());
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, iv, encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    int written = 0;
    if (length > 0 && EVP_CipherUpdate(context.get(), out, &written, in, length) != 1)
        return false;
    int tail = 0;
    if (EVP_CipherFinal_ex(context.get(), out + written, &tail) != 1)
        return false;
    return written + tail == length;
}

} // namespace

namespace detail {

QByteArray normalisedKey(const QByteArray &key)
{
    QByteArray key32 = key.left(32);
    key32.append(QByteArray(32 - key32.size(), '\0'));
    return key32;
}

void encryptBlock(const QByteArray &key, unsigned char *block)
{
    unsigned char out[16];
    if (aesRun(EVP_aes_256_ecb(), true, normalisedKey(key), nullptr, block, 16, out))
        std::copy(out, out + 16, block);
}

void decryptBlock(const QByteArray &key, unsigned char *block)
{
    unsigned char out[16];
    if (aesRun(EVP_aes_256_ecb(), false, normalisedKey(key), nullptr, block, 16, out))
        std::copy(out, out + 16, block);
}

} // namespace detail

QByteArray encryptCbc(const QByteArray &plaintext, const QByteArray &key, QByteArray iv)
{
    if (iv.size() != 16) {
        iv.resize(16);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(iv.data()), 4);
    }
    const int padding = 16 - int(plaintext.size() % 16);
    // One buffer, encrypted in place after the IV.
    QByteArray out;
    out.reserve(16 + plaintext.size() + padding);
    out.append(iv).append(plaintext).append(QByteArray(padding, char(padding)));
    auto *body = reinterpret_cast<unsigned char *>(out.data()) + 16;
    if (!aesRun(EVP_aes_256_cbc(), true, detail::normalisedKey(key),
                reinterpret_cast<const unsigned char *>(iv.constData()), body, int(out.size() - 16),
                body))
        return QByteArray();
    return out;
}

QByteArray decryptCbc(const QByteArray &data, const QByteArray &key)
{
    if (data.size() < 32 || data.size() % 16 != 0)
        return QByteArray();
    const int length = int(data.size() - 16);
    QByteArray plain(length, Qt::Uninitialized);
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    if (!aesRun(EVP_aes_256_cbc(), false, detail::normalisedKey(key), bytes, bytes + 16, length,
                reinterpret_cast<unsigned char *>(plain.data())))
        return QByteArray();
    const int pad = quint8(plain.back());
    if (pad == 0 || pad > 16)
        return QByteArray();
    for (int i = length - pad; i < length; ++i) {
        if (quint8(plain.at(i)) != pad)
            return QByteArray();
    }
    plain.chop(pad);
    return plain;
}

} // namespace Beacon::aes
