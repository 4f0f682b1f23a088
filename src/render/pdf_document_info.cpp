/*
 * Inserts an author entry into the bytes of a finished PDF and rewrites the cross-reference table
 * to match. The new text lengthens the file, so each object offset behind it, and the position of
 * the table itself, grows by the inserted length.
 */
#include "render/pdf_document_info.h"

#include <cstdio>

namespace plivora::render {

namespace {

// A PDF text string in UTF-16BE with its byte-order mark, as hex so no escaping is needed.
QByteArray pdfTextString(const QString& text) {
    QByteArray out = "<FEFF";
    // Adding 0x10000 keeps the leading zeros: "A" gives 10041, of which the last four digits are
    // 0041.
    for (QChar c : text) out += QByteArray::number(c.unicode() + 0x10000, 16).right(4).toUpper();
    return out + ">";
}

}  // namespace

QByteArray withPdfAuthor(const QByteArray& pdf, const QString& author) {
    qsizetype info = pdf.indexOf("/Creator ");
    qsizetype xref = pdf.lastIndexOf("\nxref\n");
    qsizetype startxref = pdf.lastIndexOf("startxref\n");
    // A marker that was not found is -1 and fails one of these tests too.
    if (info < 0 || xref < info || startxref < xref) return pdf;
    QByteArray insert = "/Author " + pdfTextString(author) + "\n";
    // The extra byte is the line break before "xref"; the table is written anew after it.
    QByteArray out = pdf.left(info) + insert + pdf.mid(info, xref + 1 - info);
    const qsizetype shift = insert.size();
    // The table: "xref", "0 N", then N entries of 20 bytes.
    qsizetype line = xref + 6;
    qsizetype lineEnd = pdf.indexOf('\n', line);
    QList<QByteArray> header = pdf.mid(line, lineEnd - line).split(' ');
    if (header.size() != 2) return pdf;
    int count = header[1].toInt();
    out += "xref\n" + pdf.mid(line, lineEnd + 1 - line);
    qsizetype entry = lineEnd + 1;
    for (int i = 0; i < count; ++i, entry += 20) {
        QByteArray e = pdf.mid(entry, 20);
        if (e.size() != 20) return pdf;
        // Free entries, marked "f", hold no file offset and are copied as they are.
        if (e[17] == 'n') {
            qlonglong offset = e.left(10).toLongLong();
            // The object that holds the dictionary starts before the insertion and stays put. With
            // 40 bytes inserted at 900, an offset of 1500 becomes 0000001540, again ten digits, so
            // the entry keeps its 20 bytes.
            if (offset > info) offset += shift;
            char digits[11];
            std::snprintf(digits, sizeof digits, "%010lld", offset);
            e.replace(0, 10, digits);
        }
        out += e;
    }
    out += pdf.mid(entry, startxref - entry);
    qlonglong xrefOffset = pdf.mid(startxref + 10, pdf.indexOf('\n', startxref + 10) - startxref - 10).toLongLong();
    out += "startxref\n" + QByteArray::number(xrefOffset + shift) + "\n%%EOF\n";
    return out;
}

}  // namespace plivora::render
