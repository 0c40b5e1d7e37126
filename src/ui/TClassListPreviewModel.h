// The import preview's grid: the first rows of a class list with the role of each column in its title and,
// in a last column, what becomes of each row.
#pragma once

#include "import/TClassListImport.h"

#include <QAbstractTableModel>
#include <QHash>

class TClassListPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows shown at most; the import itself takes every row.
    static constexpr int MaxPreviewRows = 200;

    explicit TClassListPreviewModel(QObject *AParent = nullptr);

    // The table, the column choice and its outcome are borrowed and must outlive the model (or be replaced).
    void SetContent(const TClassListTable *ATable, const TClassListColumns &AColumns,
                    const TClassListImportResult *AResult);

    // "A", "B", ..., "Z", "AA", as spreadsheets name columns.
    static QString ColumnLetters(int AColumn);
    // The title a column goes by in the choices: its letter, and its heading when the first row is one.
    QString ColumnTitle(int AColumn) const;
    int ResultColumn() const { return FColumnCount; }

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;

private:
    const TClassListRow *RowAt(int ARow) const;
    QString Outcome(int ARowNumber) const;

    const TClassListTable *FTable = nullptr;
    const TClassListImportResult *FResult = nullptr;
    TClassListColumns FColumns;
    int FFirst = 0; // the first data row (1 when the first row holds titles)
    int FColumnCount = 0;
    QHash<int, QString> FOutcomes; // by row number, for rows that are not imported as they stand
};
