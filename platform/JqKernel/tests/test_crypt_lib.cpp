/*
 * Checks the stream cipher and the signatures against fixed vectors, and the enciphering of
 * secrets by round trips and refusals. Secrets depend on the caller's key and on a key file whose
 * path is set for the whole class, so the cases that encipher first hold a guard that points it
 * into a temporary folder. The first Encipher makes that file, and setting the path again makes
 * the library read it anew. Signing uses key pairs passed in by the caller and no key file.
 */
#include "KrCryptLib.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Points the key file into a temporary folder and back.
struct KeyFileGuard
{
    // Destroyed after the destructor's body has run, so the path is moved away before the folder
    // is deleted. The subfolder "k" is not made here: the library has to create it along with the
    // key file.
    QTemporaryDir dir;
    KeyFileGuard() { CKrCryptLib::SetKeyFilePath(dir.filePath(QStringLiteral("k/credentials.key"))); }
    ~KeyFileGuard() { CKrCryptLib::SetKeyFilePath(QString()); }
    QString path() const { return dir.filePath(QStringLiteral("k/credentials.key")); }
};

// The owner, group and other bits of a file (the "user" bits left out).
QFileDevice::Permissions modeOf(const QString& path)
{
    // Qt reports the user bits for whoever runs the process, on top of the owner bits, so an exact
    // comparison with kPrivate would fail if they stayed in.
    return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}
const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

TEST_CASE("ChaCha20 gives the published test vector")
{
    QByteArray key;
    for (int i = 0; i < 32; ++i)
        key.append(char(i));
    const QByteArray nonce = QByteArray::fromHex("000000000000004a00000000");
    // 114 bytes, more than one 64-byte cipher block, so the step of the block counter from 1 to 2
    // is covered as well.
    const QByteArray plain("Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                           "future, sunscreen would be it.");
    const QByteArray expected = QByteArray::fromHex(
        "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c5524733ab8f593dabcd62b357"
        "1639d624e65152ab8f530c359f0861d807ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
        "5af90bbf74a35be6b40b8eedf2785e42874d");
    CHECK(CKrCryptLib::ChaCha20(key, nonce, 1, plain) == expected);
    // The cipher XORs the data with a key stream, so the same call with the same key, nonce and
    // counter turns the result back into the text.
    CHECK(CKrCryptLib::ChaCha20(key, nonce, 1, expected) == plain);
    // A key of 16 bytes instead of 32 gives an empty result.
    CHECK(CKrCryptLib::ChaCha20(key.left(16), nonce, 1, plain).isEmpty());
}

TEST_CASE("secrets round-trip only with the same key, secret and untouched data")
{
    KeyFileGuard guard;
    CKrCryptLib* lib = GetCKrCryptLib();
    const QByteArray key("{00000000-0000-0000-0000-000000000000}");
    QByteArray cipher, plain;
    REQUIRE(lib->Encipher(key, "s3cret", cipher));
    CHECK_FALSE(cipher.contains("s3cret"));
    QByteArray again;
    REQUIRE(lib->Encipher(key, "s3cret", again));
    CHECK(again != cipher); // fresh nonce each time
    CHECK(lib->Decipher(key, cipher, plain));
    CHECK(plain == "s3cret");

    // The key file is private to the user.
    const QFileInfo info(guard.path());
    CHECK(info.size() == 32);
    CHECK(modeOf(guard.path()) == kPrivate);

    CHECK_FALSE(lib->Decipher(QByteArray("{other}"), cipher, plain));
    // The buffer still held "s3cret" from the successful call, so this shows that a failed
    // Decipher clears it.
    CHECK(plain.isEmpty());
    QByteArray tampered = cipher;
    // XOR with 1 flips one bit, so the byte differs whatever its random value was.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 1);
    CHECK_FALSE(lib->Decipher(key, tampered, plain));
    CHECK_FALSE(lib->Decipher(key, QByteArray("plain text"), plain));

    // Another user's secret (another key file) cannot read it.
    QTemporaryDir other;
    CKrCryptLib::SetKeyFilePath(other.filePath(QStringLiteral("credentials.key")));
    CHECK_FALSE(lib->Decipher(key, cipher, plain));
    CKrCryptLib::SetKeyFilePath(guard.path());
    // Reading works again with the first key file, so the failure above came from the other secret
    // and not from damaged data.
    CHECK(lib->Decipher(key, cipher, plain));

    // The data encryptor uses its own derived key.
    bool ok = false;
    const QByteArray data = GetCKrDataEncryptor()->Encipher(QStringLiteral("pässword"));
    CHECK(GetCKrDataEncryptor()->Decipher(data, &ok) == QStringLiteral("pässword"));
    CHECK(ok);
    CHECK_FALSE(lib->Decipher(key, data, plain));
}

TEST_CASE("a key file that is a link or of the wrong size is refused; a readable one is narrowed")
{
    KeyFileGuard guard;
    QByteArray out;
    REQUIRE(GetCKrCryptLib()->Encipher("k", "x", out)); // makes the key file
    // Adds read access for others, which the next use of the file has to take away again.
    QFile::setPermissions(guard.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    CKrCryptLib::SetKeyFilePath(guard.path()); // forget the cached secret
    CHECK(GetCKrCryptLib()->Encipher("k", "x", out));
    CHECK(modeOf(guard.path()) == kPrivate);

    const QString link = guard.dir.filePath(QStringLiteral("link.key"));
    // The link leads to a key file that was accepted just above, so the refusal can only be due to
    // the link itself.
    REQUIRE(QFile::link(guard.path(), link));
    CKrCryptLib::SetKeyFilePath(link);
    CHECK_FALSE(GetCKrCryptLib()->Encipher("k", "x", out));

    const QString shortKey = guard.dir.filePath(QStringLiteral("short.key"));
    QFile f(shortKey);
    REQUIRE(f.open(QIODevice::WriteOnly));
    f.write("tiny");
    f.close();
    // Four bytes instead of the 32 a key file holds.
    CKrCryptLib::SetKeyFilePath(shortKey);
    CHECK_FALSE(GetCKrCryptLib()->Encipher("k", "x", out));
}

TEST_CASE("signed data: the published Ed25519 vector verifies; changed data, signature or key do not")
{
    // RFC 8032, section 7.1, test 1: the empty message.
    const QByteArray privateKey =
        QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const QByteArray publicKey =
        QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray signature = QByteArray::fromHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46b"
        "d25bf5f0595bbe24655141438e7a100b");
    CKrCryptLib crypt;
    // Filled beforehand, so that the empty content after verifying is known to have been written
    // by Verify.
    QByteArray content("left over");
    CHECK(crypt.Verify(publicKey, signature, content));
    CHECK(content.isEmpty());
    QByteArray signedData;
    REQUIRE(CKrCryptLib::Sign(privateKey, QByteArray(), signedData));
    // Ed25519 signatures are deterministic, so signing can be compared byte for byte. With an
    // empty message the signed data is the 64-byte signature alone.
    CHECK(signedData == signature);

    QByteArray mine, theirs;
    // The first key is the private one that signs, the second the public one that verifies.
    REQUIRE(CKrCryptLib::MakeSigningKeys(mine, theirs));
    REQUIRE(CKrCryptLib::Sign(mine, QByteArray("plain text"), signedData));
    CHECK(crypt.Verify(theirs, signedData, content));
    CHECK(content == QByteArray("plain text"));

    QByteArray changed = signedData;
    changed[0] = 'P';
    QByteArray badSignature = signedData;
    badSignature[badSignature.size() - 1] = char(badSignature.back() ^ 1);
    // The last two entries, empty and 63 bytes long, are too short to hold a signature at all.
    for (const QByteArray& data : {changed, badSignature, QByteArray(), signedData.right(63)})
    {
        // Refilled for each entry, to show that every refusal empties the content and hands out no
        // unverified text.
        content = "left over";
        CHECK_FALSE(crypt.Verify(theirs, data, content));
        CHECK(content.isEmpty());
    }
    CHECK_FALSE(crypt.Verify(publicKey, signedData, content)); // another key
    // Keys cut short, here to 31 bytes and below to 16, are refused by the return value.
    CHECK_FALSE(crypt.Verify(theirs.left(31), signedData, content));
    CHECK_FALSE(CKrCryptLib::Sign(mine.left(16), QByteArray("x"), signedData));
}
