/*
 * Fills the first sheet of an .xlsx workbook in place with cell values and border sides, and
 * checks that a template can be read. Package wraps a libzip archive whose parts are found, read,
 * replaced and removed by name. findParts follows the package and workbook relationships to the
 * workbook, its first sheet, its styles and its calculation chain. SheetFiller merges the cells
 * into sheetData and asks StyleBook for a new cell format whenever a cell gains border sides.
 * fillFirstSheet then writes the sheet, any changed styles, a workbook marked for full
 * recalculation, and the adjusted relationships and content types, and commits once at the end.
 */
#include "platform/XlsxWorkbook.h"

#include "platform/FileError.h"
#include "platform/Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

namespace platform::xlsx {

namespace {

// A part bigger than this is not a template but a zip bomb or a mistake.
constexpr zip_uint64_t MaxPartSize = 512u * 1024u * 1024u;

// Indexed by a side's value: 1..7 give the style written into a border side. Index 0 is never
// looked up, because a side of 0 clears the line instead.
const char* const StyleNames[] = {"", "thin", "medium", "dashed", "dotted", "thick", "double", "hair"};

[[noreturn]] void fail(const QString& text)
{
    throw SpreadsheetError(text);
}

// Messages about a template name only its file. Messages about the working copy show the whole
// native path.
QString shown(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Why libzip failed, in Russian: the system's reason where the system refused, else libzip's own
// kind of fault (its texts are English).
QString reasonOf(const zip_error_t& error)
{
    // When the operating system refused, its errno is turned into the shared Russian reason. Only
    // otherwise is libzip's own error code mapped below.
    if (zip_error_system_type(&error) == ZIP_ET_SYS && zip_error_code_system(&error) != 0)
        return platform::reasonOf(std::error_code(zip_error_code_system(&error), std::generic_category()));
    switch (zip_error_code_zip(&error)) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("это не архив zip");
    case ZIP_ER_MEMORY:
        return QStringLiteral("недостаточно памяти");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("книга защищена паролем");
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_EOF:
    case ZIP_ER_INCONS:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("архив повреждён");
    default:
        // Any other libzip code is reported by its number, since libzip's own texts are English.
        return QStringLiteral("ошибка архива zip, код %1").arg(zip_error_code_zip(&error));
    }
}

// ---------------------------------------------------------------------------------------
// The package: a zip archive whose parts are read and replaced by name.

class Package
{
public:
    // There are three outcomes on failure. Any failure on a writable working copy gets one
    // message. On a read-only template, a system refusal reads as "cannot be read", and anything
    // else as "not an Excel workbook".
    Package(const QString& path, bool writable) : m_path(path)
    {
        // Through a source of its own, so that a refusal keeps the system's error.
        zip_error_t error;
        zip_error_init(&error);
        if (zip_source_t* source =
                zip_source_file_create(QFile::encodeName(path).constData(), 0, 0, &error)) {
            m_zip = zip_open_from_source(source, writable ? 0 : ZIP_RDONLY, &error);
            // If the archive does not open, the source is still the caller's, so it is freed here.
            if (!m_zip)
                zip_source_free(source);
        }
        if (!m_zip) {
            const QString why = reasonOf(error);
            // This is read before zip_error_fini, which releases what the error holds.
            const bool refused =
                zip_error_system_type(&error) == ZIP_ET_SYS && zip_error_code_system(&error) != 0;
            zip_error_fini(&error);
            if (writable)
                fail(QStringLiteral("Не удалось открыть рабочую копию %1:|%2")
                         .arg(QDir::toNativeSeparators(path), why));
            if (refused)
                fail(QStringLiteral("Шаблон Excel %1 не читается:|%2").arg(shown(path), why));
            fail(QStringLiteral("Файл %1 не является книгой Excel (.xlsx):|%2").arg(shown(path), why));
        }
    }
    // Without a successful commit the archive is discarded. So writes and removals made before a
    // throw never reach the file.
    ~Package()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool has(const std::string& name) const { return locate(name) >= 0; }

    // Reads one whole part into memory. A part whose size libzip cannot report, or which is over
    // MaxPartSize, is refused before the buffer is allocated.
    std::string read(const std::string& name) const
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            fail(QStringLiteral("В книге %1 нет части %2").arg(shown(m_path), QString::fromStdString(name)));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            st.size > MaxPartSize)
            fail(QStringLiteral("Книга %1 повреждена (часть %2)")
                     .arg(shown(m_path), QString::fromStdString(name)));
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
        if (f)
            zip_fclose(f);
        // A short read, or a part that could not be opened (got is -1), is reported as a damaged
        // workbook.
        if (got != zip_int64_t(st.size))
            fail(QStringLiteral("Книга %1 повреждена (часть %2)")
                     .arg(shown(m_path), QString::fromStdString(name)));
        return data;
    }

    // The buffer must live until commit().
    void write(const std::string& name, const std::string& data)
    {
        // zip_source_buffer keeps a pointer into data rather than a copy, and with freep 0 it
        // never frees it. An existing part is replaced at its index, and a new one is added with a
        // UTF-8 name.
        zip_source_t* source = zip_source_buffer(m_zip, data.data(), data.size(), 0);
        zip_int64_t index = locate(name);
        bool ok = source != nullptr;
        if (ok && index >= 0)
            ok = zip_file_replace(m_zip, zip_uint64_t(index), source, 0) == 0;
        else if (ok)
            ok = (index = zip_file_add(m_zip, name.c_str(), source, ZIP_FL_ENC_UTF_8)) >= 0;
        if (!ok) {
            // The source is freed here only because neither the replace nor the add took it.
            if (source)
                zip_source_free(source);
            failWrite();
        }
        // Both branches leave index at the entry just written, so its compression level can be
        // set.
        setLevel(zip_uint64_t(index));
    }

    // Removing a part the package does not have is no error.
    void remove(const std::string& name)
    {
        const zip_int64_t index = locate(name);
        if (index >= 0 && zip_delete(m_zip, zip_uint64_t(index)) != 0)
            failWrite();
    }

    // zip_close writes every pending change. On success the handle no longer exists, so it is
    // cleared to keep the destructor from discarding it. On failure it stays set and is discarded.
    void commit()
    {
        if (zip_close(m_zip) != 0)
            failWrite();
        m_zip = nullptr;
    }

private:
    // Parts are matched without regard to case, so every lookup finds a part whatever case the
    // package gives its name. The result is -1 when the part is absent.
    zip_int64_t locate(const std::string& name) const
    {
        return zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
    }

    // libzip's default is the slowest level; zlib's usual one is five times faster on a big
    // sheet and hardly larger. libzip drops a level given with the method the entry already
    // had, so a deflated entry is given the default method (deflate) with the level.
    void setLevel(zip_uint64_t index)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_UNCHANGED asks for the entry as it was in the archive before this session's
        // replace.
        const bool deflated = zip_stat_index(m_zip, index, ZIP_FL_UNCHANGED, &st) == 0 &&
                              (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE;
        // Level 6 is used for every written part, whether it was stored, deflated or new.
        if (zip_set_file_compression(m_zip, index, deflated ? ZIP_CM_DEFAULT : ZIP_CM_DEFLATE, 6) != 0)
            failWrite();
    }

    // Reports the archive's current libzip error together with the working copy's path.
    [[noreturn]] void failWrite()
    {
        fail(QStringLiteral("Не удалось записать рабочую копию %1:|%2")
                 .arg(QDir::toNativeSeparators(m_path), reasonOf(*zip_get_error(m_zip))));
    }

    QString m_path;
    zip_t* m_zip = nullptr;
};

// ---------------------------------------------------------------------------------------
// XML helpers. Parts may carry a namespace prefix ("x:row"); names are matched by their
// local part, and new elements take the prefix of their parent.

constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

// "x:row" gives "row"; "row" is returned as it stands.
const char* localName(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Only element nodes match, so text, comments and declarations are skipped by every lookup.
bool is(const pugi::xml_node& node, const char* local)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node), local) == 0;
}

// Returns the first matching child. A null parent, or no match, gives a null node, and the helpers
// here accept that node in turn.
pugi::xml_node child(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (is(n, local))
            return n;
    return {};
}

// "x:row" gives "x:" and an unprefixed name gives "", so it can be put straight in front of a new
// local name.
std::string prefixOf(const pugi::xml_node& node)
{
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string(name, colon + 1) : std::string();
}

// Attribute by local name ("r:id" matched by "id" in the relationship namespace).
pugi::xml_attribute relationshipId(const pugi::xml_node& node)
{
    // Takes the first attribute with a prefix whose local part is "id", whatever the prefix. An
    // unprefixed "Id" is never returned. A null attribute, whose value is "", means there is none.
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return a;
    }
    return {};
}

// A buffer that parses but has no root element is also refused. r.offset is the byte position
// where parsing stopped.
void parse(pugi::xml_document& doc, const std::string& data, const QString& what)
{
    const pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size(), ParseOptions);
    if (!r || !doc.document_element())
        fail(QStringLiteral("Книга %1 повреждена: разметка XML нарушена в позиции %2")
                 .arg(what)
                 .arg(r.offset));
}

// Collects pugixml's output in a string, so that a part can be handed to Package::write.
struct StringWriter : pugi::xml_writer
{
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

std::string serialize(const pugi::xml_document& doc)
{
    StringWriter w;
    // format_raw adds no indentation. Because parsing kept whitespace-only text (parse_ws_pcdata),
    // the saved XML keeps the part's own spacing.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(w.out);
}

// Inserts an element named `local` into `parent` after the last child named in `after`
// (the schema's order), or first when none is there.
pugi::xml_node insertAfterAny(pugi::xml_node parent, const char* local,
                              std::initializer_list<const char*> after)
{
    // Keeps the last child that matches any of the names, so the new element lands after the whole
    // group that the schema puts before it.
    pugi::xml_node last;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        for (const char* a : after)
            if (is(n, a))
                last = n;
    // The new element takes the parent's prefix, so a prefixed part stays in one namespace form.
    const std::string name = prefixOf(parent) + local;
    return last ? parent.insert_child_after(name.c_str(), last) : parent.prepend_child(name.c_str());
}

// ---------------------------------------------------------------------------------------
// Relationships and part names.

std::string folderOf(const std::string& part)
{
    // "xl/workbook.xml" gives "xl/"; a name without a slash gives "".
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; "book.xml" gives "_rels/book.xml.rels".
std::string relsOf(const std::string& part)
{
    const auto slash = part.rfind('/');
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return folderOf(part) + "_rels/" + name + ".rels";
}

std::string resolve(const std::string& base, const std::string& target)
{
    // A target starting with "/" is taken from the package root; any other target is joined to
    // base.
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : base + target;
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is "<=", so the last segment is taken even without a trailing slash. For example,
    // "xl/./worksheets/../styles.xml" resolves to "xl/styles.xml".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string seg = path.substr(start, end - start);
        // A ".." at the root is ignored rather than climbing out of the package.
        if (seg == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// The Type URI is compared only by its end, so any URI ending in the suffix matches.
bool typeEndsWith(const pugi::xml_node& rel, const char* suffix)
{
    const std::string type = rel.attribute("Type").value();
    const size_t n = std::strlen(suffix);
    return type.size() >= n && type.compare(type.size() - n, n, suffix) == 0;
}

// Every path is relative to the package root, with no leading slash.
struct Parts
{
    std::string workbook;
    std::string workbookRels;
    std::string sheet;
    std::string styles;    // empty when the workbook has none
    std::string calcChain; // empty when the workbook has none
};

Parts findParts(const Package& pkg, const QString& name)
{
    Parts p;
    // Used when the package has no root relationships part.
    p.workbook = "xl/workbook.xml";
    if (pkg.has("_rels/.rels")) {
        pugi::xml_document rels;
        parse(rels, pkg.read("_rels/.rels"), name);
        // If several officeDocument relationships are present, the last one wins.
        for (pugi::xml_node r = rels.document_element().first_child(); r; r = r.next_sibling())
            if (is(r, "Relationship") && typeEndsWith(r, "/officeDocument"))
                p.workbook = resolve("", r.attribute("Target").value());
    }
    p.workbookRels = relsOf(p.workbook);
    pugi::xml_document wb;
    parse(wb, pkg.read(p.workbook), name);
    // A workbook without <sheets> or <sheet> gives null nodes here, an empty id, and the failure
    // below.
    pugi::xml_node first = child(child(wb.document_element(), "sheets"), "sheet");
    const std::string id = relationshipId(first).value();
    if (id.empty())
        fail(QStringLiteral("В книге %1 нет листов").arg(name));
    pugi::xml_document rels;
    parse(rels, pkg.read(p.workbookRels), name);
    const std::string base = folderOf(p.workbook);
    for (pugi::xml_node r = rels.document_element().first_child(); r; r = r.next_sibling()) {
        if (!is(r, "Relationship"))
            continue;
        const std::string target = resolve(base, r.attribute("Target").value());
        // The first sheet's relationship is tested first, so it is never taken for styles or a
        // calculation chain.
        if (id == r.attribute("Id").value())
            p.sheet = target;
        else if (typeEndsWith(r, "/styles"))
            p.styles = target;
        else if (typeEndsWith(r, "/calcChain"))
            p.calcChain = target;
    }
    // The relationship must both exist and point at a part the package actually holds.
    if (p.sheet.empty() || !pkg.has(p.sheet))
        fail(QStringLiteral("В книге %1 не найден первый лист").arg(name));
    return p;
}

// ---------------------------------------------------------------------------------------
// Cell references.

std::uint32_t columnOf(const char* ref, std::uint32_t* row)
{
    // Reads letters, then digits. "AA10" gives column 1*26+1 = 27 and row 10. Only capital letters
    // count, and a missing part gives 0.
    std::uint32_t col = 0;
    const char* p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p)
        col = col * 26 + std::uint32_t(*p - 'A' + 1);
    // Skips "$" between the letters and the digits, as in "B$7".
    for (; *p == '$'; ++p) {
    }
    std::uint32_t r = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        r = r * 10 + std::uint32_t(*p - '0');
    if (row)
        *row = r;
    return col;
}

// Gives every row and cell of sheetData its "r", so that the merge can compare numbers.
void numberRowsAndCells(pugi::xml_node sheetData)
{
    // Numbering restarts the column at 0 in each row. An unnumbered row follows the one before it:
    // row 5, then an unnumbered row, gives 6, and a first unnumbered row gives 1.
    std::uint32_t row = 0;
    for (pugi::xml_node r = sheetData.first_child(); r; r = r.next_sibling()) {
        if (!is(r, "row"))
            continue;
        pugi::xml_attribute ra = r.attribute("r");
        row = ra ? ra.as_uint() : row + 1;
        if (!ra)
            r.append_attribute("r") = row;
        std::uint32_t col = 0;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!is(c, "c"))
                continue;
            pugi::xml_attribute ca = c.attribute("r");
            // An unnumbered cell takes the previous cell's column plus one, so a row of three bare
            // cells in row 2 becomes A2, B2, C2.
            col = ca ? columnOf(ca.value(), nullptr) : col + 1;
            if (!ca)
                c.append_attribute("r") = cellReference(row, col).c_str();
        }
    }
}

// Column styles from <cols>: new cells take them, as the spreadsheet application does.
std::map<std::uint32_t, std::pair<std::uint32_t, int>> columnStyles(const pugi::xml_node& worksheet)
{
    // Only <col> entries that carry a style are kept; columns without one fall back to style 0 in
    // columnStyle.
    std::map<std::uint32_t, std::pair<std::uint32_t, int>> styles; // min -> (max, style)
    for (pugi::xml_node cols = worksheet.first_child(); cols; cols = cols.next_sibling())
        if (is(cols, "cols"))
            for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling())
                if (is(c, "col") && c.attribute("style"))
                    styles[c.attribute("min").as_uint()] = {c.attribute("max").as_uint(),
                                                            c.attribute("style").as_int()};
    return styles;
}

// ---------------------------------------------------------------------------------------
// Styles: one new border and cell format per (format, sides) pair.

class StyleBook
{
public:
    // load or createDefault must run before withSides, since init finds the borders and cellXfs
    // nodes that withSides appends to.
    StyleBook() = default;

    void load(const std::string& data, const QString& name)
    {
        parse(m_doc, data, name);
        init();
    }
    void createDefault()
    {
        // This sheet has one font, two fills, one empty border and one cell format. changed()
        // stays false until withSides adds to it, so fillFirstSheet writes a styles part only
        // then.
        m_doc.load_string(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
            "borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
            "xfId=\"0\"/></cellXfs>"
            "</styleSheet>",
            ParseOptions);
        init();
    }
    bool changed() const { return m_changed; }
    std::string save() const { return serialize(m_doc); }

    // Returns the index of a cell format equal to base but with these border sides. A base outside
    // cellXfs falls back to format 0. A repeated (base, sides) pair returns the cached index
    // instead of adding another border and format.
    int withSides(int base, const Sides& sides)
    {
        if (base < 0 || size_t(base) >= m_xfs.size())
            base = 0;
        // Base 2 with only a thin left side (packed 1) gives the key 0x0000000200000001.
        const std::uint64_t key = (std::uint64_t(std::uint32_t(base)) << 32) | sides.packed();
        const auto found = m_cache.find(key);
        if (found != m_cache.end())
            return found->second;
        // The new border starts from the one the base format used, so sides and attributes that
        // are not set carry over.
        const int borderId = addBorder(m_xfs[base].attribute("borderId").as_int(), sides);
        // The copy keeps every attribute of the base format (number format, font, fill and so on);
        // only the border changes.
        pugi::xml_node xf = m_cellXfs.append_copy(m_xfs[base]);
        setAttr(xf, "borderId", borderId);
        setAttr(xf, "applyBorder", 1);
        m_xfs.push_back(xf);
        // Keeps count equal to the number of xf elements, so new formats are counted.
        setAttr(m_cellXfs, "count", int(m_xfs.size()));
        m_changed = true;
        return m_cache[key] = int(m_xfs.size() - 1);
    }

private:
    static void setAttr(pugi::xml_node node, const char* name, int value)
    {
        pugi::xml_attribute a = node.attribute(name);
        (a ? a : node.append_attribute(name)) = value;
    }

    // Missing sections are inserted at their schema place. At least one xf is ensured, so index 0
    // always exists as withSides' fallback.
    void init()
    {
        pugi::xml_node root = m_doc.document_element();
        m_borders = child(root, "borders");
        if (!m_borders)
            m_borders = insertAfterAny(root, "borders", {"numFmts", "fonts", "fills"});
        m_cellXfs = child(root, "cellXfs");
        if (!m_cellXfs)
            m_cellXfs =
                insertAfterAny(root, "cellXfs", {"numFmts", "fonts", "fills", "borders", "cellStyleXfs"});
        // Collected in document order, so a border's place in m_borderNodes is its borderId.
        for (pugi::xml_node n = m_borders.first_child(); n; n = n.next_sibling())
            if (is(n, "border"))
                m_borderNodes.push_back(n);
        for (pugi::xml_node n = m_cellXfs.first_child(); n; n = n.next_sibling())
            if (is(n, "xf"))
                m_xfs.push_back(n);
        if (m_xfs.empty())
            m_xfs.push_back(m_cellXfs.append_child((prefixOf(m_cellXfs) + "xf").c_str()));
    }

    // Appends a copy of border baseId with the four sides from sides and returns its new id. A
    // base id out of range gives a null node, so nothing is copied and only the given sides are
    // written.
    int addBorder(int baseId, const Sides& sides)
    {
        const std::string pre = prefixOf(m_borders);
        pugi::xml_node old =
            baseId >= 0 && size_t(baseId) < m_borderNodes.size() ? m_borderNodes[baseId] : pugi::xml_node();
        pugi::xml_node border = m_borders.append_child((pre + "border").c_str());
        for (pugi::xml_attribute a = old.first_attribute(); a; a = a.next_attribute())
            border.append_attribute(a.name()) = a.value();
        // The schema's order of the sides; "start"/"end" are the newer names of left/right.
        const struct
        {
            const char* name;
            const char* alias;
            std::int8_t style;
        } order[] = {{"left", "start", sides.left}, {"right", "end", sides.right},
                     {"top", nullptr, sides.top},   {"bottom", nullptr, sides.bottom},
                     {"diagonal", nullptr, -1},     {"vertical", nullptr, -1},
                     {"horizontal", nullptr, -1}};
        // Sides are written in the schema's order, whatever order the old border used. A negative
        // value keeps the old side as it was, and children of the old border other than these and
        // extLst are not carried over.
        for (const auto& side : order) {
            pugi::xml_node was = child(old, side.name);
            if (!was && side.alias)
                was = child(old, side.alias);
            pugi::xml_node now = was ? border.append_copy(was) : pugi::xml_node();
            if (side.style < 0)
                continue;
            if (!now)
                now = border.append_child((pre + side.name).c_str());
            // The old style is dropped either way. A positive value writes its named style as the
            // first attribute. A value of 0 leaves the side with no line and removes its children,
            // such as a colour.
            now.remove_attribute("style");
            if (side.style > 0)
                now.prepend_attribute("style") = StyleNames[side.style];
            else
                while (now.first_child())
                    now.remove_child(now.first_child());
        }
        // extLst is copied after the sides, as the last child.
        for (pugi::xml_node n = old.first_child(); n; n = n.next_sibling())
            if (is(n, "extLst"))
                border.append_copy(n);
        m_borderNodes.push_back(border);
        setAttr(m_borders, "count", int(m_borderNodes.size()));
        return int(m_borderNodes.size() - 1);
    }

    pugi::xml_document m_doc;
    pugi::xml_node m_borders;
    pugi::xml_node m_cellXfs;
    std::vector<pugi::xml_node> m_borderNodes;
    std::vector<pugi::xml_node> m_xfs;
    std::unordered_map<std::uint64_t, int> m_cache;
    bool m_changed = false;
};

// ---------------------------------------------------------------------------------------
// The sheet.

// Escapes what the spreadsheet would read as its own "_xHHHH_" escape or cannot hold in XML.
std::string cellText(const QString& text)
{
    // Works on the UTF-8 bytes. A control byte such as 0x01 becomes "_x0001_". Text that already
    // looks like "_x0041_" gets its underscore written as "_x005F_", so the spreadsheet shows it
    // literally. Bytes of 0x80 and above are copied as they are.
    std::string out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(size_t(utf8.size()));
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(utf8[i]);
        char buf[8];
        if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')) {
            std::snprintf(buf, sizeof buf, "_x%04X_", ch);
            out += buf;
        } else if (ch == '_' && i + 6 < utf8.size() && utf8[i + 1] == 'x' && utf8[i + 6] == '_' &&
                   std::all_of(utf8.constData() + i + 2, utf8.constData() + i + 6,
                               [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            out += "_x005F_";
        } else {
            out += char(ch);
        }
    }
    return out;
}

// Merges cells into the sheet's sheetData. fill walks rows and cells only forward, so cells must
// come in row order and, within a row, in column order, and the sheet's rows and cells must
// already be ascending.
class SheetFiller
{
public:
    SheetFiller(pugi::xml_document& sheet, StyleBook& styles) : m_styles(styles)
    {
        m_worksheet = sheet.document_element();
        m_prefix = prefixOf(m_worksheet);
        m_sheetData = child(m_worksheet, "sheetData");
        if (!m_sheetData)
            m_sheetData = insertAfterAny(m_worksheet, "sheetData",
                                         {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols"});
        // Every row and cell must carry "r" before fill, because the merge compares those numbers.
        numberRowsAndCells(m_sheetData);
        m_columnStyles = columnStyles(m_worksheet);
    }

    bool overwroteFormula() const { return m_overwroteFormula; }

    void fill(const std::vector<Cell>& cells)
    {
        pugi::xml_node row = nextRow(m_sheetData.first_child());
        for (size_t i = 0; i < cells.size();) {
            const std::uint32_t r = cells[i].row;
            // The row cursor only moves forward: rows numbered below the next cell's row are
            // passed once and not revisited.
            while (row && row.attribute("r").as_uint() < r)
                row = nextRow(row.next_sibling());
            pugi::xml_node target = row;
            // A missing row is inserted before the first row with a higher number, or appended at
            // the end, keeping rows ascending.
            if (!target || target.attribute("r").as_uint() != r) {
                target = row ? m_sheetData.insert_child_before(name("row"), row)
                             : m_sheetData.append_child(name("row"));
                target.append_attribute("r") = r;
            }
            target.remove_attribute("spans"); // a hint only; it would be stale
            // end marks the first cell of the next row, so fillRow gets the run of cells for row
            // r.
            size_t end = i;
            while (end < cells.size() && cells[end].row == r)
                ++end;
            fillRow(target, cells, i, end);
            i = end;
        }
        updateDimension(cells);
    }

private:
    const char* name(const char* local)
    {
        // Builds each prefixed name once. std::map keeps each string at a fixed place, so the
        // returned pointer stays valid for the filler's life.
        return m_names.try_emplace(local, m_prefix + local).first->second.c_str();
    }

    static pugi::xml_node nextRow(pugi::xml_node n)
    {
        while (n && !is(n, "row"))
            n = n.next_sibling();
        return n;
    }
    static pugi::xml_node nextCell(pugi::xml_node n)
    {
        while (n && !is(n, "c"))
            n = n.next_sibling();
        return n;
    }

    void fillRow(pugi::xml_node row, const std::vector<Cell>& cells, size_t from, size_t to)
    {
        // A row's style counts only when customFormat is set; -1 means new cells take their
        // column's style.
        const int rowStyle = row.attribute("customFormat").as_bool() ? row.attribute("s").as_int() : -1;
        pugi::xml_node c = nextCell(row.first_child());
        // Column 0 stands for "no more cells", which is below every real column.
        std::uint32_t col = c ? columnOf(c.attribute("r").value(), nullptr) : 0;
        for (size_t i = from; i < to; ++i) {
            const Cell& cell = cells[i];
            while (c && col < cell.column) {
                c = nextCell(c.next_sibling());
                col = c ? columnOf(c.attribute("r").value(), nullptr) : 0;
            }
            // An existing cell keeps its own style as the base for new sides.
            if (c && col == cell.column) {
                setCell(c, cell, c.attribute("s").as_int());
                continue;
            }
            // A new cell goes before the first cell of a higher column, or at the end of the row,
            // keeping cells ascending.
            pugi::xml_node created = c ? row.insert_child_before(name("c"), c) : row.append_child(name("c"));
            created.append_attribute("r") = cellReference(cell.row, cell.column).c_str();
            setCell(created, cell, rowStyle >= 0 ? rowStyle : columnStyle(cell.column));
        }
    }

    int columnStyle(std::uint32_t column) const
    {
        // Finds the <col> range whose min is the greatest not above column. With min 2, max 4,
        // style 7, column 3 gives 7, while column 5 and column 1 give 0.
        auto it = m_columnStyles.upper_bound(column);
        if (it == m_columnStyles.begin())
            return 0;
        --it;
        return column <= it->second.first ? it->second.second : 0;
    }

    void setCell(pugi::xml_node c, const Cell& cell, int style)
    {
        // Border sides turn the chosen style into a format that has them.
        if (cell.sides.any())
            style = m_styles.withSides(style, cell.sides);
        // Style 0 is not written, so a new cell without a style gets no "s" attribute.
        if (style > 0) {
            pugi::xml_attribute s = c.attribute("s");
            (s ? s : c.append_attribute("s")) = style;
        }
        // A cell without a value only has its style changed; its content stays.
        if (!cell.value)
            return;
        // Old content goes before the new value is written. A formula among it is noted, so the
        // calculation chain can be dropped.
        for (pugi::xml_node n = c.first_child(); n;) {
            pugi::xml_node next = n.next_sibling();
            if (is(n, "f"))
                m_overwroteFormula = true;
            if (is(n, "f") || is(n, "v") || is(n, "is"))
                c.remove_child(n);
            n = next;
        }
        // The old type must go, or a former "s" (shared string) or "str" would misread the new
        // content.
        c.remove_attribute("t");
        // An empty value leaves an empty cell that keeps its style.
        if (cell.value->isEmpty())
            return;
        const std::string number = numberValue(*cell.value);
        // A text that numberValue accepts is stored as a number; any other text is stored as an
        // inline string.
        if (!number.empty()) {
            c.append_child(name("v")).append_child(pugi::node_pcdata).set_value(number.c_str());
            return;
        }
        c.append_attribute("t") = "inlineStr";
        pugi::xml_node t = c.append_child(name("is")).append_child(name("t"));
        const QString& v = *cell.value;
        // front and back are safe here because the empty value has already returned.
        if (v.front().isSpace() || v.back().isSpace() || v.contains(QLatin1Char('\n')))
            t.append_attribute("xml:space") = "preserve";
        t.append_child(pugi::node_pcdata).set_value(cellText(v).c_str());
    }

    // Widens an existing dimension ref to take in every filled cell; a sheet without a dimension
    // is left without one. "A1:C5" with a cell at row 8, column 2 becomes "A1:C8".
    void updateDimension(const std::vector<Cell>& cells)
    {
        pugi::xml_node dim = child(m_worksheet, "dimension");
        if (!dim || cells.empty())
            return;
        const std::string ref = dim.attribute("ref").value();
        std::uint32_t r1 = 0, r2 = 0;
        const size_t colon = ref.find(':');
        std::uint32_t c1 = columnOf(ref.c_str(), &r1);
        std::uint32_t c2 =
            colon == std::string::npos ? columnOf(ref.c_str(), &r2) : columnOf(ref.c_str() + colon + 1, &r2);
        // An unreadable or missing ref starts the range from the first cell instead.
        bool empty = c1 == 0 || r1 == 0;
        for (const Cell& cell : cells) {
            if (empty) {
                r1 = r2 = cell.row;
                c1 = c2 = cell.column;
                empty = false;
            }
            r1 = std::min(r1, cell.row);
            r2 = std::max(r2, cell.row);
            c1 = std::min(c1, cell.column);
            c2 = std::max(c2, cell.column);
        }
        // A range of one cell is written without a colon, as "B2".
        const std::string out =
            cellReference(r1, c1) + (r1 == r2 && c1 == c2 ? "" : ":" + cellReference(r2, c2));
        pugi::xml_attribute a = dim.attribute("ref");
        (a ? a : dim.append_attribute("ref")) = out.c_str();
    }

    StyleBook& m_styles;
    pugi::xml_node m_worksheet;
    pugi::xml_node m_sheetData;
    std::string m_prefix;
    std::map<std::string, std::string> m_names;
    std::map<std::uint32_t, std::pair<std::uint32_t, int>> m_columnStyles;
    bool m_overwroteFormula = false;
};

// ---------------------------------------------------------------------------------------
// Workbook-level edits: recalculation on load, and the parts a styles part or a dropped
// calculation chain need.

std::string recalcOnLoad(const std::string& workbook, const QString& name)
{
    pugi::xml_document doc;
    parse(doc, workbook, name);
    pugi::xml_node root = doc.document_element();
    pugi::xml_node calc = child(root, "calcPr");
    if (!calc)
        calc = insertAfterAny(root, "calcPr",
                              {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews",
                               "sheets", "functionGroups", "externalReferences", "definedNames"});
    // The attribute is removed before it is added, so the element ends up with exactly one, set to
    // "1".
    calc.remove_attribute("fullCalcOnLoad");
    calc.append_attribute("fullCalcOnLoad") = "1";
    return serialize(doc);
}

// Adds or removes a part in the workbook's relationships and in the content types.
void registerPart(Package& pkg, const Parts& parts, const std::string& part, const char* relType,
                  const char* contentType, bool add, std::string& rels, std::string& types,
                  const QString& name)
{
    // rels and types carry edits from call to call. An empty string means "read from the package",
    // so a styles addition and a calculation-chain removal in one fill build on each other. The
    // caller writes both.
    pugi::xml_document r;
    parse(r, rels.empty() ? pkg.read(parts.workbookRels) : rels, name);
    pugi::xml_document t;
    parse(t, types.empty() ? pkg.read("[Content_Types].xml") : types, name);
    const std::string partName = "/" + part;
    pugi::xml_node relRoot = r.document_element();
    pugi::xml_node typeRoot = t.document_element();
    if (add) {
        pugi::xml_node rel = relRoot.append_child((prefixOf(relRoot) + "Relationship").c_str());
        rel.append_attribute("Id") = "rIdStyles1";
        rel.append_attribute("Type") = relType;
        // Made relative to the workbook's folder by cutting that prefix off: part "xl/styles.xml"
        // with workbook "xl/workbook.xml" gives "styles.xml".
        rel.append_attribute("Target") = resolve("", part).substr(folderOf(parts.workbook).size()).c_str();
        pugi::xml_node o = typeRoot.append_child((prefixOf(typeRoot) + "Override").c_str());
        o.append_attribute("PartName") = partName.c_str();
        o.append_attribute("ContentType") = contentType;
    } else {
        const std::string base = folderOf(parts.workbook);
        // Every relationship whose target resolves to the part is removed, and so is its Override
        // in the content types.
        for (pugi::xml_node n = relRoot.first_child(); n;) {
            pugi::xml_node next = n.next_sibling();
            if (is(n, "Relationship") && resolve(base, n.attribute("Target").value()) == part)
                relRoot.remove_child(n);
            n = next;
        }
        for (pugi::xml_node n = typeRoot.first_child(); n;) {
            pugi::xml_node next = n.next_sibling();
            if (is(n, "Override") && partName == n.attribute("PartName").value())
                typeRoot.remove_child(n);
            n = next;
        }
    }
    rels = serialize(r);
    types = serialize(t);
}

} // namespace

// One byte per side. A negative side such as -1 packs as 0xFF, so it stays distinct from 0.
std::uint32_t Sides::packed() const
{
    return std::uint32_t(std::uint8_t(left)) | std::uint32_t(std::uint8_t(right)) << 8 |
           std::uint32_t(std::uint8_t(top)) << 16 | std::uint32_t(std::uint8_t(bottom)) << 24;
}

// Bijective base 26: column 28 gives 'B' from (28-1)%26, then 'A' from (27/26-1)%26, reversed to
// "AB", and with row 5 it is "AB5". Seven letters cover any 32-bit column, so eight places are
// enough. Column 0 gives no letters.
std::string cellReference(std::uint32_t row, std::uint32_t column)
{
    char letters[8];
    int n = 0;
    for (std::uint32_t c = column; c > 0; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    std::string out(letters, letters + n);
    std::reverse(out.begin(), out.end());
    return out + std::to_string(row);
}

// Accepts an optional "-", at least one digit, and an optional "," followed by at least one digit;
// anything else gives "". "007,50" gives "7.50", "1,5" gives "1.5", "-0,00" gives "0.00", while
// "1.5", ",5" and "1," give "".
std::string numberValue(const QString& text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    const bool negative = size > 0 && text[0] == QLatin1Char('-');
    if (negative)
        ++i;
    const qsizetype intStart = i;
    while (i < size && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    const qsizetype intEnd = i;
    qsizetype fracStart = i, fracEnd = i;
    if (i < size && text[i] == QLatin1Char(',')) {
        fracStart = ++i;
        while (i < size && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            ++i;
        fracEnd = i;
        if (fracEnd == fracStart)
            return {};
    }
    if (intEnd == intStart || i != size)
        return {};
    qsizetype lead = intStart;
    // Leading zeros are cut down to a single digit, so "000" keeps "0".
    while (lead + 1 < intEnd && text[lead] == QLatin1Char('0'))
        ++lead;
    std::string out = text.mid(lead, intEnd - lead).toStdString();
    const std::string fraction = text.mid(fracStart, fracEnd - fracStart).toStdString();
    if (!fraction.empty())
        out += "." + fraction;
    // A value made only of zeros loses its minus sign, so no "-0" is written.
    const bool zero = std::all_of(out.begin(), out.end(), [](char c) { return c == '0' || c == '.'; });
    return negative && !zero ? "-" + out : out;
}

// Opens the workbook read-only and parses the parts that fillFirstSheet will use; the workbook
// itself is parsed inside findParts. A failure throws, and nothing is written.
void checkWorkbook(const QString& path, const QString& shownName)
{
    Package pkg(path, false);
    const Parts parts = findParts(pkg, shownName);
    pugi::xml_document sheet;
    parse(sheet, pkg.read(parts.sheet), shownName);
    if (parts.styles.empty())
        return;
    pugi::xml_document styles;
    parse(styles, pkg.read(parts.styles), shownName);
}

void fillFirstSheet(const QString& path, const std::vector<Cell>& cells)
{
    const QString name = shown(path);
    Package pkg(path, true);
    const Parts parts = findParts(pkg, name);

    StyleBook styles;
    if (!parts.styles.empty())
        styles.load(pkg.read(parts.styles), name);
    else
        styles.createDefault();

    pugi::xml_document sheet;
    parse(sheet, pkg.read(parts.sheet), name);
    SheetFiller filler(sheet, styles);
    filler.fill(cells);

    // Buffers handed to the package live until commit().
    const std::string sheetXml = serialize(sheet);
    pkg.write(parts.sheet, sheetXml);
    // Declared outside the if, so that these buffers stay alive until the commit at the end.
    std::string stylesXml, rels, types;
    if (styles.changed()) {
        stylesXml = styles.save();
        const std::string stylesPart =
            parts.styles.empty() ? folderOf(parts.workbook) + "styles.xml" : parts.styles;
        pkg.write(stylesPart, stylesXml);
        if (parts.styles.empty())
            registerPart(pkg, parts, stylesPart,
                         "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                         "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml", true, rels,
                         types, name);
    }
    // Values changed under the formulas: let the spreadsheet recalculate them on opening,
    // and drop a calculation chain that may name cells which hold no formula any more.
    const std::string workbookXml = recalcOnLoad(pkg.read(parts.workbook), name);
    pkg.write(parts.workbook, workbookXml);
    // The chain is dropped only when a formula was overwritten and the workbook has one.
    if (filler.overwroteFormula() && !parts.calcChain.empty()) {
        pkg.remove(parts.calcChain);
        registerPart(pkg, parts, parts.calcChain, "", "", false, rels, types, name);
    }
    // rels is filled only by registerPart, and it always fills types with it, so both are written
    // together.
    if (!rels.empty()) {
        pkg.write(parts.workbookRels, rels);
        pkg.write("[Content_Types].xml", types);
    }
    // Every write and removal above is pending in libzip until this call. A throw before it leaves
    // the destructor to discard them all.
    pkg.commit();
}

} // namespace platform::xlsx
