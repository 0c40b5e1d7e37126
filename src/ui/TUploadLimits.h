// The answer-file limits of an event: the choices the instructor picks from and the line the student reads.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class TDO_Event_Covid19;

class TUploadLimits {
    Q_DECLARE_TR_FUNCTIONS(TUploadLimits)
public:
    // Uploads a student may make: the create and edit dialog offers 1 to this many.
    static constexpr int MaxUploadCount = 10;
    // A new event's largest answer file: a scanned handwritten page or a phone photo fits.
    static constexpr int DefaultMegabytes = 10;
    // The largest answer file an instructor may choose, in whole MB (the service's limit).
    static int MaxMegabytes();

    // One entry of the accepted-file-types list.
    struct TFileTypes {
        QString Name;
        QStringList Extensions;
    };
    // PDF; PDF or Word; images; PDF, Word or images; any document or image (the usual list and images).
    static QList<TFileTypes> FileTypeChoices();
    // The index of the choice holding exactly AExtensions (order and letter case ignored); -1 for none.
    static int FindFileTypes(const QStringList &AExtensions);
    // The choice's name, or the extensions themselves when no choice matches.
    static QString FileTypesText(const QStringList &AExtensions);
    // "10 MB" for whole megabytes, else "1000 KB" (the service's kilobyte).
    static QString SizeText(qint64 ABytes);
    // What the student reads before choosing a file: "PDF or Word, up to 10 MB, 2 uploads allowed".
    static QString Describe(const TDO_Event_Covid19 &ASettings);
};
