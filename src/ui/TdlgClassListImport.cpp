/*
 * Dialog that reads a class list from a file's bytes or from pasted text, guesses which columns
 * hold the student ID, password and extra time, and lets the user correct the sheet, header row
 * and columns. Every change writes the choices into FColumns, and Recompute runs
 * TClassListImport::Apply on FBook.Table, then hands the table, choices and result to the preview
 * model and fills the summary and left-out list. The model keeps pointers into FBook.Table and
 * FResult, so it is detached before either is replaced or destroyed. FFilling is set while the
 * dialog fills its own controls, so their change signals are ignored. Call LoadFile or LoadText
 * before Execute.
 */
#include "TdlgClassListImport.h"

#include "TClassListPreviewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Builds the controls empty; nothing is shown until LoadFile or LoadText runs.
TdlgClassListImport::TdlgClassListImport(QWidget *AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("dlgClassListImport"));
    setWindowTitle(tr("Import Student IDs"));
    setModal(true);

    lblSource = new QLabel(this);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    // Plain text, so a file name containing markup is shown as it is.
    lblSource->setTextFormat(Qt::PlainText);
    lblSource->setWordWrap(true);

    cboSheet = new QComboBox(this);
    cboSheet->setObjectName(QStringLiteral("cboSheet"));
    cboSheet->setAccessibleName(tr("Sheet"));
    chkHeader = new QCheckBox(tr("The first row holds column titles"), this);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    cboID = new QComboBox(this);
    cboID->setObjectName(QStringLiteral("cboID"));
    cboID->setAccessibleName(tr("Student ID column"));
    cboPassword = new QComboBox(this);
    cboPassword->setObjectName(QStringLiteral("cboPassword"));
    cboPassword->setAccessibleName(tr("Password column"));
    cboExtraTime = new QComboBox(this);
    cboExtraTime->setObjectName(QStringLiteral("cboExtraTime"));
    cboExtraTime->setAccessibleName(tr("Extra time column"));

    FModel = new TClassListPreviewModel(this);
    grdPreview = new QTableView(this);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    grdPreview->setAccessibleName(tr("First rows of the class list"));
    grdPreview->setModel(FModel);
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the preview instead of moving from cell to cell.
    grdPreview->setTabKeyNavigation(false);
    grdPreview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font height plus 8 pixels.
    grdPreview->verticalHeader()->setDefaultSectionSize(grdPreview->fontMetrics().height() + 8);
    grdPreview->horizontalHeader()->setStretchLastSection(true);
    grdPreview->setMinimumSize(560, 220);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setTextFormat(Qt::PlainText);
    memLeftOut = new QPlainTextEdit(this);
    memLeftOut->setObjectName(QStringLiteral("memLeftOut"));
    memLeftOut->setAccessibleName(tr("Rows left out"));
    memLeftOut->setReadOnly(true);
    memLeftOut->setTabChangesFocus(true);
    // About five lines tall before it scrolls.
    memLeftOut->setMaximumHeight(memLeftOut->fontMetrics().height() * 5 + 12);

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(tr("Import"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    lblSheet = new QLabel(tr("Sheet:"), this);
    lblSheet->setBuddy(cboSheet);
    form->addRow(lblSheet, cboSheet);
    // An empty label keeps the check box in the field column.
    form->addRow(QString(), chkHeader);
    auto *lblID = new QLabel(tr("Student ID:"), this);
    lblID->setBuddy(cboID);
    form->addRow(lblID, cboID);
    auto *lblPassword = new QLabel(tr("Password:"), this);
    lblPassword->setBuddy(cboPassword);
    form->addRow(lblPassword, cboPassword);
    auto *lblExtra = new QLabel(tr("Extra time (minutes):"), this);
    lblExtra->setBuddy(cboExtraTime);
    form->addRow(lblExtra, cboExtraTime);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSource);
    layout->addLayout(form);
    layout->addWidget(grdPreview, 1);
    layout->addWidget(lblSummary);
    layout->addWidget(memLeftOut);
    layout->addWidget(buttons);

    // A sheet change rereads the file; the other controls only re-apply the choices.
    connect(cboSheet, &QComboBox::currentIndexChanged, this, &TdlgClassListImport::SheetChanged);
    connect(chkHeader, &QCheckBox::toggled, this, &TdlgClassListImport::ChoicesChanged);
    for (QComboBox *c : {cboID, cboPassword, cboExtraTime})
        connect(c, &QComboBox::currentIndexChanged, this, &TdlgClassListImport::ChoicesChanged);
}

TdlgClassListImport::~TdlgClassListImport() {
    // The model borrows the result, which goes first.
    FModel->SetContent(nullptr, {}, nullptr);
}

bool TdlgClassListImport::LoadFile(const QString &AFileName, QString *AError) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (AError)
            *AError = tr("%1 cannot be opened: %2").arg(AFileName, file.errorString());
        return false;
    }
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > TClassListReader::MaxFileBytes) {
        if (AError)
            *AError = tr("%1 is larger than %2 MB.").arg(AFileName).arg(TClassListReader::MaxFileBytes >> 20);
        return false;
    }
    // The bytes are kept so that SheetChanged can read another sheet without reopening the file.
    FBytes = file.readAll();
    FFileName = QFileInfo(AFileName).fileName();
    if (!TClassListReader::ReadBytes(FBytes, FFileName, 0, FBook, AError))
        return false;
    // A file never starts with generated PINs.
    Loaded(false);
    return true;
}

bool TdlgClassListImport::LoadText(const QString &AText, bool AGeneratePINs, QString *AError) {
    // Clearing FBytes makes SheetChanged ignore the sheet box for pasted text.
    FBytes.clear();
    FFileName.clear();
    FBook = {};
    if (!TClassListReader::ParseText(AText, FBook.Table, &FBook.Delimiter, AError))
        return false;
    Loaded(AGeneratePINs);
    return true;
}

void TdlgClassListImport::Loaded(bool AGeneratePINs) {
    // Filling the sheet box fires currentIndexChanged; FFilling makes SheetChanged return at once.
    FFilling = true;
    cboSheet->clear();
    cboSheet->addItems(FBook.SheetNames);
    cboSheet->setCurrentIndex(FBook.Sheet);
    FFilling = false;
    const bool sheets = FBook.SheetNames.size() > 1;
    // The sheet box and its label show only when there are two or more sheets.
    cboSheet->setVisible(sheets);
    lblSheet->setVisible(sheets);

    QString source = FFileName.isEmpty() ? tr("Pasted text") : FFileName;
    if (FBook.Format == TClassListBook::fmtText) {
        // Any other delimiter, including none, is described as one column.
        const QString delimiter = FBook.Delimiter == u'\t'  ? tr("tab")
                                  : FBook.Delimiter == u';' ? tr("semicolon")
                                  : FBook.Delimiter == u',' ? tr("comma")
                                                            : tr("one column");
        // With an encoding reported, the brackets hold the encoding and the delimiter; without
        // one, only the delimiter.
        source = FBook.Encoding.isEmpty() ? tr("%1 (%2)").arg(source, delimiter)
                                          : tr("%1 (%2, %3)").arg(source, FBook.Encoding, delimiter);
    }
    lblSource->setText(source);

    // Guess replaces every column choice, so a new sheet starts from fresh guesses rather than the
    // previous choices.
    FColumns = TClassListImport::Guess(FBook.Table);
    // PINs are generated only when asked for and no password column was guessed; a guessed column
    // wins.
    FGeneratePINs = AGeneratePINs && FColumns.Password < 0;
    FillColumnChoices();
    Recompute();
}

void TdlgClassListImport::FillColumnChoices() {
    FFilling = true;
    // Set under FFilling, so this does not call ChoicesChanged.
    chkHeader->setChecked(FColumns.HeaderRow);
    // Titles depend on whether the first row is a header, so the model knows it before the names are read.
    FModel->SetContent(&FBook.Table, FColumns, nullptr);
    // At least one column is offered, so the ID box has an entry even for an empty table.
    const int columns = std::max(1, FBook.Table.ColumnCount);
    cboID->clear();
    cboPassword->clear();
    cboExtraTime->clear();
    cboPassword->addItem(tr("(none)"), NoPassword);
    cboPassword->addItem(tr("(generate a 4-digit PIN for each)"), GeneratePINs);
    cboExtraTime->addItem(tr("(none)"), -1);
    // Each item's data is its column index, which ChoicesChanged reads back.
    for (int c = 0; c < columns; ++c) {
        const QString title = FModel->ColumnTitle(c);
        cboID->addItem(title, c);
        cboPassword->addItem(title, c);
        cboExtraTime->addItem(title, c);
    }
    // An index with no matching item, such as -1, leaves the box with no selection.
    cboID->setCurrentIndex(cboID->findData(FColumns.ID));
    cboPassword->setCurrentIndex(cboPassword->findData(FGeneratePINs ? GeneratePINs : FColumns.Password));
    cboExtraTime->setCurrentIndex(cboExtraTime->findData(FColumns.ExtraTime));
    FFilling = false;
}

void TdlgClassListImport::ChoicesChanged() {
    if (FFilling)
        return;
    const bool header = chkHeader->isChecked();
    FColumns.ID = cboID->currentData().toInt();
    const int password = cboPassword->currentData().toInt();
    FGeneratePINs = password == GeneratePINs;
    // Item data below zero stores -1, meaning no password column; generation is kept separately in
    // FGeneratePINs.
    FColumns.Password = password >= 0 ? password : -1;
    FColumns.ExtraTime = cboExtraTime->currentData().toInt();
    // Refilling restores each selection from FColumns by its data, so the picked columns survive
    // the header toggle.
    if (header != FColumns.HeaderRow) {
        // The choices are named by the titles, which change with the header row.
        FColumns.HeaderRow = header;
        FillColumnChoices();
    }
    Recompute();
}

void TdlgClassListImport::SheetChanged(int AIndex) {
    // Ignored while filling, for pasted text, and when the sheet already shown is chosen again.
    if (FFilling || AIndex < 0 || FBytes.isEmpty() || AIndex == FBook.Sheet)
        return;
    // Read into a local book so that a failure leaves FBook and the preview as they were.
    TClassListBook book;
    QString error;
    if (!TClassListReader::ReadBytes(FBytes, FFileName, AIndex, book, &error)) {
        // The sheet cannot be read: stay on the one shown, and say why.
        FFilling = true;
        cboSheet->setCurrentIndex(FBook.Sheet);
        FFilling = false;
        lblSummary->setText(error);
        return;
    }
    // Detach the model before FBook's table is replaced, since the model points into it.
    FModel->SetContent(nullptr, {}, nullptr);
    FBook = std::move(book);
    Loaded(false);
}

void TdlgClassListImport::Recompute() {
    // Example: 30 students, 2 refused rows and 1 blank row give "30 students to import; 2 rows
    // left out; 1 row without an ID skipped."
    FResult = TClassListImport::Apply(FBook.Table, FColumns);
    FModel->SetContent(&FBook.Table, FColumns, &FResult);
    const int students = int(FResult.Students.size());
    const int refused = int(FResult.Refused.size());
    const int duplicates = int(FResult.Duplicates.size());
    QStringList parts;
    parts.append(students == 1 ? tr("1 student to import") : tr("%1 students to import").arg(students));
    if (refused > 0)
        parts.append(refused == 1 ? tr("1 row left out") : tr("%1 rows left out").arg(refused));
    if (duplicates > 0)
        parts.append(duplicates == 1 ? tr("1 duplicate ignored")
                                     : tr("%1 duplicates ignored").arg(duplicates));
    if (FResult.BlankRows > 0)
        parts.append(FResult.BlankRows == 1 ? tr("1 row without an ID skipped")
                                            : tr("%1 rows without an ID skipped").arg(FResult.BlankRows));
    lblSummary->setText(parts.join(QStringLiteral("; ")) + u'.');
    QString leftOut = TClassListImport::RefusedText(FResult.Refused, 200);
    const QString dupText = TClassListImport::DuplicatesText(FResult.Duplicates, 200);
    // Duplicates follow the refused rows under their own heading; the newline is added only when
    // refused text comes first.
    if (!dupText.isEmpty())
        leftOut +=
            (leftOut.isEmpty() ? QString() : QStringLiteral("\n")) + tr("Duplicates:") + u'\n' + dupText;
    memLeftOut->setPlainText(leftOut);
    // The box is hidden when nothing was left out.
    memLeftOut->setVisible(!leftOut.isEmpty());
    // Import needs at least one student.
    btnOK->setEnabled(students > 0);
    grdPreview->resizeColumnsToContents();
    // Columns are fitted to their contents, then capped at 220 pixels.
    for (int c = 0; c < FModel->columnCount(); ++c)
        grdPreview->setColumnWidth(c, std::min(grdPreview->columnWidth(c), 220));
}

// True only when the dialog closes through Import.
bool TdlgClassListImport::Execute() { return exec() == QDialog::Accepted; }
