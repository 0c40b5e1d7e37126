// The rule for one-line texts of the records (names, IDs, passwords, file names): trimmed, and control
// characters inside dropped, because XML cannot hold most of them and none belongs in such a text.
#pragma once

#include "data/TDOX_Base.h"

#include <QString>

inline QString TrimLineText(const QString &AValue) {
    QString Result = TrimText(AValue);
    Result.removeIf([](QChar AChar) { return AChar.unicode() < 0x20 || AChar.unicode() == 0x7f; });
    return Result;
}
