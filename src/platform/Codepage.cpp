/*
 * Converts between QString and the two Cyrillic single-byte pages using 128-entry tables for bytes
 * 0x80..0xFF, with the lower half passed through as ASCII. Decoding looks each byte up directly in
 * the forward table. Encoding uses a 64 KiB reverse table for each page, built once on first use,
 * and stops at the first UTF-16 unit that has no byte. Both encode overloads, canEncode and the
 * page-to-page converters all go through encodeInto, so they agree on which character is reported
 * and at what position.
 */
#include "platform/Codepage.h"

#include <array>
#include <memory>

namespace platform {

namespace {

using UpperHalf = std::array<char16_t, 128>;

// Bytes 0x80..0xFF of Windows-1251; 0x98 is undefined in the page and kept as U+0098.
constexpr UpperHalf Windows1251Upper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

// Bytes 0x80..0xFF of CP866 (DOS Cyrillic).
constexpr UpperHalf Oem866Upper = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0x80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 0x90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xA0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 0xE0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0, //
};

// Any value other than Oem866 selects the Windows-1251 half.
const UpperHalf& upperHalf(Codepage cp)
{
    return cp == Codepage::Oem866 ? Oem866Upper : Windows1251Upper;
}

// Unicode (BMP) to byte; 0 marks a character the page cannot hold (U+0000 itself is ASCII).
using ReverseTable = std::array<unsigned char, 0x10000>;

std::unique_ptr<ReverseTable> buildReverse(const UpperHalf& upper)
{
    auto table = std::make_unique<ReverseTable>();
    // Zero can mean absent because every byte written below is 0x80 or more; if two upper bytes
    // mapped to one character, the higher byte would win.
    table->fill(0);
    for (int i = 0; i < 128; ++i)
        (*table)[upper[i]] = static_cast<unsigned char>(0x80 + i);
    return table;
}

const ReverseTable& reverseTable(Codepage cp)
{
    // Both tables are built on the first call, whichever page is asked for; function-local statics
    // are initialised only once, even when the first calls come from several threads.
    static const auto windows = buildReverse(Windows1251Upper);
    static const auto oem = buildReverse(Oem866Upper);
    return cp == Codepage::Oem866 ? *oem : *windows;
}

// Encodes into `out`; returns the position of the first character that does not fit, or -1.
qsizetype encodeInto(const QString& text, Codepage cp, QByteArray& out)
{
    const ReverseTable& table = reverseTable(cp);
    // The output has one byte per UTF-16 unit, so a position in text is the same index in out;
    // after an early return out holds only a partly written result, which both callers throw away
    // or clear.
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out[i] = char(c);
            continue;
        }
        // A character outside the BMP arrives as a surrogate pair, and neither table maps a
        // surrogate, so encoding stops here at the index of its first unit.
        const unsigned char b = table[c];
        if (b == 0)
            return i;
        out[i] = char(b);
    }
    return -1;
}

char32_t characterAt(const QString& text, qsizetype i)
{
    const QChar c = text[i];
    // A valid pair is joined so the message shows the whole character; an unpaired surrogate is
    // reported as the bare unit.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

} // namespace

QString codepageName(Codepage cp)
{
    return cp == Codepage::Oem866 ? QStringLiteral("CP866") : QStringLiteral("Windows-1251");
}

CodepageError::CodepageError(Codepage cp, char32_t character, qsizetype position)
    : std::runtime_error("character not representable in the code page"), m_codepage(cp),
      m_character(character), m_position(position)
{
}

QString CodepageError::message() const
{
    const QString shown = QString::fromUcs4(&m_character, 1);
    // The position is shown 1-based and the code point as at least four upper-case hex digits:
    // U+20AC at index 4 reads U+20AC в позиции 5, and 0xE9 becomes U+00E9.
    return QStringLiteral("Символ «%1» (U+%2) в позиции %3 нельзя записать в кодировке %4")
        .arg(shown, QString::number(uint(m_character), 16).toUpper().rightJustified(4, u'0'))
        .arg(m_position + 1)
        .arg(codepageName(m_codepage));
}

QString decode(const QByteArray& bytes, Codepage cp)
{
    const UpperHalf& upper = upperHalf(cp);
    // The loop assigns every unit, so the uninitialised buffer ends fully written; an empty array
    // gives an empty string.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(b < 0x80 ? char16_t(b) : upper[b - 0x80]);
    }
    return text;
}

QByteArray encode(const QString& text, Codepage cp)
{
    QByteArray out;
    const qsizetype bad = encodeInto(text, cp, out);
    if (bad >= 0)
        throw CodepageError(cp, characterAt(text, bad), bad);
    return out;
}

QByteArray encode(const QString& text, Codepage cp, bool* ok, qsizetype* badPosition)
{
    QByteArray out;
    const qsizetype bad = encodeInto(text, cp, out);
    if (ok)
        *ok = bad < 0;
    if (badPosition)
        *badPosition = bad;
    // Failure returns an empty array, which only ok tells apart from the result for an empty
    // input.
    if (bad >= 0)
        out.clear();
    return out;
}

bool canEncode(const QString& text, Codepage cp)
{
    bool ok = false;
    // The whole text is converted just to learn whether it fits.
    encode(text, cp, &ok);
    return ok;
}

QByteArray oemToWindows(const QByteArray& oem)
{
    // A thrown position is an index in the decoded text, which equals the byte index in oem,
    // because every byte decodes to exactly one UTF-16 unit.
    return encode(decode(oem, Codepage::Oem866), Codepage::Windows1251);
}

QByteArray windowsToOem(const QByteArray& windows)
{
    return encode(decode(windows, Codepage::Windows1251), Codepage::Oem866);
}

} // namespace platform
