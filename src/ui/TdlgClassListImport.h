// The class list import preview: the first rows of a file or pasted table, the choice of the ID, password and
// extra-time columns, the header row and the sheet, and the rows that will be left out, before anything is
// merged.
#pragma once

#include "import/TClassListImport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TClassListPreviewModel;

class TdlgClassListImport : public QDialog {
    Q_OBJECT
public:
    // The password choice's entries besides the columns.
    static constexpr int NoPassword = -1;
    static constexpr int GeneratePINs = -2;

    explicit TdlgClassListImport(QWidget *AParent = nullptr);
    ~TdlgClassListImport() override;

    // Reads the file (its first sheet) and guesses the columns; false with the reason when it cannot be read.
    bool LoadFile(const QString &AFileName, QString *AError);
    // Pasted text as a table; AGeneratePINs preselects generated PINs when no password column is guessed.
    bool LoadText(const QString &AText, bool AGeneratePINs, QString *AError);
    // True for "Import".
    bool Execute();

    TClassListColumns Columns() const { return FColumns; }
    bool GeneratePINsChosen() const { return FGeneratePINs; }
    const TClassListBook &Book() const { return FBook; }
    // The students and left-out rows for the current choices.
    const TClassListImportResult &Result() const { return FResult; }
    TClassListPreviewModel *Model() const { return FModel; }

private:
    void Loaded(bool AGeneratePINs);
    void FillColumnChoices();
    void ChoicesChanged();
    void SheetChanged(int AIndex);
    void Recompute();

    QByteArray FBytes;
    QString FFileName;
    TClassListBook FBook;
    TClassListColumns FColumns;
    bool FGeneratePINs = false;
    TClassListImportResult FResult;
    bool FFilling = false;

    TClassListPreviewModel *FModel = nullptr;
    QLabel *lblSource = nullptr;
    QLabel *lblSheet = nullptr;
    QComboBox *cboSheet = nullptr;
    QCheckBox *chkHeader = nullptr;
    QComboBox *cboID = nullptr;
    QComboBox *cboPassword = nullptr;
    QComboBox *cboExtraTime = nullptr;
    QTableView *grdPreview = nullptr;
    QLabel *lblSummary = nullptr;
    QPlainTextEdit *memLeftOut = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
