// Helpers for widget tests: documents made at run time, the light and dark desktop looks.
#pragma once

#include <QByteArray>
#include <QString>

// A valid PDF with APages pages, each carrying a line of text (made with QPdfWriter, never fetched).
QByteArray MakeTestPdf(int APages = 1, const QString &AText = QStringLiteral("Question"));

// The application under Fusion with its standard light palette, or with a dark palette as a dark desktop
// theme sets it.
void UseTestPalette(bool ADark);
