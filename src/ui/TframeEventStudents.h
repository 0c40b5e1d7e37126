// The event dialog's student list: a grid over the event's students with every action done to them.
#pragma once

#include "data/TDO_Event.h"
#include "ui/TInstructorModes.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class TDO_ClientConfig;
class TStudentListModel;
class TdlgClassListImport;

// Works straight on the event's student list: every change lands in AEvent.Students() at once and is
// announced by StudentsChanged(). The event and the configuration are borrowed and must outlive the frame
// (or be replaced by another Setup).
class QRandomGenerator;

class TframeEventStudents : public QWidget {
    Q_OBJECT
public:
    // Fetches another event for "Clone from Event..."; nothing when the user cancelled.
    using TEventFetcher = std::function<std::unique_ptr<TDO_Event>(QWidget *AParent)>;

    explicit TframeEventStudents(QWidget *AParent = nullptr);
    ~TframeEventStudents() override;

    // The question before an import that drops repeated lines: "1 duplicate entry", "N duplicate entries".
    static QString Text_DuplicatesQuestion(int ACount);
    // Binds the list to the event and rebuilds the grid; the accommodation mode starts hidden.
    void Setup(TDO_Event *AEvent, TOperationMode AOperation, const TDO_ClientConfig *AClientConfig);
    // Rebuilds the grid from the event's students (after the event dialog changed them itself).
    void Rebuild();

    TAccommMode AccommMode() const;
    // The frame's controls in Tab order (the visual one), for the window that places the frame in its chain.
    QList<QWidget *> TabChain() const;
    TOperationMode Operation() const { return FOperation; }
    TDO_Event *Event() const { return FEvent; }
    TStudentListModel *Model() const { return FModel; }
    QTableView *Grid() const { return gridStudents; }
    // The widest a column grows to fit its texts; a longer text is elided (its tooltip shows it whole).
    static constexpr int MaxColumnWidth = 320;
    // The right-click menu, built fresh for the current state (tests and the context menu use it).
    std::unique_ptr<QMenu> CreateContextMenu();

    // Replaces the event open dialog for "Clone from Event..." (tests).
    void SetEventFetcher(TEventFetcher AFetcher) { FEventFetcher = std::move(AFetcher); }

    // A random PIN: 1000 to 9998, four digits, never a leading zero.
    static QString RandomPIN();
    // The same from a given generator, so the range can be checked from a fixed seed.
    static QString RandomPIN(QRandomGenerator &AGenerator);

public slots:
    void actAddExecute();
    void actEditExecute();
    void actDeleteExecute();
    void actPasswordSetExecute();
    void actPasswordGenerateExecute();
    void actPasswordClearExecute();
    void actShowAccommExecute();
    void actHideAccommExecute();
    void actImportClipboardExecute();
    void actImportClipboardWithPINsExecute();
    void actCloneFromEventExecute();
    void actImportFileExecute();
    void actExportExecute();

public:
    // The merge of imported students: existing IDs (case-insensitive) are reused, others appended; passwords
    // copied only with ACopyPasswords, after the overwrite question when existing passwords would change.
    // ACopyExtraTime copies the extra minutes the same way, asking when existing ones would change.
    // False when the user said No.
    bool MergeStudents(const TDO_Event_StudentEntries &AIncoming, bool ACopyPasswords,
                       bool ACopyExtraTime = false);
    // The lines of pasted text as IDs: trimmed, blank lines skipped, exact duplicates dropped (counted in
    // ADuplicates), in ascending locale order.
    static QStringList DistinctLines(const QString &AText, int *ADuplicates);

signals:
    // After every change of the students (added, removed, edited, imported).
    void StudentsChanged();
    void AccommModeChanged(TAccommMode AMode);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void UpdateActions();
    void SetAccommMode(TAccommMode AMode);
    bool CanShowAccommodations() const;
    void ImportClipboard(bool AGeneratePINs);
    // Merges what the import preview accepted: asks about duplicates, then reports the rows left out.
    void ImportPreviewed(const TdlgClassListImport &ADialog);
    void ReplacePasswords(const std::function<QString()> &ANewPassword);
    void AddRowAndEdit();

    TDO_Event *FEvent = nullptr;
    const TDO_ClientConfig *FClientConfig = nullptr;
    TOperationMode FOperation = omAdd;
    TEventFetcher FEventFetcher;

    TStudentListModel *FModel = nullptr;
    QTableView *gridStudents = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnAccomm = nullptr;
    QPushButton *btnImportFile = nullptr;
    QPushButton *btnMore = nullptr;
    QLabel *lblHint = nullptr;
};
