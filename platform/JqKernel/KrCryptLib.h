#pragma once
// Symmetric enciphering of small secrets (stored credentials).
//
// The cipher is ChaCha20 with an HMAC-SHA256 tag over the nonce and the
// cipher text (encrypt-then-MAC). The keys are derived from a per-user
// secret of 32 random bytes kept in a key file of mode 0600 and from the
// caller's key text, so that neither the program nor a stored file alone
// gives the plain text. A value that was changed, or enciphered with
// another key or another user's secret, fails to decipher.
#include <QByteArray>
#include <QString>

class CKrCryptLib
{
public:
    virtual ~CKrCryptLib() = default;
    // False when the per-user secret cannot be read or made.
    virtual bool Encipher(const QByteArray& key, const QByteArray& input, QByteArray& output);
    // False (output cleared) when the input is not a value enciphered with
    // this key and this user's secret.
    virtual bool Decipher(const QByteArray& key, const QByteArray& input, QByteArray& output);

    // The key file: by default "keys/credentials.key" below the user data
    // root. The folder is made with mode 0700 and the file with mode 0600
    // when missing; a key file that is a link or has another size is refused,
    // one readable by others is narrowed to 0600. An empty path restores the
    // default. Changing the path forgets the cached secret.
    static void SetKeyFilePath(const QString& path);
    static QString KeyFilePath();

    // Signed data is the content followed by its Ed25519 signature (64
    // bytes). Verify answers the content when the signature holds for the
    // public key (32 raw bytes); false (content cleared) otherwise, also for
    // data shorter than a signature. Signing hides nothing: it proves who
    // made the content and that it was not changed.
    virtual bool Verify(const QByteArray& publicKey, const QByteArray& signedData, QByteArray& content);
    // The content with its signature by the private key (32 raw bytes);
    // false for a key of another size.
    static bool Sign(const QByteArray& privateKey, const QByteArray& content, QByteArray& signedData);
    // A new key pair (raw 32 bytes each), for the project's own tools and
    // test data; false when no random bytes can be had.
    static bool MakeSigningKeys(QByteArray& privateKey, QByteArray& publicKey);
    static constexpr int kSignatureSize = 64;

    // ChaCha20 (RFC 8439) of `input` with a 32-byte key, a 12-byte nonce and
    // the first block counter; empty on a wrong key or nonce size.
    static QByteArray ChaCha20(const QByteArray& key, const QByteArray& nonce, quint32 counter,
                               const QByteArray& input);
};

// Enciphers text without a caller's key (the per-user secret alone).
class CKrDataEncryptor
{
public:
    virtual ~CKrDataEncryptor() = default;
    // Empty when enciphering is not possible.
    virtual QByteArray Encipher(const QString& text);
    // ok (when given) tells whether the bytes deciphered.
    virtual QString Decipher(const QByteArray& data, bool* ok = nullptr);
};

// The process-wide instances (never null).
CKrCryptLib* GetCKrCryptLib();
CKrDataEncryptor* GetCKrDataEncryptor();
