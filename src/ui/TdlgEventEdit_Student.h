// Edits the password and, with accommodations, the extra time and personal window of one or more students.
#pragma once

#include "data/TDO_Event.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// Works on its own copies. With several students a field whose values differ shows as mixed (an empty box
// with a placeholder, lists at "--", "Deferred" partly ticked) and is applied only when the user edits it;
// fields the user leaves alone keep each student's own value.
class TdlgEventEdit_Student : public QDialog {
    Q_OBJECT
public:
    explicit TdlgEventEdit_Student(QWidget *AParent = nullptr);

    // True when closed with "OK"; then Students() holds the edited copies in the given order. No students
    // given: one new blank student.
    bool Execute(const std::vector<const TDO_Event_StudentEntry *> &AStudents, bool AIncludeAccommodations);
    // The first half of Execute, without running the dialog (tests show it with open()).
    void Prepare(const std::vector<const TDO_Event_StudentEntry *> &AStudents, bool AIncludeAccommodations);

    // The event's own duration limit in minutes (0: none), for the total shown beside the extra time. Set
    // before Execute.
    void SetEventDurationLimit(int AMinutes) { FEventDurationLimit = AMinutes; }
    // The line beside the extra time: the event's limit plus the extra time, as it applies to the students.
    QString ExtraTimeTotalText() const;

    const TDO_Event_StudentEntries &Students() const { return FStudents; }
    bool IncludeAccommodations() const { return FIncludeAccommodations; }

    // Whether the user changed the personal window (Deferred or a picker): the caller protects started
    // students.
    bool WindowEdited() const { return FWindowEdited; }

    // The marker of a list whose students differ.
    static QString MixedItemText() { return QStringLiteral("--"); }

private:
    // The form in three parts: identity fields, the accommodation block, the buttons.
    void BuildIdentity();
    void BuildAccommodations();
    void BuildButtons();
    void FillControls();
    void FillPickers();
    void Validate();
    void PasswordEdited(const QString &AText);
    void DurationEdited();
    void DeferredClicked();
    void PickerEdited(bool AOpen);
    TDateTime PickerUTC(bool AOpen) const;
    void SetPickersEnabled(bool AEnabled);
    void ShowExtraTimeTotal();

    TDO_Event_StudentEntries FStudents;
    bool FIncludeAccommodations = false;
    bool FUpdatingUI = false;
    bool FWindowEdited = false;
    int FEventDurationLimit = 0;

    QLabel *lblID = nullptr;
    QLineEdit *txtID = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLabel *lblPasswordNote = nullptr;
    QWidget *grpAccommodations = nullptr;
    QLabel *lblDuration = nullptr;
    QComboBox *cbDays = nullptr;
    QComboBox *cbHours = nullptr;
    QComboBox *cbMinutes = nullptr;
    QLabel *lblExtraTime = nullptr;
    QLabel *lblExtraTimeTotal = nullptr;
    QCheckBox *chkDeferred = nullptr;
    QLabel *lblOpen = nullptr;
    QDateEdit *dtOpenDate = nullptr;
    QTimeEdit *tmOpenTime = nullptr;
    QLabel *lblClose = nullptr;
    QDateEdit *dtCloseDate = nullptr;
    QTimeEdit *tmCloseTime = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOK = nullptr;
};
