#include "machine/connection/BeaconAes.h"

#include "TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

TEST(BeaconAesTest, MatchesTheStandardVectors)
{
    // FIPS-197 appendix C.3: one block, AES-256.
    QByteArray block = hex("00112233445566778899aabbccddeeff");
    const QByteArray key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    Beacon::aes::detail::encryptBlock(key, reinterpret_cast<unsigned char *>(block.data()));
    EXPECT_EQ(block.toHex(), QByteArray("8ea2b7ca516745bfeafc49904b496089"));
    Beacon::aes::detail::decryptBlock(key, reinterpret_cast<unsigned char *>(block.data()));
    EXPECT_EQ(block.toHex(), QByteArray("00112233445566778899aabbccddeeff"));

    // SP 800-38A F.2.5: CBC-AES256; our form adds the IV in front and one
    // block of padding behind.
    const QByteArray cbcKey
        = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain
        = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const QByteArray expected
        = hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
              "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    const QByteArray encrypted = Beacon::aes::encryptCbc(plain, cbcKey, iv);
    ASSERT_EQ(encrypted.size(), 16 + 64 + 16);
    EXPECT_EQ(encrypted.left(16), iv);
    EXPECT_EQ(encrypted.mid(16, 64).toHex(), expected.toHex());
    EXPECT_EQ(Beacon::aes::decryptCbc(encrypted, cbcKey), plain);
}

TEST(BeaconAesTest, EqualsOpensslEncOnRandomInputs)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    ASSERT_FALSE(openssl.isEmpty()) << "openssl is missing: install the Debian package openssl";
    QRandomGenerator random(20261217);
    const int lengths[] = { 0, 1, 15, 16, 17, 100, 1000 };
    for (int length : lengths) {
        SCOPED_TRACE(length);
        auto bytes = [&random](int n) {
            QByteArray out(n, Qt::Uninitialized);
            for (char &c : out)
                c = char(random.bounded(256));
            return out;
        };
        const QByteArray plain = bytes(length);
        const QByteArray key = bytes(32);
        const QByteArray iv = bytes(16);
        QProcess enc;
        enc.start(openssl,
                  { QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                    QString::fromLatin1(key.toHex()), QStringLiteral("-iv"),
                    QString::fromLatin1(iv.toHex()) });
        ASSERT_TRUE(enc.waitForStarted());
        enc.write(plain);
        enc.closeWriteChannel();
        ASSERT_TRUE(enc.waitForFinished());
        ASSERT_EQ(enc.exitCode(), 0) << enc.readAllStandardError().constData();
        const QByteArray reference = enc.readAllStandardOutput();
        const QByteArray ours = Beacon::aes::encryptCbc(plain, key, iv);
        EXPECT_EQ(ours.toHex(), (iv + reference).toHex());
        EXPECT_EQ(Beacon::aes::decryptCbc(ours, key), plain);
    }
}

TEST(BeaconAesTest, SizesKeysAndInitialisationVectors)
{
    const QByteArray key(32, 'k');
    EXPECT_EQ(Beacon::aes::encryptCbc(QByteArray(), key, QByteArray(16, 'i')).size(), 32);
    EXPECT_EQ(Beacon::aes::encryptCbc(QByteArray(15, 'x'), key, QByteArray(16, 'i')).size(), 32);
    EXPECT_EQ(Beacon::aes::encryptCbc(QByteArray(16, 'x'), key, QByteArray(16, 'i')).size(), 48);
    EXPECT_TRUE(
        Beacon::aes::decryptCbc(Beacon::aes::encryptCbc(QByteArray(), key, {}), key).isEmpty());

    // Short keys are zero-extended, long keys cut to 32 bytes.
    const QByteArray iv(16, 'i');
    const QByteArray shortKey(16, 's');
    EXPECT_EQ(Beacon::aes::encryptCbc("abc", shortKey, iv),
              Beacon::aes::encryptCbc("abc", shortKey + QByteArray(16, '\0'), iv));
    EXPECT_EQ(Beacon::aes::encryptCbc("abc", key + "tail!", iv),
              Beacon::aes::encryptCbc("abc", key, iv));

    // Any IV that is not 16 bytes is replaced by a fresh random one.
    for (int ivLength : { 0, 15, 17 }) {
        SCOPED_TRACE(ivLength);
        const QByteArray given(ivLength, 'v');
        const QByteArray a = Beacon::aes::encryptCbc("abc", key, given);
        const QByteArray b = Beacon::aes::encryptCbc("abc", key, given);
        EXPECT_NE(a.left(16), b.left(16));
        EXPECT_EQ(Beacon::aes::decryptCbc(a, key), QByteArray("abc"));
    }
}

TEST(BeaconAesTest, RefusesWrongLengthsPaddingAndKeys)
{
    const QByteArray key(32, 'k');
    for (int length : { 0, 16, 31, 33 }) {
        SCOPED_TRACE(length);
        EXPECT_TRUE(Beacon::aes::decryptCbc(QByteArray(length, 'x'), key).isEmpty());
    }
    const QByteArray good = Beacon::aes::encryptCbc("payload", key, QByteArray(16, 'i'));
    QByteArray tampered = good;
    tampered[tampered.size() - 1] = char(tampered.at(tampered.size() - 1) ^ 0x55);
    EXPECT_TRUE(Beacon::aes::decryptCbc(tampered, key).isEmpty());
    EXPECT_NE(Beacon::aes::decryptCbc(good, QByteArray(32, 'w')), QByteArray("payload"));
}

} // namespace
