#pragma once
// The one renderer of display lists: on a printer, a PDF file or an image.

#include "platform/PrintDocument.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>

class QPrinter;

namespace platform {

// Paints page `index` into `target` (device coordinates), scaled to fit, proportions kept.
void paintPage(QPainter& painter, const PrintDocument& doc, int index, const QRectF& target);
// The page as a white image `widthPx` pixels wide (the preview).
QImage renderPage(const PrintDocument& doc, int index, int widthPx);
// Every page, one sheet each, on A4 in the document's orientation. False when the device
// could not be painted on (no printer, a file that cannot be written).
bool paintDocument(const PrintDocument& doc, QPagedPaintDevice& device);
bool printDocument(const PrintDocument& doc, QPrinter& printer);
bool writePdf(const PrintDocument& doc, const QString& path);

} // namespace platform
