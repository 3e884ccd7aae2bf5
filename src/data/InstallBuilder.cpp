/*
 * Builds an installation folder from a folder of source texts, and fails with an InstallError that
 * names the source file, line and field. Each source file is handled by its suffix: a .tbl text
 * becomes a keyed table file, and .utf8 and .oem texts are recoded with CRLF line ends. Files
 * ending in .py or .md are skipped, and anything else is copied byte for byte. A .tbl text holds a
 * "table <label>" line, then a column line of "|"-separated field names, then one record per line
 * with its values in column order. Everything is written into a hidden folder beside the target,
 * which replaces the target only after every file has succeeded.
 */
#include "data/InstallBuilder.h"

#include "data/Catalogue.h"
#include "data/Exchange.h"
#include "data/OldLayouts.h"
#include "data/Password.h"
#include "data/Reports.h"
#include "platform/Codepage.h"
#include "platform/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace dict {

InstallError::InstallError(QString file, int line, QString field, QString problem)
    : std::runtime_error(QString(file + QLatin1String(": ") + problem).toStdString()),
      m_file(std::move(file)), m_line(line), m_field(std::move(field)), m_problem(std::move(problem))
{
}

QString InstallError::message() const
{
    QString m = m_file;
    if (m_line > 0)
        m += QStringLiteral(", line %1").arg(m_line);
    if (!m_field.isEmpty())
        m += QStringLiteral(", field ") + m_field;
    return m + QStringLiteral(": ") + m_problem;
}

namespace {

struct Where
{
    QString file;
    int line = 0;
};

[[noreturn]] void fail(const Where& w, const QString& field, const QString& problem)
{
    throw InstallError(w.file, w.line, field, problem);
}

QString quoted(QStringView s)
{
    return QLatin1Char('"') + s.toString() + QLatin1Char('"');
}

// ---- lines ---------------------------------------------------------------------------

struct TextLine
{
    int number;
    QString text;
};

// Every line of a UTF-8 text, without its line end (LF or CRLF); a final line end gives a
// last empty line.
std::vector<TextLine> utf8Lines(const QByteArray& bytes, const QString& file)
{
    // The UTF-8 byte order mark is dropped first, so it never becomes part of the first line's
    // text or of its first column name.
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    std::vector<TextLine> lines;
    // Splitting is on LF alone: "a\r\nb\n" gives "a", "b" and an empty third line, numbered from
    // 1.
    const QList<QByteArray> parts = data.split('\n');
    for (int i = 0; i < parts.size(); ++i) {
        QByteArray p = parts[i];
        if (p.endsWith('\r'))
            p.chop(1);
        // A fresh decoder for each line keeps a bad byte sequence from spilling into the next
        // line, and the error names the line that holds it.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(p);
        if (decoder.hasError())
            fail({file, i + 1}, {}, QStringLiteral("the line is not valid UTF-8"));
        lines.push_back({i + 1, std::move(text)});
    }
    return lines;
}

// ---- values ----------------------------------------------------------------------------

struct NumberText
{
    bool valid = false;
    int intDigits = 0;  // significant digits before the point
    int fracDigits = 0; // significant digits after it
};

// Counts significant digits: leading zeros before the point and trailing zeros after it are not
// counted, so "-007.250" has one integer digit and two fraction digits. A second point, an
// exponent or any other character makes the text invalid, as does a sign or point with no digits.
NumberText scanNumber(QStringView s, bool allowPoint)
{
    NumberText n;
    int i = (!s.isEmpty() && (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+'))) ? 1 : 0;
    int digits = 0, lastFrac = 0;
    bool leading = true, point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('.') && allowPoint && !point) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return n;
        ++digits;
        if (point) {
            ++lastFrac;
            if (c != QLatin1Char('0'))
                n.fracDigits = lastFrac;
        } else if (!(leading && c == QLatin1Char('0'))) {
            leading = false;
            ++n.intDigits;
        }
    }
    n.valid = digits > 0;
    return n;
}

std::int64_t parseInteger(QStringView s, std::int64_t low, std::int64_t high, const Where& w,
                          const QString& field)
{
    const NumberText n = scanNumber(s, false);
    if (!n.valid)
        fail(w, field, quoted(s) + QStringLiteral(" is not a whole number"));
    // More than 18 significant digits could overflow toLongLong, so such a number goes straight to
    // the range error as high + 1; up to 18 digits always fit in 64 bits. Example:
    // "-0000000000000000000005" has one significant digit and parses to -5.
    const std::int64_t v = n.intDigits > 18 ? high + 1 : s.toLongLong();
    if (v < low || v > high)
        fail(w, field, QStringLiteral("%1 is out of range %2..%3").arg(s).arg(low).arg(high));
    return v;
}

platform::Decimal parseDecimal(QStringView s, const platform::FieldType_& t, const Where& w,
                               const QString& field)
{
    const NumberText n = scanNumber(s, true);
    if (!n.valid)
        fail(w, field, quoted(s) + QStringLiteral(" is not a number (a decimal point, no separators)"));
    if (n.fracDigits > t.places)
        fail(w, field, QStringLiteral("%1 has more than %2 decimal places").arg(s).arg(t.places));
    // Example for DECIMAL(5,2): "1.250" passes with two places, while "1.255" has already failed
    // above. "1234.5" has four integer digits where three are allowed, so parse is skipped, ok
    // stays false, and it fails as not fitting.
    bool ok = false;
    const platform::Decimal d =
        n.intDigits > t.size - t.places ? platform::Decimal() : platform::Decimal::parse(s.toString(), &ok);
    if (!ok || !d.fits(t.size, t.places))
        fail(w, field, QStringLiteral("%1 does not fit DECIMAL(%2,%3)").arg(s).arg(t.size).arg(t.places));
    return d;
}

double parseReal(QStringView s, const Where& w, const QString& field)
{
    bool ok = scanNumber(s, true).valid;
    const double v = ok ? s.toDouble(&ok) : 0;
    if (!ok || !std::isfinite(v))
        fail(w, field, quoted(s) + QStringLiteral(" is not a number (a decimal point, no separators)"));
    return v;
}

void setElement(const platform::FieldDef& f, void* rec, int i, QStringView s, const Where& w,
                const QString& field)
{
    using platform::FieldType;
    // Integer ranges follow the storage type: BYTE 0..255, SHORT -32768..32767, LONG the 32-bit
    // range. A text's length is counted in QString characters against the field's declared size.
    switch (f.type.type) {
    case FieldType::Byte:
        return f.access.setInt(rec, i, parseInteger(s, 0, 255, w, field));
    case FieldType::Short:
        return f.access.setInt(rec, i, parseInteger(s, -32768, 32767, w, field));
    case FieldType::Long:
        return f.access.setInt(rec, i,
                               parseInteger(s, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max(), w, field));
    case FieldType::Real:
        return f.access.setReal(rec, i, parseReal(s, w, field));
    case FieldType::Decimal:
        return f.access.setDecimal(rec, i, parseDecimal(s, f.type, w, field));
    case FieldType::String:
    case FieldType::Memo:
        if (s.size() > f.type.size)
            fail(w, field,
                 QStringLiteral("a text of %1 characters is longer than the field's %2")
                     .arg(s.size())
                     .arg(f.type.size));
        return f.access.setString(rec, i, s.toString());
    }
}

// A whole array: its elements separated by ";", the missing ones 0.
void setArray(const platform::FieldDef& f, void* rec, QStringView s, const Where& w)
{
    // More parts than elements fail. Fewer parts, and empty parts, leave those elements as the new
    // record has them. Example: "1; ;3" on DATA sets elements 1 and 3, and a bad third element is
    // reported as "DATA (element 3)".
    const QList<QStringView> parts = s.split(QLatin1Char(';'));
    if (parts.size() > f.count)
        fail(w, f.name, QStringLiteral("%1 elements given, the field has %2").arg(parts.size()).arg(f.count));
    for (int i = 0; i < parts.size(); ++i) {
        const QStringView e = parts[i].trimmed();
        if (!e.isEmpty())
            setElement(f, rec, i, e, w, f.name + QStringLiteral(" (element %1)").arg(i + 1));
    }
}

// ---- columns ---------------------------------------------------------------------------

struct Column
{
    QString name;     // as the messages name it: "CODREG", "DATA3"
    int field = -1;   // -1: the password of a user
    int element = -1; // -1: the whole field
};

// NAME<n>: the longest field name that leaves only digits is the array.
bool arrayElement(const platform::Layout& layout, const QString& name, Column& c, const Where& w)
{
    // Tries the longest prefix first, stepping back while the tail is digits, and skips fields of
    // one element. Example: for "DATA012" with a 30-element DATA, "DATA01" and "DATA0" are not
    // fields but "DATA" is, so this is element 12, named "DATA12" in the layout's spelling. A
    // number outside the array fails at once, without trying shorter prefixes.
    for (int k = name.size() - 1; k >= 1 && name[k].isDigit(); --k) {
        const int f = layout.fieldIndex(name.left(k));
        if (f < 0 || layout.fields[f].count == 1)
            continue;
        const int n = name.mid(k).toInt();
        if (n < 1 || n > layout.fields[f].count)
            fail(w, name,
                 QStringLiteral("%1 has elements 1..%2")
                     .arg(layout.fields[f].name)
                     .arg(layout.fields[f].count));
        c = {layout.fields[f].name + QString::number(n), f, n - 1};
        return true;
    }
    return false;
}

Column resolveColumn(const platform::Layout& layout, const QString& name, const Where& w)
{
    if (name.isEmpty())
        fail(w, {}, QStringLiteral("an empty column name"));
    // PAROL is no field of the layout: it marks the password column of TovrUser, resolved to field
    // -1 and applied through setPassword.
    if (layout.label == QLatin1String("TovrUser") &&
        name.compare(QLatin1String("PAROL"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("PAROL"), -1, -1};
    // An exact field name wins before any array reading, so a scalar field whose name ends in
    // digits is never taken for an array element.
    const int f = layout.fieldIndex(name);
    if (f >= 0)
        return {layout.fields[f].name, f, -1};
    Column c;
    if (!arrayElement(layout, name.toUpper(), c, w))
        fail(w, name, QStringLiteral("no such field in %1").arg(layout.label));
    return c;
}

std::vector<Column> parseColumns(const platform::Layout& layout, const QString& line, const Where& w)
{
    std::vector<Column> columns;
    // Marks each element once it is named, so "DATA" after "DATA3", or "DATA3" twice, counts as a
    // column given twice; each vector is sized to its field's element count on first use.
    std::vector<std::vector<bool>> given(layout.fields.size());
    bool password = false;
    for (const QStringView part : QStringView(line).split(QLatin1Char('|'))) {
        const Column c = resolveColumn(layout, part.trimmed().toString(), w);
        bool twice = c.field < 0 ? password : false;
        if (c.field < 0)
            password = true;
        else {
            std::vector<bool>& g = given[c.field];
            g.resize(layout.fields[c.field].count);
            for (int i = 0; i < int(g.size()); ++i)
                if (c.element < 0 || c.element == i) {
                    twice = twice || g[i];
                    g[i] = true;
                }
        }
        if (twice)
            fail(w, c.name, QStringLiteral("the column is given twice"));
        columns.push_back(c);
    }
    return columns;
}

// ---- records ---------------------------------------------------------------------------

void fillRecord(const platform::Layout& layout, const std::vector<Column>& columns, const QString& line,
                void* rec, const Where& w)
{
    // Values split on "|" just like the column line, so a value cannot hold one; the count must
    // match exactly, and an empty value leaves its column as the new record has it.
    const QList<QStringView> values = QStringView(line).split(QLatin1Char('|'));
    if (values.size() != qsizetype(columns.size()))
        fail(w, {},
             QStringLiteral("%1 values, the column line names %2").arg(values.size()).arg(columns.size()));
    QString password;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const QStringView v = values[qsizetype(i)].trimmed();
        if (v.isEmpty())
            continue;
        if (c.field < 0) {
            if (v.size() > PasswordLength)
                fail(w, c.name, QStringLiteral("a password has at most %1 characters").arg(PasswordLength));
            password = v.toString();
        } else if (c.element < 0 && layout.fields[c.field].count > 1)
            setArray(layout.fields[c.field], rec, v, w);
        else
            setElement(layout.fields[c.field], rec, qMax(c.element, 0), v, w, c.name);
    }
    // The password is set whenever a PAROL column exists, to the empty text if its value was
    // empty; only TovrUser can yield that column, which is what makes the cast hold.
    if (std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.field < 0; }))
        setPassword(*static_cast<TovrUser*>(rec), password);
}

const platform::Layout& tableOf(const QString& line, const Where& w)
{
    // After white space is collapsed, the line is "table <label>" or "table <label> old", with the
    // words case-insensitive. The catalogue is asked first, then the exchange layouts, which are
    // not catalogue tables; a line or DBF entry has no layout and fails.
    const QStringList words = line.simplified().split(QLatin1Char(' '));
    const bool old = words.size() == 3 && words[2].compare(QLatin1String("old"), Qt::CaseInsensitive) == 0;
    if ((words.size() != 2 && !old) || words[0].compare(QLatin1String("table"), Qt::CaseInsensitive) != 0)
        fail(w, {}, QStringLiteral("expected \"table <label>\", found %1").arg(quoted(line)));
    if (old) {
        const platform::Layout* l = oldLayoutOf(words[1]);
        if (!l)
            fail(w, {}, QStringLiteral("%1 has no layout of the years before 2015").arg(words[1]));
        return *l;
    }
    const CatalogueEntry* e = catalogueEntry(words[1]);
    if (!e) {
        if (const platform::Layout* exchange = exchangeLayoutOf(words[1]))
            return *exchange;
        fail(w, {}, QStringLiteral("no table %1 in the dictionary").arg(words[1]));
    }
    if (!e->layout)
        fail(w, {}, QStringLiteral("%1 is not a keyed table").arg(e->label));
    return *e->layout;
}

struct Written
{
    QString path;
    qint64 records = 0;
};

// The indicator terms keep the indicator's id in a SHORT: a catalogue id above that range
// would name an indicator that no term can belong to.
void checkIndicatorId(const platform::TableBase& t, const void* rec, const Where& w)
{
    // Applies only to tabl records written to a file named TablP.dat in any letter case; for
    // example, UNICODT 40000 fails on its source line.
    if (t.layout().label != QLatin1String("tabl") ||
        QFileInfo(t.name()).fileName().compare(QLatin1String("TablP.dat"), Qt::CaseInsensitive) != 0)
        return;
    const int id = static_cast<const tabl*>(rec)->UNICODT;
    if (id > 32767)
        fail(w, QStringLiteral("UNICODT"),
             QStringLiteral("indicator id %1 is above 32767, the largest the term file POKAS holds").arg(id));
}

void addRecords(platform::TableBase& t, const std::vector<TextLine>& lines, size_t from,
                const std::vector<Column>& columns, const QString& file, qint64& records)
{
    const platform::Layout& layout = t.layout();
    for (size_t i = from; i < lines.size(); ++i) {
        const TextLine& l = lines[i];
        // Only a "#" in the very first column marks a comment; blank and white-space-only lines
        // are skipped too.
        if (l.text.startsWith(QLatin1Char('#')) || l.text.trimmed().isEmpty())
            continue;
        const Where w{file, l.number};
        // A fresh record for each line, so columns not named and empty values keep the defaults
        // that makeRecord gives.
        const std::shared_ptr<void> rec = layout.makeRecord();
        fillRecord(layout, columns, l.text, rec.get(), w);
        checkIndicatorId(t, rec.get(), w);
        // A FileError from adding the record becomes an InstallError that carries the source line.
        try {
            t.addRaw(rec.get());
        } catch (const platform::FileError& e) {
            fail(w, {}, e.message());
        }
        ++records;
    }
}

size_t nextContentLine(const std::vector<TextLine>& lines, size_t from)
{
    while (from < lines.size() &&
           (lines[from].text.startsWith(QLatin1Char('#')) || lines[from].text.trimmed().isEmpty()))
        ++from;
    return from;
}

Written writeTable(const QByteArray& text, const QString& file, const QString& tablePath)
{
    const std::vector<TextLine> lines = utf8Lines(text, file);
    const size_t head = nextContentLine(lines, 0);
    if (head == lines.size())
        fail({file, 0}, {}, QStringLiteral("no \"table <label>\" line"));
    const platform::Layout& layout = tableOf(lines[head].text, {file, lines[head].number});
    const size_t cols = nextContentLine(lines, head + 1);
    std::vector<Column> columns;
    if (cols < lines.size())
        columns = parseColumns(layout, lines[cols].text, {file, lines[cols].number});

    platform::TableBase t(layout);
    t.setName(tablePath);
    // The clash check uses path(), the name as the table reports it, so two sources that end in
    // the same file are caught before the second one opens it.
    Written result{t.path(), 0};
    if (QFileInfo::exists(result.path))
        fail({file, 0}, {}, QStringLiteral("another source file already made %1").arg(result.path));
    // All records go in under one transaction that commits only after the last line; any failure
    // throws before commit() is reached.
    try {
        const platform::Opened open(t, platform::Access::Write);
        platform::Transaction tx(t);
        addRecords(t, lines, cols + 1, columns, file, result.records);
        tx.commit();
    } catch (const platform::FileError& e) {
        fail({file, 0}, {}, e.message());
    }
    return result;
}

// ---- the folder ------------------------------------------------------------------------

struct SourceTree
{
    QStringList folders; // relative, parents first
    QStringList files;   // relative, sorted
};

SourceTree listSource(const QString& source)
{
    // Paths are relative to the source root and sorted, so files build in a fixed order and in a
    // clash it is always the later file in that order that fails.
    SourceTree tree;
    const QDir root(QFileInfo(source).absoluteFilePath());
    QDirIterator it(root.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = root.relativeFilePath(it.filePath());
        (it.fileInfo().isDir() ? tree.folders : tree.files).append(rel);
    }
    tree.folders.sort();
    tree.files.sort();
    return tree;
}

bool hasSuffix(const QString& name, const char* suffix)
{
    // Needs at least one character before the suffix, so a file named just ".tbl" is copied as it
    // is.
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) && name.size() > int(qstrlen(suffix));
}

void writeBytes(const QString& path, const QByteArray& bytes, const QString& file)
{
    QFile out(path);
    // A short write or a failed flush also counts as failure, reported under the source file's
    // name.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        fail({file, 0}, {}, QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
}

QByteArray readBytes(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        fail({path, 0}, {}, QStringLiteral("cannot read: ") + in.errorString());
    return in.readAll();
}

void buildFile(const QString& source, const QString& rel, const QString& into,
               std::vector<BuiltTable>& tables)
{
    const QString file = QDir(source).filePath(rel);
    const QString shown = QDir(source).path() + QLatin1Char('/') + rel;
    const QFileInfo target(QDir(into).filePath(rel));
    // Generators and notes kept beside the texts are not part of an installation.
    if (hasSuffix(rel, ".py") || hasSuffix(rel, ".md"))
        return;
    // Example: "data/BOLN.tbl" writes the table named data/BOLN in the build folder, with its file
    // name taken from the table. It is listed by its path relative to the build folder, which
    // stays valid after the swap.
    if (hasSuffix(rel, ".tbl")) {
        const QString path = target.filePath().chopped(4);
        const Written w = writeTable(readBytes(file), shown, path);
        tables.push_back({QDir(into).relativeFilePath(w.path), w.records});
        return;
    }
    const bool text = hasSuffix(rel, ".utf8");
    const bool oem = hasSuffix(rel, ".oem");
    // The suffix is dropped, so "help.txt.utf8" becomes help.txt, recoded with the default
    // codepage of convertText, while ".oem" sources are recoded to Oem866.
    const QString path = text  ? target.filePath().chopped(5)
                         : oem ? target.filePath().chopped(4)
                               : target.filePath();
    // The existence check goes through resolveCaseInsensitive, so a file that differs from one
    // already written only in letter case is also a clash.
    if (QFileInfo::exists(
            platform::resolveCaseInsensitive(QFileInfo(path).path(), QFileInfo(path).fileName())))
        fail({shown, 0}, {}, QStringLiteral("another source file already made %1").arg(path));
    const QByteArray bytes = readBytes(file);
    writeBytes(path,
               text  ? convertText(bytes, shown)
               : oem ? convertText(bytes, shown, platform::Codepage::Oem866)
                     : bytes,
               shown);
}

void checkFolders(const QString& source, const QString& target)
{
    const QFileInfo src(source);
    if (!src.isDir())
        fail({source, 0}, {}, QStringLiteral("the source is not a folder"));
    const QFileInfo dst(target);
    if (dst.exists() && !dst.isDir())
        fail({target, 0}, {}, QStringLiteral("the target exists and is not a folder"));
    // Canonical paths are used for what exists, and the absolute path for a target not yet made;
    // the trailing slash keeps /a/b and /a/bc apart. Nesting either way fails.
    const QString s = src.canonicalFilePath() + QLatin1Char('/');
    const QString t = (dst.exists() ? dst.canonicalFilePath() : dst.absoluteFilePath()) + QLatin1Char('/');
    if (s.startsWith(t) || t.startsWith(s))
        fail({target, 0}, {}, QStringLiteral("the source and the target folder overlap"));
}

// A fresh folder beside the target (made like any folder, so the finished installation gets
// the usual permissions); removed unless it went into place.
struct BuildFolder
{
    QString path;
    // Makes the target's parent first, then tries ".<name>.build-<pid>-<i>" for i from 0 and gives
    // up once i passes 100; the process id keeps two concurrent builds of one target apart.
    explicit BuildFolder(const QFileInfo& target)
    {
        if (!QDir().mkpath(target.absolutePath()))
            fail({target.filePath(), 0}, {},
                 QStringLiteral("cannot make the folder %1").arg(target.absolutePath()));
        for (int i = 0; path.isEmpty(); ++i) {
            const QString p = target.absolutePath() + QStringLiteral("/.%1.build-%2-%3")
                                                          .arg(target.fileName())
                                                          .arg(QCoreApplication::applicationPid())
                                                          .arg(i);
            if (!QFileInfo::exists(p) && QDir().mkdir(p))
                path = p;
            else if (i > 100)
                fail({target.filePath(), 0}, {}, QStringLiteral("cannot make a build folder beside it"));
        }
    }
    ~BuildFolder()
    {
        // An emptied path means the build went into place and must stay.
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
};

// Puts the finished build in place of the target; the old target goes only after.
void replaceFolder(const QString& built, const QString& target)
{
    const QFileInfo info(target);
    QString old;
    if (info.exists()) {
        // The loop runs at least once and takes the first free ".<name>.old<i>".
        for (int i = 0; old.isEmpty() || QFileInfo::exists(old); ++i)
            old = info.absolutePath() + QStringLiteral("/.%1.old%2").arg(info.fileName()).arg(i);
        if (!QDir().rename(target, old))
            fail({target, 0}, {}, QStringLiteral("cannot move the old target folder aside"));
    }
    if (!QDir().rename(built, target)) {
        // Moving the build in failed, so the old target is put back before the error is raised.
        if (!old.isEmpty())
            QDir().rename(old, target);
        fail({target, 0}, {}, QStringLiteral("cannot move the build into place"));
    }
    // The old target is removed only once the new one is in place.
    if (!old.isEmpty())
        QDir(old).removeRecursively();
}

} // namespace

QByteArray convertText(const QByteArray& utf8, const QString& fileName, platform::Codepage codepage)
{
    // Lines are joined with CRLF and nothing is added after the last, so a final line end in the
    // source becomes a final CRLF: "a\nb\n" gives "a\r\nb\r\n".
    QByteArray out;
    for (const TextLine& l : utf8Lines(utf8, fileName)) {
        if (l.number > 1)
            out += "\r\n";
        bool ok = false;
        qsizetype bad = 0;
        out += platform::encode(l.text, codepage, &ok, &bad);
        // An unencodable character is reported by its code point, in at least four hex digits, and
        // by its 1-based column.
        if (!ok)
            fail({fileName, l.number}, {},
                 QStringLiteral("the character U+%1 in column %2 has no place in %3")
                     .arg(l.text.at(bad).unicode(), 4, 16, QLatin1Char('0'))
                     .arg(bad + 1)
                     .arg(platform::codepageName(codepage)));
    }
    return out;
}

qint64 writeTableText(const QByteArray& text, const QString& fileName, const QString& tablePath)
{
    // Writes one table text outside any installation and returns only the record count.
    return writeTable(text, fileName, tablePath).records;
}

std::vector<BuiltTable> buildInstallation(const QString& source, const QString& target)
{
    checkFolders(source, target);
    const SourceTree tree = listSource(source);
    const QFileInfo dst(target);
    BuildFolder build(dst);
    const QDir into(build.path);
    // Every folder is made first, so empty source folders also appear in the installation.
    for (const QString& rel : tree.folders)
        if (!into.mkpath(rel))
            fail({target, 0}, {}, QStringLiteral("cannot make the folder %1").arg(into.filePath(rel)));
    std::vector<BuiltTable> tables;
    for (const QString& rel : tree.files)
        buildFile(source, rel, build.path, tables);

    // Any failure before this point leaves the target as it was, and the destructor removes the
    // build folder.
    replaceFolder(build.path, dst.absoluteFilePath());
    // Cleared so the destructor does not remove what is now the target.
    build.path.clear();
    // Sorted by relative path, so the result does not depend on the order the files were built in.
    std::sort(tables.begin(), tables.end(),
              [](const BuiltTable& a, const BuiltTable& b) { return a.path < b.path; });
    return tables;
}

} // namespace dict
