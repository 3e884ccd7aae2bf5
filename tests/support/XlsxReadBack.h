/*
 * Opens an xlsx archive, loads its workbook, relationships, shared strings and styles as XML,
 * follows the first sheet's relationship id to its part, and flattens that sheet into a map from
 * cell reference to text and border description. Shared strings and border descriptions are built
 * first as index tables; each cell then looks up its string index and its format's border index in
 * them. A missing part yields an empty document, so a broken file gives fewer or no cells rather
 * than an error.
 */
#pragma once
// Reading a written workbook back in a test: the cells of its first sheet as texts (shared,
// inline or number) and the border sides of each cell's format.
//
//   const xlsxback::Sheet sheet = xlsxback::readFirstSheet(copyPath);
//   QCOMPARE(sheet.text("A9"), "Код контроля");
//   QVERIFY(sheet.framed("G12"));

#include <QFile>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>
#include <zip.h>

#include <map>
#include <string>
#include <vector>

namespace xlsxback {

// "B11" for row 11, column 2.
inline QString reference(int row, int column)
{
    QString letters;
    // Letters in bijective base 26: column 28 gives 'B' from 27 % 26, then c = 1 puts 'A' in
    // front, so "AB"; column 26 gives "Z" alone.
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

inline std::string zipPart(zip_t* z, const std::string& name)
{
    zip_stat_t st;
    // An absent part gives an empty string, which the caller loads as an empty document.
    if (zip_stat(z, name.c_str(), 0, &st) != 0)
        return {};
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    if (!f)
        return {};
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    return data;
}

struct Sheet
{
    struct Cell
    {
        QString text;
        QString sides; // "left=thin right=thin ..."
    };
    std::map<QString, Cell> cells;

    QString text(const QString& ref) const
    {
        const auto it = cells.find(ref);
        return it == cells.end() ? QString() : it->second.text;
    }
    QString borders(const QString& ref) const
    {
        const auto it = cells.find(ref);
        return it == cells.end() ? QString() : it->second.sides;
    }
    bool framed(const QString& ref) const { return !borders(ref).isEmpty(); }
};

inline Sheet readFirstSheet(const QString& path)
{
    Sheet sheet;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return sheet;
    const auto load = [z](pugi::xml_document& doc, const std::string& part) {
        const std::string xml = zipPart(z, part);
        doc.load_buffer(xml.data(), xml.size());
    };
    pugi::xml_document workbook, rels, shared, styles, first;
    load(workbook, "xl/workbook.xml");
    load(rels, "xl/_rels/workbook.xml.rels");
    load(shared, "xl/sharedStrings.xml");
    load(styles, "xl/styles.xml");
    // Only the first sheet element in workbook order is read, whatever its name.
    const std::string id =
        workbook.document_element().child("sheets").child("sheet").attribute("r:id").value();
    std::string target;
    for (pugi::xml_node r : rels.document_element().children("Relationship"))
        if (id == r.attribute("Id").value())
            target = r.attribute("Target").value();
    // A leading slash marks a path from the archive root; otherwise the target is relative to xl/,
    // so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    if (!target.empty() && target[0] == '/')
        target = target.substr(1);
    else
        target = "xl/" + target;
    load(first, target);
    // All parts are in memory by now, so the archive is closed without writing anything back.
    zip_discard(z);

    std::vector<QString> strings;
    for (pugi::xml_node si : shared.document_element().children("si")) {
        QString s;
        // Rich-text runs of one shared string are joined in document order.
        for (pugi::xpath_node t : si.select_nodes(".//t"))
            s += QString::fromUtf8(t.node().text().get());
        strings.push_back(s);
    }
    std::vector<int> borderOfXf;
    for (pugi::xml_node xf : styles.document_element().child("cellXfs").children("xf"))
        borderOfXf.push_back(xf.attribute("borderId").as_int());
    std::vector<QString> borderSides;
    for (pugi::xml_node b : styles.document_element().child("borders").children("border")) {
        QStringList sides;
        // Sides appear in this fixed order and only with a non-empty style, e.g. "left=thin
        // bottom=medium".
        for (const char* side : {"left", "right", "top", "bottom"})
            if (const char* style = b.child(side).attribute("style").value(); *style)
                sides << QStringLiteral("%1=%2").arg(QString::fromLatin1(side), QString::fromLatin1(style));
        borderSides.push_back(sides.join(QLatin1Char(' ')));
    }
    for (pugi::xml_node row : first.document_element().child("sheetData").children("row")) {
        for (pugi::xml_node c : row.children("c")) {
            Sheet::Cell cell;
            const std::string type = c.attribute("t").value();
            if (type == "s") {
                const size_t i = c.child("v").text().as_uint();
                // An index past the shared string table gives empty text.
                cell.text = i < strings.size() ? strings[i] : QString();
            } else if (type == "inlineStr") {
                for (pugi::xpath_node t : c.child("is").select_nodes(".//t"))
                    cell.text += QString::fromUtf8(t.node().text().get());
            } else {
                cell.text = QString::fromUtf8(c.child("v").text().get());
            }
            // A cell without a style attribute reads as 0, the first format.
            const size_t xf = c.attribute("s").as_uint();
            if (xf < borderOfXf.size() && size_t(borderOfXf[xf]) < borderSides.size())
                cell.sides = borderSides[size_t(borderOfXf[xf])];
            sheet.cells[QString::fromLatin1(c.attribute("r").value())] = cell;
        }
    }
    return sheet;
}

} // namespace xlsxback
