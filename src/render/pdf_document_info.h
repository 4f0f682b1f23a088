#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace plivora::render {

// Adds /Author to the document information dictionary of a PDF written by
// QPdfWriter (which has no setter for it) and moves the cross-reference
// offsets that follow. Returns the PDF unchanged when its layout is not the
// expected one.
QByteArray withPdfAuthor(const QByteArray& pdf, const QString& author);

}  // namespace plivora::render
