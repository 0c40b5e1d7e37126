#include "TTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {
std::unique_ptr<QTranslator> GProgram;
std::unique_ptr<QTranslator> GQt;

// Replaces *ASlot by a translator loaded from AName_<language>.qm in one of AFolders; empty when none fits.
QString Replace(std::unique_ptr<QTranslator> &ASlot, const QLocale &ALocale, const QString &AName,
                const QStringList &AFolders) {
    if (ASlot) {
        QCoreApplication::removeTranslator(ASlot.get());
        ASlot.reset();
    }
    for (const QString &folder : AFolders) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(ALocale, AName, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator.get());
            const QString file = translator->filePath();
            ASlot = std::move(translator);
            return file;
        }
    }
    return QString();
}
} // namespace

QStringList TTranslations::SearchPaths() {
    const QString program = QCoreApplication::applicationDirPath();
    return {QDir::cleanPath(program + QStringLiteral("/../share/tavix-corlan/translations")),
            QStringLiteral(TAVIX_INSTALL_TRANSLATIONS_DIR), program + QStringLiteral("/translations"),
            QDir::cleanPath(program + QStringLiteral("/../translations"))};
}

QString TTranslations::Install(const QLocale &ALocale, const QStringList &ASearchPaths) {
    // Qt's own texts (standard buttons, the file chooser) follow the same language when Qt ships them.
    Replace(GQt, ALocale, QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    return Replace(GProgram, ALocale, QStringLiteral("tavix"),
                   ASearchPaths.isEmpty() ? SearchPaths() : ASearchPaths);
}
