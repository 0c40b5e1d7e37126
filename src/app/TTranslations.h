// The program's message catalogue and Qt's own for the user's language, installed at start.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class TTranslations {
public:
    TTranslations() = delete;

    // Folders searched for tavix_<language>.qm, first match wins: the installed data folder beside the
    // program, the fixed install location, then the build tree's (next to the program or one level up).
    static QStringList SearchPaths();
    // Installs the catalogues for ALocale in place of any installed before; the program's catalogue is looked
    // for in ASearchPaths (SearchPaths() when empty). Returns the program catalogue's file, or empty when
    // none matched the locale (the texts then stay English).
    static QString Install(const QLocale &ALocale, const QStringList &ASearchPaths = QStringList());
};
