/*
 * Builds and reads the names of exchange files. exportPrefix picks the sender letter and code
 * width, and withCode checks that the code fits, then appends the year's last digit.
 * ExchangeFileName adds the three-digit form and ".dat". readExchangeName takes a received name
 * apart; fitsName then checks a record's codes against it.
 */
#include "exchange/ExchangeName.h"

#include <QRegularExpression>
#include <stdexcept>

namespace exchange {

namespace {

QString digits(int value, int width)
{
    // A value wider than width is not cut: 1234 with width 3 stays "1234", which is why withCode
    // rejects such codes first.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

NamePrefix withCode(const QString& letter, int code, int width, int year)
{
    // limit is 10 to the power of width: width 3 gives 1000, so codes 0..999 fit and 1000 returns
    // the message with an empty prefix.
    int limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    if (code < 0 || code >= limit)
        return {{},
                QStringLiteral("Код %1 не помещается в имя файла обмена (в нем %2 цифры для кода)."
                               "|Файлы не выгружены.")
                    .arg(code)
                    .arg(width)};
    // The double modulo keeps the digit in 0..9 also for a negative year: 2019 gives 9, and -1
    // gives 9 as well.
    const int yearDigit = ((year % 10) + 10) % 10;
    return {letter + digits(code, width) + QString::number(yearDigit), {}};
}

} // namespace

NamePrefix exportPrefix(int mode, int institution, int ownType, int ownCode, int year)
{
    // Mode 1 with institution 0 falls through to the choice by the installation's own type.
    if (mode == OneInstitution && institution != 0)
        return withCode(QStringLiteral("U"), institution, 3, year);
    switch (ownType) {
    case 1:
        return withCode(QStringLiteral("R"), ownCode, 3, year);
    case 2:
        return withCode(QStringLiteral("U"), ownCode, 3, year);
    default:
        // A region gets no letter and a four-digit code: code 35 in 2020 gives "00350".
        return withCode(QString(), ownCode, 4, year);
    }
}

QString ExchangeFileName(const QString& prefix, int form)
{
    if (form < 0 || form > 999)
        throw std::invalid_argument("form code outside 0..999");
    return prefix + digits(form, 3) + QStringLiteral(".dat");
}

std::optional<ReceivedName> readExchangeName(const QString& fileName)
{
    static const QRegularExpression own(QStringLiteral("^(R|U|\\d)(\\d{3})(\\d)(\\d{3})\\.dat$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression other(QStringLiteral("^W[0-9A-Z](\\d{4})[0-9A-Z]{2}\\.dat$"),
                                          QRegularExpression::CaseInsensitiveOption);
    ReceivedName n;
    // The other program's pattern is tried first, and its match sets only form. "W1000300.dat"
    // gives digits "0003", form 3, with sender Other.
    if (const QRegularExpressionMatch m = other.match(fileName); m.hasMatch()) {
        n.form = m.captured(1).toInt();
        return n;
    }
    const QRegularExpressionMatch m = own.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    const QString head = m.captured(1).toUpper();
    if (head == QLatin1String("R")) {
        n.sender = ReceivedName::District;
        n.code = m.captured(2).toInt();
    } else if (head == QLatin1String("U")) {
        n.sender = ReceivedName::Institution;
        n.code = m.captured(2).toInt();
    } else {
        n.sender = ReceivedName::Region;
        // A digit head is part of the region code: "00350012.dat" gives "0" + "035", region 35.
        n.code = QString(head + m.captured(2)).toInt();
    }
    n.yearDigit = m.captured(3).toInt();
    n.form = m.captured(4).toInt();
    return n;
}

int listedYear(int yearDigit)
{
    return 2000 + yearDigit;
}

bool fitsName(const ReceivedName& name, int district, int institution)
{
    switch (name.sender) {
    case ReceivedName::District:
        return district == name.code;
    case ReceivedName::Institution:
        // Only the last three digits are compared, so institution 1045 fits "U045…"; a negative
        // institution never fits.
        return institution >= 0 && institution % 1000 == name.code;
    default:
        return true;
    }
}

} // namespace exchange
