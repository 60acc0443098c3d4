/*
 * Turns byte strings into authenticated ChaCha20 values and back, and signs and verifies data
 * through OpenSSL's Ed25519. An enciphered value is kMagic, a 12-byte nonce, the cipher text and a
 * 32-byte tag over all that precedes it. Encipher and Decipher both go through deriveKeys, which
 * takes g_secretMutex and has loadSecret read or create the per-user secret; it stays cached in
 * g_secret until SetKeyFilePath clears it. Signing and verifying use neither the secret nor the
 * lock.
 */
#include "KrCryptLib.h"
#include "KrUtils.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
const QByteArray kMagic("KRC1");
constexpr int kNonceSize = 12;
constexpr int kTagSize = 32;
constexpr int kSecretSize = 32;

// Guards g_keyFilePath and g_secret. effectiveKeyFilePath reads the path without locking, so its
// callers must hold this too.
std::mutex g_secretMutex;
QString g_keyFilePath;
QByteArray g_secret;

// c must lie between 1 and 31: with 0 the right shift would be by 32 bits, which is undefined for
// a 32-bit value.
quint32 rotl(quint32 v, int c) { return (v << c) | (v >> (32 - c)); }

void quarterRound(quint32* x, int a, int b, int c, int d)
{
    x[a] += x[b]; x[d] = rotl(x[d] ^ x[a], 16);
    x[c] += x[d]; x[b] = rotl(x[b] ^ x[c], 12);
    x[a] += x[b]; x[d] = rotl(x[d] ^ x[a], 8);
    x[c] += x[d]; x[b] = rotl(x[b] ^ x[c], 7);
}

// Built byte by byte, so the host's byte order and the pointer's alignment don't matter: bytes 01
// 02 03 04 give 0x04030201.
quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

QString defaultKeyFilePath()
{
    const QString root = CKrUtils::userDataRoot();
    if (root.isEmpty())
        return QString();
    return QDir(root).filePath(QStringLiteral("keys/credentials.key"));
}

QString effectiveKeyFilePath()
{
    return g_keyFilePath.isEmpty() ? defaultKeyFilePath() : g_keyFilePath;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Reads or makes the per-user secret; empty on failure. Caller holds the lock.
QByteArray loadSecret()
{
    if (!g_secret.isEmpty())
        return g_secret;
    const QString path = effectiveKeyFilePath();
    if (path.isEmpty())
        return QByteArray();
    const QFileInfo info(path);
    // Tested before exists(), which follows links: a dangling link would otherwise pass for a
    // missing file and lead on to making a new secret.
    if (info.isSymLink())
        return QByteArray();
    if (info.exists()) {
        // A file of the wrong kind or size is a failure and is not replaced, since a new secret
        // would leave the values enciphered under the old one unreadable.
        if (!info.isFile() || info.size() != kSecretSize)
            return QByteArray();
        if (info.permissions() & kOthers)
            QFile::setPermissions(path, kOwnerOnly);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray secret = file.readAll();
        if (secret.size() != kSecretSize)
            return QByteArray();
        g_secret = secret;
        return g_secret;
    }
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return QByteArray();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray secret(kSecretSize, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(secret.data()),
                                         reinterpret_cast<quint32*>(secret.data() + kSecretSize));
    // QSaveFile writes a temporary file and renames it on commit, so an interrupted write leaves
    // no short key file that the size test would then refuse.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    file.setPermissions(kOwnerOnly);
    if (file.write(secret) != kSecretSize || !file.commit())
        return QByteArray();
    // Cached after the commit has succeeded: a secret held in memory alone would encipher values
    // that no later run could read.
    g_secret = secret;
    return g_secret;
}

QByteArray hmac(const QByteArray& key, const QByteArray& data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // The differences of all bytes are gathered without an early exit, so the time taken does not
    // tell how far two tags agree.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Derives two keys from the one secret; the prefixes keep the HMAC inputs apart, so the cipher and
// the tag never share a key. The lock covers the loading of the secret.
bool deriveKeys(const QByteArray& key, QByteArray& encKey, QByteArray& macKey)
{
    std::lock_guard<std::mutex> lock(g_secretMutex);
    const QByteArray secret = loadSecret();
    if (secret.isEmpty())
        return false;
    encKey = hmac(secret, QByteArray("enc:") + key);
    macKey = hmac(secret, QByteArray("mac:") + key);
    return true;
}
} // namespace

// XORs the input with a key stream, so a second call with the same key, nonce and counter restores
// the plain text; Decipher relies on that. Empty input also gives an empty result.
QByteArray CKrCryptLib::ChaCha20(const QByteArray& key, const QByteArray& nonce, quint32 counter,
                                 const QByteArray& input)
{
    if (key.size() != 32 || nonce.size() != kNonceSize)
        return QByteArray();
    quint32 state[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
    for (int i = 0; i < 8; ++i)
        state[4 + i] = le32(key.constData() + 4 * i);
    state[12] = counter;
    for (int i = 0; i < 3; ++i)
        state[13 + i] = le32(nonce.constData() + 4 * i);
    QByteArray output(input);
    for (int offset = 0; offset < input.size(); offset += 64) {
        quint32 x[16];
        std::copy(std::begin(state), std::end(state), x);
        // Ten double rounds: the first four calls mix the columns of the 4 by 4 state, the last
        // four its diagonals.
        for (int round = 0; round < 10; ++round) {
            quarterRound(x, 0, 4, 8, 12);
            quarterRound(x, 1, 5, 9, 13);
            quarterRound(x, 2, 6, 10, 14);
            quarterRound(x, 3, 7, 11, 15);
            quarterRound(x, 0, 5, 10, 15);
            quarterRound(x, 1, 6, 11, 12);
            quarterRound(x, 2, 7, 8, 13);
            quarterRound(x, 3, 4, 9, 14);
        }
        unsigned char block[64];
        for (int i = 0; i < 16; ++i) {
            const quint32 v = x[i] + state[i];
            block[4 * i] = static_cast<unsigned char>(v);
            block[4 * i + 1] = static_cast<unsigned char>(v >> 8);
            block[4 * i + 2] = static_cast<unsigned char>(v >> 16);
            block[4 * i + 3] = static_cast<unsigned char>(v >> 24);
        }
        // The last block may be used in part: 100 bytes take 64 from the first block and 36 from
        // the second.
        const int n = std::min(64, input.size() - offset);
        for (int i = 0; i < n; ++i)
            output[offset + i] = static_cast<char>(output[offset + i] ^ block[i]);
        ++state[12];
    }
    return output;
}

bool CKrCryptLib::Encipher(const QByteArray& key, const QByteArray& input, QByteArray& output)
{
    output.clear();
    QByteArray encKey, macKey;
    if (!deriveKeys(key, encKey, macKey))
        return false;
    // A fresh random nonce for each call. Under a repeated nonce two values would share a key
    // stream, and their XOR would give the XOR of the plain texts.
    QByteArray nonce(kNonceSize, '\0');
    for (int i = 0; i < kNonceSize; i += 4) {
        const quint32 r = QRandomGenerator::system()->generate();
        std::memcpy(nonce.data() + i, &r, 4);
    }
    const QByteArray body = kMagic + nonce + ChaCha20(encKey, nonce, 1, input);
    output = body + hmac(macKey, body);
    return true;
}

bool CKrCryptLib::Decipher(const QByteArray& key, const QByteArray& input, QByteArray& output)
{
    output.clear();
    // The shortest value is 4 + 12 + 32 = 48 bytes, that of an empty text; the test also keeps the
    // slices below in range.
    if (input.size() < kMagic.size() + kNonceSize + kTagSize || !input.startsWith(kMagic))
        return false;
    QByteArray encKey, macKey;
    if (!deriveKeys(key, encKey, macKey))
        return false;
    const QByteArray body = input.left(input.size() - kTagSize);
    // The tag is checked before anything is deciphered, so changed bytes never reach the output.
    if (!constantTimeEqual(hmac(macKey, body), input.right(kTagSize)))
        return false;
    const QByteArray nonce = body.mid(kMagic.size(), kNonceSize);
    output = ChaCha20(encKey, nonce, 1, body.mid(kMagic.size() + kNonceSize));
    return true;
}

void CKrCryptLib::SetKeyFilePath(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_secretMutex);
    g_keyFilePath = path;
    g_secret.clear();
}

QString CKrCryptLib::KeyFilePath()
{
    std::lock_guard<std::mutex> lock(g_secretMutex);
    return effectiveKeyFilePath();
}

namespace {
// Goes into the key derivation: with another text here, values stored earlier would no longer
// decipher.
const QByteArray kEncryptorKey("data-encryptor");
}

QByteArray CKrDataEncryptor::Encipher(const QString& text)
{
    // Stays empty when the library fails. A success has at least 48 bytes even for an empty text,
    // so a caller can tell the two apart.
    QByteArray out;
    GetCKrCryptLib()->Encipher(kEncryptorKey, text.toUtf8(), out);
    return out;
}

QString CKrDataEncryptor::Decipher(const QByteArray& data, bool* ok)
{
    QByteArray out;
    const bool done = GetCKrCryptLib()->Decipher(kEncryptorKey, data, out);
    if (ok)
        *ok = done;
    return done ? QString::fromUtf8(out) : QString();
}

CKrCryptLib* GetCKrCryptLib()
{
    static CKrCryptLib lib;
    return &lib;
}

CKrDataEncryptor* GetCKrDataEncryptor()
{
    static CKrDataEncryptor encryptor;
    return &encryptor;
}

namespace {
using EvpKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using EvpContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
constexpr int kEd25519KeySize = 32;

const unsigned char* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}
} // namespace

bool CKrCryptLib::Verify(const QByteArray& publicKey, const QByteArray& signedData, QByteArray& content)
{
    content.clear();
    if (publicKey.size() != kEd25519KeySize || signedData.size() < kSignatureSize)
        return false;
    EvpKey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(publicKey), size_t(publicKey.size())),
               &EVP_PKEY_free);
    EvpContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; OpenSSL expects null here.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // May be 0: a signature over empty content verifies and answers true with empty content.
    const int length = signedData.size() - kSignatureSize;
    const unsigned char* data = bytesOf(signedData);
    if (EVP_DigestVerify(context.get(), data + length, size_t(kSignatureSize), data, size_t(length)) != 1)
        return false;
    content = signedData.left(length);
    return true;
}

bool CKrCryptLib::Sign(const QByteArray& privateKey, const QByteArray& content, QByteArray& signedData)
{
    signedData.clear();
    if (privateKey.size() != kEd25519KeySize)
        return false;
    EvpKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(privateKey), size_t(privateKey.size())),
               &EVP_PKEY_free);
    EvpContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    QByteArray signature(kSignatureSize, '\0');
    size_t signatureSize = size_t(signature.size());
    // signatureSize goes in as the room in the buffer and comes back as the bytes written, hence
    // the test against 64.
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &signatureSize,
                       bytesOf(content), size_t(content.size())) != 1 ||
        signatureSize != size_t(kSignatureSize))
        return false;
    signedData = content + signature;
    return true;
}

bool CKrCryptLib::MakeSigningKeys(QByteArray& privateKey, QByteArray& publicKey)
{
    privateKey = QByteArray(kEd25519KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(privateKey.data()), kEd25519KeySize) != 1)
        return false;
    EvpKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(privateKey), size_t(privateKey.size())),
               &EVP_PKEY_free);
    publicKey = QByteArray(kEd25519KeySize, '\0');
    size_t size = size_t(publicKey.size());
    auto* out = reinterpret_cast<unsigned char*>(publicKey.data());
    return key && EVP_PKEY_get_raw_public_key(key.get(), out, &size) == 1 && size == size_t(kEd25519KeySize);
}
