/*
 * Derives a 32-byte PBKDF2-HMAC-SHA256 key from a password cut to PasswordLength characters and a
 * 16-byte random salt, and keeps both as hex text in the user's SALT and HASH fields.
 * checkPassword decodes those two fields, recomputes the key with the stored salt and compares the
 * result without stopping at the first differing byte.
 */
#include "data/Password.h"

#include "platform/FieldText.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace dict {

namespace {

constexpr int Iterations = 20000;
constexpr int SaltBytes = 16;

QByteArray normalised(const QString& password)
{
    return platform::cutRight(password.left(PasswordLength)).toUtf8();
}

// PBKDF2 with HMAC-SHA256, one 32-byte block.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray t = u;
    // Each further round hashes only the previous block and XORs it into the result, for 20000
    // rounds counting the first.
    for (int i = 1; i < Iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int j = 0; j < t.size(); ++j)
            t[j] = char(t[j] ^ u[j]);
    }
    return t;
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

void setPassword(TovrUser& user, const QString& password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltBytes / 4);
    user.SALT = QString::fromLatin1(salt.toHex());
    user.HASH = QString::fromLatin1(pbkdf2(normalised(password), salt).toHex());
}

bool checkPassword(const TovrUser& user, const QString& password)
{
    const QByteArray salt = QByteArray::fromHex(user.SALT.toLatin1());
    const QByteArray stored = QByteArray::fromHex(user.HASH.toLatin1());
    // An empty or malformed field decodes to the wrong size and matches nothing; for example, an
    // empty HASH gives 0 bytes instead of 32.
    if (salt.size() != SaltBytes || stored.size() != 32)
        return false;
    return equalConstantTime(pbkdf2(normalised(password), salt), stored);
}

} // namespace dict
