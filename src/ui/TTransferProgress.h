// Progress of long network work: a bar, the bytes moved and their total in words and, for a batch of files,
// the files done and an estimate of the time left.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

class TTransferProgress : public QWidget {
    Q_OBJECT
public:
    explicit TTransferProgress(QWidget *AParent = nullptr);

    // Forgets the last run, starts the clock for the estimate and shows the widget.
    void Start();
    // Hides the widget.
    void Finish();
    // Bytes moved and their total; a total below 0 is unknown (the bar then follows the files, if any).
    void SetBytes(qint64 ADone, qint64 ATotal);
    // Files done of a batch.
    void SetFiles(int ADone, int ATotal);

    QString Text() const;
    int Value() const;
    int Maximum() const;

    // "40.0 MB", in the user's locale.
    static QString SizeText(qint64 ABytes);
    // "about 2 min left", "about 30 s left"; empty below one second.
    static QString TimeLeftText(qint64 AMSecs);

private:
    void Update();

    QProgressBar *barTransfer = nullptr;
    QLabel *lblTransfer = nullptr;
    QElapsedTimer FClock;
    qint64 FBytesDone = 0;
    qint64 FBytesTotal = -1;
    int FFilesDone = 0;
    int FFilesTotal = 0;
};
