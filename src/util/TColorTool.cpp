/*
 * Packs and unpacks 24-bit colors with red in the low byte (0xBBGGRR) and 32-bit alpha colors with
 * alpha in the top byte and blue in the low byte (0xAARRGGBB), and converts between the two. Both
 * kinds use the same byte-shift helpers. Their text forms are uppercase hex pairs in
 * red-green-blue order, with alpha first for alpha colors. Reading takes the first long enough run
 * of hex digits, so characters around it, such as a leading '#', are ignored.
 */
#include "TColorTool.h"

#include "THexTool.h"

namespace {

bool IsHexDigit(QChar AChar) {
    const char16_t c = AChar.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Start of the first run of at least ADigits hexadecimal digits, or -1.
qsizetype FindHexRun(const QString &AText, int ADigits) {
    qsizetype runStart = 0;
    qsizetype runLength = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (!IsHexDigit(AText[i])) {
            runLength = 0;
            continue;
        }
        // A run restarts after any non-hex character, and in a longer run the first ADigits digits
        // are taken, so "12345678" read for six digits starts at 0.
        if (runLength++ == 0)
            runStart = i;
        if (runLength == ADigits)
            return runStart;
    }
    return -1;
}

// Callers pass a position inside a run found by FindHexRun, so both characters read are hex
// digits.
quint8 PairAt(const QString &AText, qsizetype APos) { return quint8(THexTool::HexToInt(AText.mid(APos, 2))); }

quint32 Channel(quint32 AColor, int AShift) { return (AColor >> AShift) & 0xFF; }

quint32 Replace(quint32 AColor, int AShift, quint8 AValue) {
    // Clears the byte at AShift and ORs in the new value: shift 8 and value 0xAB on 0x112233 give
    // 0x11AB33.
    return (AColor & ~(quint32(0xFF) << AShift)) | (quint32(AValue) << AShift);
}

} // namespace

void TColorTool::Split(quint32 AColor, quint8 &ARed, quint8 &AGreen, quint8 &ABlue) {
    ARed = GetRValue(AColor);
    AGreen = GetGValue(AColor);
    ABlue = GetBValue(AColor);
}

quint8 TColorTool::GetRValue(quint32 AColor) { return quint8(Channel(AColor, 0)); }
quint8 TColorTool::GetGValue(quint32 AColor) { return quint8(Channel(AColor, 8)); }
quint8 TColorTool::GetBValue(quint32 AColor) { return quint8(Channel(AColor, 16)); }

// The result is masked to 24 bits, so any byte above blue in the input is dropped.
quint32 TColorTool::SetRValue(quint32 AColor, quint8 AValue) { return Replace(AColor, 0, AValue) & 0xFFFFFF; }
quint32 TColorTool::SetGValue(quint32 AColor, quint8 AValue) { return Replace(AColor, 8, AValue) & 0xFFFFFF; }
quint32 TColorTool::SetBValue(quint32 AColor, quint8 AValue) {
    return Replace(AColor, 16, AValue) & 0xFFFFFF;
}

quint32 TColorTool::RGB(quint8 ARed, quint8 AGreen, quint8 ABlue) {
    return quint32(ARed) | (quint32(AGreen) << 8) | (quint32(ABlue) << 16);
}

// Red is written first although it is the low byte, so RGB(0x12, 0xAB, 0x34) = 0x34AB12 prints as
// "12AB34" and reads back to the same value.
QString TColorTool::ToHexString(quint32 AColor) {
    return THexTool::ByteToHex(GetRValue(AColor)) + THexTool::ByteToHex(GetGValue(AColor)) +
           THexTool::ByteToHex(GetBValue(AColor));
}

quint32 TColorTool::FromHexString(const QString &AColor, quint32 ADefault) {
    // "#12ab34" gives at = 1 and channels 0x12, 0xAB and 0x34, while text with no six-digit run
    // returns ADefault.
    const qsizetype at = FindHexRun(AColor, 6);
    if (at < 0)
        return ADefault;
    return RGB(PairAt(AColor, at), PairAt(AColor, at + 2), PairAt(AColor, at + 4));
}

quint32 TColorTool::ToAlphaColor(quint32 AColor) {
    // Moves blue from the high byte to the low one and sets alpha to 255.
    return TAlphaColorTool::ARGB(255, GetRValue(AColor), GetGValue(AColor), GetBValue(AColor));
}

void TAlphaColorTool::Split(quint32 AColor, quint8 &AAlpha, quint8 &ARed, quint8 &AGreen, quint8 &ABlue) {
    AAlpha = GetAValue(AColor);
    ARed = GetRValue(AColor);
    AGreen = GetGValue(AColor);
    ABlue = GetBValue(AColor);
}

quint8 TAlphaColorTool::GetAValue(quint32 AColor) { return quint8(Channel(AColor, 24)); }
quint8 TAlphaColorTool::GetRValue(quint32 AColor) { return quint8(Channel(AColor, 16)); }
quint8 TAlphaColorTool::GetGValue(quint32 AColor) { return quint8(Channel(AColor, 8)); }
quint8 TAlphaColorTool::GetBValue(quint32 AColor) { return quint8(Channel(AColor, 0)); }

// Unlike TColorTool's setters, these keep all 32 bits.
quint32 TAlphaColorTool::SetAValue(quint32 AColor, quint8 AValue) { return Replace(AColor, 24, AValue); }
quint32 TAlphaColorTool::SetRValue(quint32 AColor, quint8 AValue) { return Replace(AColor, 16, AValue); }
quint32 TAlphaColorTool::SetGValue(quint32 AColor, quint8 AValue) { return Replace(AColor, 8, AValue); }
quint32 TAlphaColorTool::SetBValue(quint32 AColor, quint8 AValue) { return Replace(AColor, 0, AValue); }

quint32 TAlphaColorTool::ARGB(quint8 AAlpha, quint8 ARed, quint8 AGreen, quint8 ABlue) {
    return (quint32(AAlpha) << 24) | (quint32(ARed) << 16) | (quint32(AGreen) << 8) | quint32(ABlue);
}

QString TAlphaColorTool::ToHexString(quint32 AColor) {
    return THexTool::ByteToHex(GetAValue(AColor)) + THexTool::ByteToHex(GetRValue(AColor)) +
           THexTool::ByteToHex(GetGValue(AColor)) + THexTool::ByteToHex(GetBValue(AColor));
}

quint32 TAlphaColorTool::FromHexString(const QString &AColor, quint32 ADefault) {
    const qsizetype at = FindHexRun(AColor, 8);
    if (at < 0)
        return ADefault;
    return ARGB(PairAt(AColor, at), PairAt(AColor, at + 2), PairAt(AColor, at + 4), PairAt(AColor, at + 6));
}

// Alpha is dropped.
quint32 TAlphaColorTool::ToColor(quint32 AColor) {
    return TColorTool::RGB(GetRValue(AColor), GetGValue(AColor), GetBValue(AColor));
}
