/*
 * Turns an event's upload settings into the line a student reads and offers fixed sets of accepted
 * extensions for the instructor. Extension lists are compared after Normalised trims, lower-cases,
 * dots, deduplicates and sorts them, so FindFileTypes matches a stored list to a choice whatever
 * its order or case. FileTypesText falls back to the normalised list itself when no choice
 * matches.
 */
#include "TUploadLimits.h"

#include "data/TDO_Event.h"

namespace {

QStringList Normalised(const QStringList &AExtensions) {
    QStringList result;
    // Example: {" PDF", "docx", ".Docx", ""} becomes {".docx", ".pdf"}.
    for (QString ext : AExtensions) {
        ext = ext.trimmed().toLower();
        if (ext.isEmpty())
            continue;
        if (!ext.startsWith(QLatin1Char('.')))
            ext.prepend(QLatin1Char('.'));
        if (!result.contains(ext))
            result << ext;
    }
    result.sort();
    return result;
}

} // namespace

int TUploadLimits::MaxMegabytes() {
    // Integer division of the two TDO_Event_Covid19 constants, truncated to int.
    return int(TDO_Event_Covid19::MaxUploadKilobyteLimit / TDO_Event_Covid19::BytesPerUploadKilobyte);
}

QList<TUploadLimits::TFileTypes> TUploadLimits::FileTypeChoices() {
    const QStringList pdf{QStringLiteral(".pdf")};
    const QStringList word{QStringLiteral(".doc"), QStringLiteral(".docx")};
    const QStringList images{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png")};
    const QStringList documents =
        TDO_Event_Covid19::TextToList(TDO_Event::Default_AcceptUpload_FileExtenstions());
    return {{tr("PDF"), pdf},
            {tr("PDF or Word"), pdf + word},
            {tr("Images (JPEG, PNG)"), images},
            {tr("PDF, Word or images"), pdf + word + images},
            {tr("Any document or image"), documents + images}};
}

int TUploadLimits::FindFileTypes(const QStringList &AExtensions) {
    const QStringList wanted = Normalised(AExtensions);
    const QList<TFileTypes> choices = FileTypeChoices();
    for (int i = 0; i < choices.size(); ++i)
        if (Normalised(choices.at(i).Extensions) == wanted)
            return i;
    return -1;
}

QString TUploadLimits::FileTypesText(const QStringList &AExtensions) {
    const int index = FindFileTypes(AExtensions);
    if (index >= 0)
        return FileTypeChoices().at(index).Name;
    return Normalised(AExtensions).join(QStringLiteral(", "));
}

QString TUploadLimits::SizeText(qint64 ABytes) {
    const qint64 kilobyte = TDO_Event_Covid19::BytesPerUploadKilobyte;
    // Zero, negative and non-whole-megabyte sizes fall to the KB line, which truncates: with a
    // 1000-byte kilobyte, 10000000 gives "10 MB" and 1500500 gives "1500 KB".
    if (ABytes > 0 && ABytes % (kilobyte * kilobyte) == 0)
        return tr("%1 MB").arg(ABytes / (kilobyte * kilobyte));
    return tr("%1 KB").arg(ABytes / kilobyte);
}

QString TUploadLimits::Describe(const TDO_Event_Covid19 &ASettings) {
    const int count = ASettings.UploadCountLimit();
    const QString uploads = count == 1 ? tr("1 upload allowed") : tr("%1 uploads allowed").arg(count);
    return tr("%1, up to %2, %3")
        .arg(FileTypesText(ASettings.UploadFileExtenstions()), SizeText(ASettings.UploadByteLimit()),
             uploads);
}
