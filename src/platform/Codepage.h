#pragma once
// The two single-byte code pages of the system's files: Windows-1251 (text files, the
// default) and the OEM page CP866 (the strings of a few tables). The lower halves are
// ASCII; the upper halves are our own tables of the standard mappings, so conversion does
// not depend on which converters the Qt build carries.
//
// Encoding a character that the code page cannot hold is an error: it is never replaced
// by '?' or 0x7F. Decoding never fails: every byte of CP866 is defined, and the one byte
// that Windows-1251 leaves undefined (0x98) decodes to U+0098, so that it survives a round
// trip unchanged.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace platform {

enum class Codepage {
    Windows1251,
    Oem866,
};

QString codepageName(Codepage cp); // "Windows-1251", "CP866"

// A character that a code page cannot hold, with its place in the text (in UTF-16 units).
class CodepageError : public std::runtime_error
{
public:
    CodepageError(Codepage cp, char32_t character, qsizetype position);
    Codepage codepage() const { return m_codepage; }
    char32_t character() const { return m_character; }
    qsizetype position() const { return m_position; }
    // "Символ «€» (U+20AC) в позиции 5 нельзя записать в кодировке CP866"
    QString message() const;

private:
    Codepage m_codepage;
    char32_t m_character;
    qsizetype m_position;
};

QString decode(const QByteArray& bytes, Codepage cp);
// Throws CodepageError at the first character the code page cannot hold.
QByteArray encode(const QString& text, Codepage cp);
// The same without throwing: ok=false and the position of the first bad character
// (the result is then empty).
QByteArray encode(const QString& text, Codepage cp, bool* ok, qsizetype* badPosition = nullptr);
bool canEncode(const QString& text, Codepage cp);

// Byte strings of one code page into the other, through Unicode (the OEM strings of the
// settings record are converted on reading and back on writing). Throw CodepageError
// when a character has no place in the target page.
QByteArray oemToWindows(const QByteArray& oem);
QByteArray windowsToOem(const QByteArray& windows);

} // namespace platform
