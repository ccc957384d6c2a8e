#pragma once

#include <QByteArray>

// AES-256 in CBC mode with PKCS#7 padding, as the discovery datagrams of
// some machines use it. The encrypted form is the 16-byte initialisation
// vector followed by the ciphertext. This is confidentiality against casual
// listeners only: nothing here authenticates a peer.
namespace Beacon::aes {

// key: its first 32 bytes, zero-extended when shorter. An iv that is not
// exactly 16 bytes is replaced by 16 bytes from the system's secure source.
QByteArray encryptCbc(const QByteArray &plaintext, const QByteArray &key, QByteArray iv);
// Empty for a wrong length (under 32 or not a multiple of 16) or padding.
QByteArray decryptCbc(const QByteArray &data, const QByteArray &key);

namespace detail {
// The 32-byte key the cipher uses for any key text.
QByteArray normalisedKey(const QByteArray &key);
// One 16-byte block in place with a 32-byte key (no chaining).
void encryptBlock(const QByteArray &key, unsigned char *block);
void decryptBlock(const QByteArray &key, unsigned char *block);
} // namespace detail

} // namespace Beacon::aes
