#!/usr/bin/env python3
"""Writes the spreadsheet templates of the "XLS" folder.

Each template is a minimal SpreadsheetML workbook: a title area in rows 1-3 (bold), the
header rows where the outputs put their captions (wrapped, centred, bold), column widths
for the columns the outputs fill, and fixed header texts where an output leaves them to the
template. The program fills a copy of the first sheet; borders it draws itself.

Run from anywhere: python3 sample/XLS/make_templates.py  (writes beside this script).
The output is reproducible: fixed zip timestamps, fixed part order.
"""

import os
import zipfile
from xml.sax.saxutils import escape

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"

# Cell formats (indexes into cellXfs below).
PLAIN, TITLE, SUBTITLE, HEADER, NUMBERS = 0, 1, 2, 3, 4

STYLES = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="{MAIN_NS}">
<fonts count="4">
<font><sz val="10"/><name val="Arial"/><family val="2"/><charset val="204"/></font>
<font><b/><sz val="12"/><name val="Arial"/><family val="2"/><charset val="204"/></font>
<font><b/><sz val="10"/><name val="Arial"/><family val="2"/><charset val="204"/></font>
<font><i/><sz val="9"/><name val="Arial"/><family val="2"/><charset val="204"/></font>
</fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="5">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>
<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/>
<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="center" vertical="center" wrapText="1"/></xf>
<xf numFmtId="0" fontId="3" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="center" vertical="center"/></xf>
</cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
</styleSheet>
"""


def column_letters(col):
    letters = ""
    while col:
        col, rem = divmod(col - 1, 26)
        letters = chr(ord("A") + rem) + letters
    return letters


def ref(row, col):
    return f"{column_letters(col)}{row}"


class Template:
    """One workbook: its rows' styles and heights, fixed cells, widths and merges."""

    def __init__(self, name, sheet_name):
        self.name = name
        self.sheet_name = sheet_name
        self.widths = []         # (first column, last column, width)
        self.row_styles = {}     # row -> (style, height or None)
        self.cells = {}          # (row, col) -> (text, style)
        self.merges = []

    def width(self, first, last, chars):
        self.widths.append((first, last, chars))
        return self

    def rows(self, first, last, style, height=None):
        for r in range(first, last + 1):
            self.row_styles[r] = (style, height)
        return self

    def text(self, row, col, text, style=None):
        if style is None:
            style = self.row_styles.get(row, (PLAIN, None))[0]
        self.cells[(row, col)] = (text, style)
        return self

    def merge(self, first_row, first_col, last_row, last_col):
        self.merges.append(f"{ref(first_row, first_col)}:{ref(last_row, last_col)}")
        return self

    def sheet_xml(self):
        rows = sorted(set(self.row_styles) | {r for r, _ in self.cells})
        last_col = max([c for _, c in self.cells] + [1])
        last_row = max(rows + [1])
        out = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               f'<worksheet xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">',
               f'<dimension ref="A1:{ref(last_row, last_col)}"/>',
               '<sheetViews><sheetView workbookViewId="0"/></sheetViews>',
               '<sheetFormatPr defaultRowHeight="12.75"/>', "<cols>"]
        for first, last, chars in self.widths:
            out.append(f'<col min="{first}" max="{last}" width="{chars}" customWidth="1"/>')
        out.append("</cols><sheetData>")
        for r in rows:
            style, height = self.row_styles.get(r, (None, None))
            attrs = f' r="{r}"'
            if style is not None:
                attrs += f' s="{style}" customFormat="1"'
            if height:
                attrs += f' ht="{height}" customHeight="1"'
            out.append(f"<row{attrs}>")
            for (cr, cc) in sorted(k for k in self.cells if k[0] == r):
                text, cstyle = self.cells[(cr, cc)]
                out.append(f'<c r="{ref(cr, cc)}" s="{cstyle}" t="inlineStr">'
                           f"<is><t>{escape(text)}</t></is></c>")
            out.append("</row>")
        out.append("</sheetData>")
        if self.merges:
            out.append(f'<mergeCells count="{len(self.merges)}">')
            out.extend(f'<mergeCell ref="{m}"/>' for m in self.merges)
            out.append("</mergeCells>")
        out.append('<pageMargins left="0.59" right="0.39" top="0.59" bottom="0.59" header="0.3" footer="0.3"/>')
        out.append('<pageSetup paperSize="9" orientation="landscape"/>')
        out.append("</worksheet>")
        return "".join(out)

    def parts(self):
        return [
            ("[Content_Types].xml",
             '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
             '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
             '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
             "</Types>"),
            ("_rels/.rels",
             f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG_REL_NS}">'
             '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
             "</Relationships>"),
            ("xl/workbook.xml",
             f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
             f'<sheets><sheet name="{escape(self.sheet_name)}" sheetId="1" r:id="rId1"/></sheets>'
             "</workbook>"),
            ("xl/_rels/workbook.xml.rels",
             f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG_REL_NS}">'
             '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
             '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
             "</Relationships>"),
            ("xl/styles.xml", STYLES),
            ("xl/worksheets/sheet1.xml", self.sheet_xml()),
        ]

    def write(self, folder):
        path = os.path.join(folder, self.name)
        with zipfile.ZipFile(path, "w") as z:
            for name, text in self.parts():
                info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                z.writestr(info, text.encode("utf-8"))
        return path


def swod():
    # A table of a form: row name, code columns, up to 35 value columns; captions in row 9,
    # column numbers in row 10, data from row 11. Also the institution list (8 columns).
    t = Template("swod.xlsx", "Таблица")
    t.width(1, 1, 48).width(2, 3, 9).width(4, 40, 12)
    t.rows(1, 1, TITLE).rows(2, 3, SUBTITLE)
    t.rows(9, 9, HEADER, 51).rows(10, 10, NUMBERS)
    t.text(1, 1, "Медицинская статистика. Годовая отчетность")
    return t


def ras_new(name):
    # The designer's table: form name and title in column 2, cell captions in rows 5-9
    # (cell number, year, sex/diagnosis, row name, column name), data from row 10;
    # also the list of the inter-table row controls (headers in row 9).
    t = Template(name, "Разрез")
    t.width(1, 1, 6).width(2, 2, 30).width(3, 3, 40).width(4, 250, 14)
    t.rows(1, 2, TITLE).rows(3, 3, SUBTITLE)
    t.rows(5, 5, NUMBERS).rows(6, 8, HEADER).rows(9, 9, HEADER, 51)
    t.text(9, 1, "N", HEADER)
    return t


def ras():
    # An indicator result: indicator name, year and title, row name in rows 1-3; captions in
    # row 9, years or column numbers in row 10, data from row 11 (name, N, values).
    t = Template("ras.xlsx", "Показатель")
    t.width(1, 1, 42).width(2, 2, 6).width(3, 52, 12)
    t.rows(1, 1, TITLE).rows(2, 3, SUBTITLE)
    t.rows(9, 9, HEADER, 38).rows(10, 10, HEADER)
    return t


def rang():
    # A rank table: year and title in rows 2-3, captions in row 10, from row 11 name, value,
    # rank and range number, and the bounds of the ranges in columns 5 and 6.
    t = Template("rang.xlsx", "Ранги")
    t.width(1, 1, 42).width(2, 2, 14).width(3, 4, 10).width(5, 6, 11)
    t.rows(1, 1, TITLE).rows(2, 3, SUBTITLE).rows(10, 10, HEADER, 38)
    t.text(1, 1, "Ранговая таблица")
    t.text(10, 1, "Наименование").text(10, 3, "Ранг").text(10, 4, "N диапазона")
    t.merge(10, 5, 10, 6)
    return t


def pokaz():
    # Population-health indicators: title in rows 1-2, the years in row 5 (columns 2-4),
    # data from row 6, columns 1-7.
    t = Template("pokaz.xlsx", "Показатели")
    t.width(1, 1, 60).width(2, 7, 12)
    t.rows(1, 1, TITLE).rows(2, 3, SUBTITLE).rows(4, 4, HEADER, 26).rows(5, 5, HEADER)
    t.text(4, 1, "Наименование показателя").merge(4, 1, 5, 1)
    t.text(4, 2, "Значения по годам").merge(4, 2, 4, 4)
    t.text(4, 5, "Темп прир.").merge(4, 5, 5, 5)
    t.text(4, 6, "по области").merge(4, 6, 5, 6)
    t.text(4, 7, "по р-нам обл.").merge(4, 7, 5, 7)
    return t


TEMPLATES = [swod, lambda: ras_new("RAS_new.xlsx"), lambda: ras_new("RAS1_new.xlsx"), ras, rang, pokaz]


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for make in TEMPLATES:
        print(make().write(folder))


if __name__ == "__main__":
    main()
