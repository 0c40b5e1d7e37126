// Base64 as the records carry binary values: in lines, written and read in one pass each.
#pragma once

#include <QByteArray>

#include <cstddef>

namespace TBase64 {
// AData as Base64 in lines of ALineLength characters (a multiple of 4) joined by ABreak, with no break after
// the last line; the result is sized once before it is written.
QByteArray EncodeLines(const QByteArray &AData, int ALineLength = 76, char ABreak = '\n');
// Decodes Base64 text in which blanks and line breaks (any byte up to 0x20) are ignored; false, with AOut
// untouched, when anything else is not Base64.
bool Decode(const char *AText, size_t ALength, QByteArray &AOut);
// Only the form the records write: lines of whole groups of four (blanks around a line ignored), padding on
// the last line alone. For text decoded in pieces of whole lines: each piece's bytes join the next's, and
// APadded says whether this piece ended the text with padding. False, with AOut untouched, for any other
// form (Decode may still read it whole).
bool DecodeWholeLines(const char *AText, size_t ALength, QByteArray &AOut, bool *APadded = nullptr);
// The quick way for the records' form: lines of one length (whole groups of four, taken from the first
// line) each ending in "\n" or "\r\n", decoded from AText as far as they go. Returns the characters taken
// (whole lines with their breaks) and their bytes' number in AWritten (three per group, at AOut); it stops
// before the first line of another form (another length, blanks, padding, a character outside the
// alphabet), which the caller reads the careful way. AOut may be written past AWritten, within
// ALength / 4 * 3 bytes.
qsizetype DecodeFullLines(const char *AText, qsizetype ALength, unsigned char *AOut, qsizetype &AWritten);
// For readers of Base64 in lines: the line that starts at AAt (before AEnd), blanks and the break around it
// left out, from ABegin up to ALineEnd; AAt moves past the line's break.
void NextLine(const char *&AAt, const char *AEnd, const char *&ABegin, const char *&ALineEnd);
// The decoder's core, for readers that collect the characters themselves: AGroups whole groups of four at
// AText as three bytes each at AOut; false when a character is not in the alphabet ("=" included).
bool DecodeGroups(const unsigned char *AText, qsizetype AGroups, unsigned char *AOut);
// A closing group with its padding ("xx==" or "xxx="): its one or two bytes at AOut, their number in
// ABytes; false when it is not such a group.
bool DecodePaddedGroup(const unsigned char *AText, unsigned char *AOut, int &ABytes);
} // namespace TBase64
