/*
 * Edits one or several student entries of an event at once. Prepare clones the given entries into
 * FStudents and FillControls shows each value, with "--", an empty password with a placeholder or
 * a partly checked box where the students differ. Each edit handler then writes the control's
 * value into every entry of FStudents and calls Validate, which marks the labels and enables OK.
 * FUpdatingUI is raised while controls are filled in code, so the handlers ignore the signals that
 * filling causes.
 */
#include "TdlgEventEdit_Student.h"

#include "ui/TUiStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fills a list with values 0 to ALast in steps of AStep, shown as two digits with the number as
// item data; for example last 55 and step 5 gives "00", "05" up to "55", twelve entries.
QComboBox *MakeList(QWidget *AParent, const char *AName, int ALast, int AStep) {
    auto *list = new QComboBox(AParent);
    list->setObjectName(QLatin1String(AName));
    for (int v = 0; v <= ALast; v += AStep)
        list->addItem(QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')), v);
    return list;
}

// Selects the entry holding AValue, or "00" when there is none; with AMixed the "--" entry in front.
void SelectListValue(QComboBox *AList, int AValue, bool AMixed) {
    // The "--" entry is told apart by its data of -1, since every real entry holds zero or more.
    const bool hasMixed = AList->count() > 0 && AList->itemData(0).toInt() < 0;
    if (AMixed && !hasMixed)
        AList->insertItem(0, TdlgEventEdit_Student::MixedItemText(), -1);
    if (!AMixed && hasMixed)
        AList->removeItem(0);
    if (AMixed) {
        AList->setCurrentIndex(0);
        return;
    }
    const int i = AList->findData(AValue);
    // A value that has no entry, such as 7 in the five-minute list, shows as "00" while the
    // student's stored value stays as it was until a list is edited.
    AList->setCurrentIndex(i >= 0 ? i : 0);
}

// Red for invalid input; the property lets tests read the state without comparing colours.
void SetAlert(QLabel *ALabel, bool AAlert) {
    TUiStyle::SetTextColor(ALabel, AAlert ? TUiColor::TextInvalid : TUiColor::Text);
    ALabel->setProperty("alert", AAlert);
}

// Clamps the -1 of a "--" entry to 0, so a mixed list counts as zero in a sum.
int ListValue(const QComboBox *AList) { return std::max(AList->currentData().toInt(), 0); }

} // namespace

TdlgEventEdit_Student::TdlgEventEdit_Student(QWidget *AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("dlgEventEdit_Student"));
    setWindowTitle(tr("Edit Student"));
    // A fixed-size frame with title and close button only; the layout's SetFixedSize below sets
    // the actual size.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    TUiStyle::ApplyWindowBackground(this);

    BuildIdentity();
    BuildAccommodations();
    BuildButtons();

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->addWidget(lblID, 0, 0);
    form->addWidget(txtID, 0, 1);
    form->addWidget(lblPassword, 1, 0);
    form->addWidget(txtPassword, 1, 1);
    form->addWidget(lblPasswordNote, 1, 2);
    // The accommodation block lines its labels up with the ones above.
    form->addWidget(grpAccommodations, 2, 0, 1, 3);
    form->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->addLayout(form);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // The fixed size follows the layout, so the window shrinks when the accommodation block is
    // hidden and grows when it is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtPassword, &QLineEdit::textEdited, this, &TdlgEventEdit_Student::PasswordEdited);
    // currentIndexChanged also fires while SelectListValue changes a list; DurationEdited ignores
    // those calls through FUpdatingUI.
    for (QComboBox *list : {cbDays, cbHours, cbMinutes})
        connect(list, &QComboBox::currentIndexChanged, this, &TdlgEventEdit_Student::DurationEdited);
    connect(chkDeferred, &QCheckBox::clicked, this, &TdlgEventEdit_Student::DeferredClicked);
    // Each open or close picker reports which of the two times changed.
    connect(dtOpenDate, &QDateEdit::dateChanged, this, [this] { PickerEdited(true); });
    connect(tmOpenTime, &QTimeEdit::timeChanged, this, [this] { PickerEdited(true); });
    connect(dtCloseDate, &QDateEdit::dateChanged, this, [this] { PickerEdited(false); });
    connect(tmCloseTime, &QTimeEdit::timeChanged, this, [this] { PickerEdited(false); });
}

void TdlgEventEdit_Student::BuildIdentity() {
    lblID = new QLabel(tr("Student ID"), this);
    lblID->setObjectName(QStringLiteral("lblID"));
    txtID = new QLineEdit(this);
    txtID->setObjectName(QStringLiteral("txtID"));
    // The ID is shown but never edited here; Validate only checks that it is not empty.
    txtID->setReadOnly(true);
    txtID->setMinimumWidth(240);
    lblID->setBuddy(txtID);

    lblPassword = new QLabel(tr("Password"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    lblPassword->setBuddy(txtPassword);
    lblPasswordNote = new QLabel(tr("(optional)"), this);
    lblPasswordNote->setObjectName(QStringLiteral("lblPasswordNote"));
    // Disabled so the note appears dimmed beside the password.
    lblPasswordNote->setEnabled(false);
}

void TdlgEventEdit_Student::BuildAccommodations() {
    grpAccommodations = new QWidget(this);
    grpAccommodations->setObjectName(QStringLiteral("grpAccommodations"));
    lblDuration = new QLabel(tr("Duration LIMIT"), grpAccommodations);
    lblDuration->setObjectName(QStringLiteral("lblDuration"));
    // Days 0 to 14, hours 0 to 23 and minutes 0 to 55 in fives, so the largest extra time is
    // 14·1440 + 23·60 + 55 = 21595 minutes.
    cbDays = MakeList(grpAccommodations, "cbDays", 14, 1);
    cbHours = MakeList(grpAccommodations, "cbHours", 23, 1);
    cbMinutes = MakeList(grpAccommodations, "cbMinutes", 55, 5);
    auto *durationRow = new QHBoxLayout;
    durationRow->setContentsMargins(0, 0, 0, 0);
    const std::pair<QComboBox *, QString> lists[] = {
        {cbDays, tr("Days")}, {cbHours, tr("Hours")}, {cbMinutes, tr("Minutes")}};
    for (const auto &[list, caption] : lists) {
        auto *label = new QLabel(caption, grpAccommodations);
        label->setBuddy(list);
        durationRow->addWidget(list);
        durationRow->addWidget(label);
        durationRow->addSpacing(6);
    }
    durationRow->addStretch(1);
    // The lists add to the event's limit; an instructor who typed the total would double it.
    lblExtraTime = new QLabel(tr("Extra time, added to the event's duration limit"), grpAccommodations);
    lblExtraTime->setObjectName(QStringLiteral("lblExtraTime"));
    lblExtraTimeTotal = new QLabel(grpAccommodations);
    lblExtraTimeTotal->setObjectName(QStringLiteral("lblExtraTimeTotal"));
    // Plain text so the total line is shown literally, never as rich text.
    lblExtraTimeTotal->setTextFormat(Qt::PlainText);
    auto *extraRow = new QHBoxLayout;
    extraRow->setContentsMargins(0, 0, 0, 0);
    extraRow->addWidget(lblExtraTime);
    extraRow->addSpacing(12);
    extraRow->addWidget(lblExtraTimeTotal);
    extraRow->addStretch(1);

    chkDeferred = new QCheckBox(tr("Deferred"), grpAccommodations);
    chkDeferred->setObjectName(QStringLiteral("chkDeferred"));
    chkDeferred->setToolTip(tr("The students get their own question OPEN and CLOSE times (local time)."));
    // Builds one date and time pair; the references write the new widgets straight into the
    // members passed in.
    auto makePickers = [this](const char *ADateName, const char *ATimeName, QDateEdit *&ADate,
                              QTimeEdit *&ATime) {
        ADate = new QDateEdit(grpAccommodations);
        ADate->setObjectName(QLatin1String(ADateName));
        ADate->setCalendarPopup(true);
        ADate->setDisplayFormat(QStringLiteral("MMM d, yyyy"));
        ATime = new QTimeEdit(grpAccommodations);
        ATime->setObjectName(QLatin1String(ATimeName));
        ATime->setDisplayFormat(QStringLiteral("HH:mm"));
    };
    makePickers("dtOpenDate", "tmOpenTime", dtOpenDate, tmOpenTime);
    makePickers("dtCloseDate", "tmCloseTime", dtCloseDate, tmCloseTime);
    lblOpen = new QLabel(tr("Question OPEN"), grpAccommodations);
    lblOpen->setObjectName(QStringLiteral("lblOpen"));
    lblOpen->setBuddy(dtOpenDate);
    lblClose = new QLabel(tr("Question CLOSE"), grpAccommodations);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    lblClose->setBuddy(dtCloseDate);

    auto *acc = new QGridLayout(grpAccommodations);
    acc->setContentsMargins(0, 0, 0, 0);
    acc->setHorizontalSpacing(8);
    acc->addWidget(lblDuration, 0, 0);
    acc->addLayout(durationRow, 0, 1, 1, 3);
    acc->addLayout(extraRow, 1, 1, 1, 3);
    acc->addWidget(chkDeferred, 2, 1, 1, 3);
    acc->addWidget(lblOpen, 3, 0);
    acc->addWidget(dtOpenDate, 3, 1);
    acc->addWidget(tmOpenTime, 3, 2);
    acc->addWidget(lblClose, 4, 0);
    acc->addWidget(dtCloseDate, 4, 1);
    acc->addWidget(tmCloseTime, 4, 2);
    acc->setColumnStretch(3, 1);
}

void TdlgEventEdit_Student::BuildButtons() {
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Not an auto-default button, so Enter in the fields goes to OK, the default button.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(90);
    TUiStyle::SetButtonFace(btnOK, TUiColor::ActionBlue, TUiColor::ActionDisabledLight);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// True only when the dialog was accepted; the edited copies stay in FStudents.
bool TdlgEventEdit_Student::Execute(const std::vector<const TDO_Event_StudentEntry *> &AStudents,
                                    bool AIncludeAccommodations) {
    Prepare(AStudents, AIncludeAccommodations);
    return exec() == QDialog::Accepted;
}

void TdlgEventEdit_Student::Prepare(const std::vector<const TDO_Event_StudentEntry *> &AStudents,
                                    bool AIncludeAccommodations) {
    FIncludeAccommodations = AIncludeAccommodations;
    FWindowEdited = false;
    FStudents.clear();
    // Reserves at least one slot because an empty or all-null input still gets one blank entry.
    FStudents.reserve(std::max<size_t>(AStudents.size(), 1));
    for (const TDO_Event_StudentEntry *s : AStudents) {
        // Null pointers in the input are skipped.
        if (s)
            FStudents.push_back(s->Clone());
    }
    if (FStudents.empty())
        FStudents.push_back(std::make_unique<TDO_Event_StudentEntry>());
    FillControls();
    // Sets the label marks and the OK button for the values just shown.
    Validate();
    // A single student starts at the ID field; several start at the password, since the ID field
    // is then disabled.
    if (FStudents.size() == 1)
        txtID->setFocus();
    else
        txtPassword->setFocus();
}

void TdlgEventEdit_Student::FillControls() {
    FUpdatingUI = true;
    const TDO_Event_StudentEntry &first = *FStudents.front();
    const bool several = FStudents.size() > 1;
    // True when the getter gives the same value for every entry as for the first.
    auto allSame = [this](auto AGet) {
        return std::all_of(FStudents.begin(), FStudents.end(),
                           [&](const auto &s) { return AGet(*s) == AGet(*FStudents.front()); });
    };

    // With several students the field shows a fixed text and is disabled; Validate still tests the
    // first entry's ID.
    txtID->setText(several ? tr("Multiple students") : first.ID());
    txtID->setEnabled(!several);

    const bool samePassword = allSame([](const TDO_Event_StudentEntry &s) { return s.Password(); });
    // Differing passwords show an empty field with a placeholder; typing any text then sets that
    // one password for all.
    txtPassword->setText(samePassword ? first.Password() : QString());
    txtPassword->setPlaceholderText(samePassword ? QString() : tr("(different for each student)"));

    grpAccommodations->setVisible(FIncludeAccommodations);
    const bool sameMinutes =
        allSame([](const TDO_Event_StudentEntry &s) { return s.Accomodation_Time_InMinutes(); });
    // The stored minutes are split over the three lists; for example 1565 gives 1 day, (1565 mod
    // 1440) / 60 = 2 hours and 1565 mod 60 = 5 minutes.
    const int minutes = first.Accomodation_Time_InMinutes();
    SelectListValue(cbDays, minutes / 1440, !sameMinutes);
    SelectListValue(cbHours, (minutes % 1440) / 60, !sameMinutes);
    SelectListValue(cbMinutes, minutes % 60, !sameMinutes);

    // Start and stop are compared as a pair, so two students must match in both times to count as
    // the same window.
    const bool sameWindow = allSame([](const TDO_Event_StudentEntry &s) {
        return std::make_pair(s.AvailabilityStartUTC(), s.AvailabilityStopUTC());
    });
    if (sameWindow) {
        chkDeferred->setTristate(false);
        // Deferred is checked when either of the first student's times is set.
        chkDeferred->setChecked(first.AvailabilityStartUTC().IsSet() || first.AvailabilityStopUTC().IsSet());
    } else {
        // A partly checked box leaves the pickers disabled, because only a full check enables
        // them.
        chkDeferred->setTristate(true);
        chkDeferred->setCheckState(Qt::PartiallyChecked);
    }
    FillPickers();
    SetPickersEnabled(chkDeferred->checkState() == Qt::Checked);
    ShowExtraTimeTotal();
    FUpdatingUI = false;
}

QString TdlgEventEdit_Student::ExtraTimeTotalText() const {
    // A limit of zero or less shows the no-limit text; for example limit 60 and extra 15 give "=
    // 75 minutes in total (event 60 + extra 15)".
    if (FEventDurationLimit <= 0)
        return tr("(the event has no duration limit)");
    const int extra = FStudents.front()->Accomodation_Time_InMinutes();
    const bool same = std::all_of(FStudents.begin(), FStudents.end(), [extra](const auto &AStudent) {
        return AStudent->Accomodation_Time_InMinutes() == extra;
    });
    if (!same)
        return tr("(total differs per student)");
    return tr("= %1 minutes in total (event %2 + extra %3)")
        .arg(FEventDurationLimit + extra)
        .arg(FEventDurationLimit)
        .arg(extra);
}

void TdlgEventEdit_Student::ShowExtraTimeTotal() { lblExtraTimeTotal->setText(ExtraTimeTotalText()); }

void TdlgEventEdit_Student::FillPickers() {
    // The previous flag is restored rather than cleared, since FillControls calls this with the
    // flag already raised and DeferredClicked calls it without.
    const bool wasUpdating = FUpdatingUI;
    FUpdatingUI = true;
    const TDO_Event_StudentEntry &first = *FStudents.front();
    // An unset value shows today at midnight, but stays unset (label red) until the picker is edited.
    auto show = [](TDateTime AUTC, QDateEdit *ADate, QTimeEdit *ATime) {
        if (AUTC.IsSet()) {
            const TDateTime local = AUTC.UTCToLocal();
            ADate->setDate(local.Date());
            ATime->setTime(local.Time());
        } else {
            ADate->setDate(TClock::NowLocal().Date());
            ATime->setTime(QTime(0, 0));
        }
        // The "unset" property is what PickerUTC and PickerEdited read; the shown date alone
        // cannot tell an unset time from today at midnight.
        ADate->setProperty("unset", !AUTC.IsSet());
    };
    show(first.AvailabilityStartUTC(), dtOpenDate, tmOpenTime);
    show(first.AvailabilityStopUTC(), dtCloseDate, tmCloseTime);
    FUpdatingUI = wasUpdating;
}

TDateTime TdlgEventEdit_Student::PickerUTC(bool AOpen) const {
    const QDateEdit *date = AOpen ? dtOpenDate : dtCloseDate;
    const QTimeEdit *time = AOpen ? tmOpenTime : tmCloseTime;
    // A picker still marked unset gives an unset TDateTime; otherwise the local date and time are
    // turned into UTC.
    if (date->property("unset").toBool())
        return TDateTime();
    return TDateTime::FromDateAndTime(date->date(), time->time()).LocalToUTC();
}

void TdlgEventEdit_Student::SetPickersEnabled(bool AEnabled) {
    // The labels are disabled along with the pickers, so the red mark and the fields dim together.
    for (QWidget *w : std::initializer_list<QWidget *>{lblOpen, dtOpenDate, tmOpenTime, lblClose, dtCloseDate,
                                                       tmCloseTime})
        w->setEnabled(AEnabled);
}

void TdlgEventEdit_Student::PasswordEdited(const QString &AText) {
    if (FUpdatingUI)
        return;
    // Every selected student gets the typed password, and the placeholder for differing passwords
    // no longer applies.
    for (auto &s : FStudents)
        s->SetPassword(AText);
    txtPassword->setPlaceholderText(QString());
    Validate();
}

void TdlgEventEdit_Student::DurationEdited() {
    if (FUpdatingUI || !FIncludeAccommodations)
        return;
    // The first edit of mixed lists turns every "--" into "00": from now on they hold one value for all.
    FUpdatingUI = true;
    for (QComboBox *list : {cbDays, cbHours, cbMinutes}) {
        if (list->count() > 0 && list->itemData(0).toInt() < 0) {
            // A list that showed "--" is set to its first real entry, "00", after the removal; a
            // list with a real choice keeps it.
            const bool showedMixed = list->currentIndex() == 0;
            list->removeItem(0);
            if (showedMixed)
                list->setCurrentIndex(0);
        }
    }
    // The flag drops only after the lists are cleaned, so the index changes above do not re-enter
    // this handler.
    FUpdatingUI = false;
    // Example: 1 day, 2 hours and 05 give 1440 + 120 + 5 = 1565 minutes, written to every student.
    const int minutes = ListValue(cbDays) * 1440 + ListValue(cbHours) * 60 + ListValue(cbMinutes);
    for (auto &s : FStudents)
        s->SetAccomodation_Time_InMinutes(minutes);
    ShowExtraTimeTotal();
    Validate();
}

void TdlgEventEdit_Student::DeferredClicked() {
    if (FUpdatingUI || !FIncludeAccommodations)
        return;
    // Once clicked, the box holds one state for all the students.
    const bool checked = chkDeferred->checkState() != Qt::Unchecked;
    FUpdatingUI = true;
    chkDeferred->setTristate(false);
    chkDeferred->setChecked(checked);
    FUpdatingUI = false;
    FWindowEdited = true;
    // Checking takes whatever the pickers hold; a picker still marked unset gives an unset time,
    // which Validate then marks red. Unchecking clears both times.
    const TDateTime start = checked ? PickerUTC(true) : TDateTime();
    const TDateTime stop = checked ? PickerUTC(false) : TDateTime();
    for (auto &s : FStudents) {
        s->SetAvailabilityStartUTC(start);
        s->SetAvailabilityStopUTC(stop);
    }
    SetPickersEnabled(checked);
    // Refills the pickers from the first student, whose times now match every other student's.
    FillPickers();
    Validate();
}

void TdlgEventEdit_Student::PickerEdited(bool AOpen) {
    if (FUpdatingUI)
        return;
    (AOpen ? dtOpenDate : dtCloseDate)->setProperty("unset", false);
    // Times are written to the students only while Deferred is fully checked; otherwise only the
    // picker's unset mark changes.
    if (FIncludeAccommodations && chkDeferred->checkState() == Qt::Checked) {
        FWindowEdited = true;
        const TDateTime value = PickerUTC(AOpen);
        for (auto &s : FStudents) {
            if (AOpen)
                s->SetAvailabilityStartUTC(value);
            else
                s->SetAvailabilityStopUTC(value);
        }
    }
    Validate();
}

void TdlgEventEdit_Student::Validate() {
    // Judges the first entry only.
    const TDO_Event_StudentEntry &first = *FStudents.front();
    bool valid = true;
    bool idBad = first.ID().isEmpty();
    bool openBad = false;
    bool closeBad = false;
    if (FIncludeAccommodations && chkDeferred->checkState() == Qt::Checked) {
        const TDateTime start = first.AvailabilityStartUTC();
        const TDateTime stop = first.AvailabilityStopUTC();
        // A time of zero milliseconds or less counts as not set.
        openBad = start.MSecs() <= 0;
        closeBad = stop.MSecs() <= 0;
        // The order is judged once both are set; an unset one is already marked.
        if (!openBad && !closeBad && stop < start)
            openBad = closeBad = true;
    }
    valid = !idBad && !openBad && !closeBad;
    SetAlert(lblID, idBad);
    SetAlert(lblOpen, openBad);
    SetAlert(lblClose, closeBad);
    // OK is enabled only when the ID and, when they are checked, both times are valid.
    btnOK->setEnabled(valid);
}
