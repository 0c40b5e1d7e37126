/*
 * Builds test PDFs in memory with QPdfWriter and sets the application's look to Fusion with a
 * light or dark palette.
 */
#include "TUiTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QStyle>
#include <QStyleFactory>

QByteArray MakeTestPdf(int APages, const QString &AText) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A5));
        // At 72 dots per inch the drawing coordinates are points on the A5 page.
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int page = 0; page < APages; ++page) {
            if (page > 0)
                writer.newPage();
            // Each page shows the text and its 1-based number, e.g. "Question 2" on the second
            // page.
            painter.drawText(40, 60, QStringLiteral("%1 %2").arg(AText).arg(page + 1));
        }
    }
    return data;
}

void UseTestPalette(bool ADark) {
    // Fusion is set first so that standardPalette below is Fusion's own light palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p = QApplication::style()->standardPalette();
    if (ADark) {
        const QColor window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A), text(0xEE, 0xEE, 0xEE),
            disabled(0x80, 0x80, 0x80);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, window);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::ToolTipBase, base);
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
        p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
        p.setColor(QPalette::HighlightedText, Qt::white);
        // The role-only setColor calls above set every colour group, so the disabled greys must
        // come after them.
        p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
        p.setColor(QPalette::Disabled, QPalette::Text, disabled);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    }
    QApplication::setPalette(p);
}
