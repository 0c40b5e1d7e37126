/*
 * Creates a new event or edits an existing one: its name and password, the open and close times,
 * an optional duration limit, the question PDF, the upload limits and the students. The change
 * handlers write into FEvent under the FUpdatingUI guard and call Validate, which colours the
 * captions and enables the main button. Prepare loads the event, or defaults for a new one; a new
 * event then waits for the fee reply, and a failed fee request closes the dialog. The main button
 * checks the event, then pays for a new event or confirms the removal of started students on an
 * update, and hands the request to TFlow_EventSave. SaveSettled handles each outcome. FSavedEvent
 * is the snapshot that close and removal checks compare against.
 */
#include "TdlgEventAddEdit.h"

#include "TavixDeployment.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Config_Payment.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "data/TzovPayment_Stripe_Data_BaseResponse.h"
#include "flow/TFlowAgent.h"
#include "flow/TFlow_EventSave.h"
#include "net/TAgent_Client_Customer.h"
#include "net/TAgent_Client_Event.h"
#include "ui/TBrandingStrip.h"
#include "ui/TBusyIndicator.h"
#include "ui/TDialogLook.h"
#include "ui/TShowHideButton.h"
#include "ui/TTransferProgress.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "ui/TUploadLimits.h"
#include "ui/TdlgCouponCode_PaymentInformation.h"
#include "ui/TdlgPaymentReceipt_EventCreate.h"
#include "ui/TdlgSelectPaymentMethod.h"
#include "ui/TdlgStripe_CardPaymentInformation.h"
#include "ui/TframeEventStudents.h"
#include "ui/TfrmDocumentViewer.h"
#include "util/TLocaleText.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Each entry shows its number as two zero-padded digits and carries the number itself as item
// data, which is what SelectNumber and DurationListChanged use. For example, 0 to 55 in steps of 5
// gives the twelve entries "00", "05", up to "55".
QComboBox *NumberList(QWidget *AParent, const char *AName, int AFirst, int ALast, int AStep) {
    auto *box = new QComboBox(AParent);
    box->setObjectName(QLatin1String(AName));
    for (int n = AFirst; n <= ALast; n += AStep)
        box->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), n);
    return box;
}

// Selects the entry whose number is AValue; "00" when there is none.
void SelectNumber(QComboBox *ABox, int AValue) {
    const int index = ABox->findData(AValue);
    ABox->setCurrentIndex(index < 0 ? 0 : index);
}

// The lists are compared position by position, so the same students in another order count as a
// change.
bool SameStudents(const TDO_Event_StudentList &A, const TDO_Event_StudentList &B) {
    if (A.Count() != B.Count())
        return false;
    for (int i = 0; i < A.Count(); ++i) {
        const TDO_Event_StudentEntry &a = *A.Entries()[size_t(i)];
        const TDO_Event_StudentEntry &b = *B.Entries()[size_t(i)];
        if (a.ID() != b.ID() || a.Password() != b.Password() ||
            a.Accomodation_Time_InMinutes() != b.Accomodation_Time_InMinutes() ||
            a.AvailabilityStartUTC() != b.AvailabilityStartUTC() ||
            a.AvailabilityStopUTC() != b.AvailabilityStopUTC())
            return false;
    }
    return true;
}

// What the dialog lets the user change.
bool SameEdits(const TDO_Event &A, const TDO_Event &B) {
    // IsModified uses this; a field not compared here, such as the event ID, never makes the event
    // count as modified.
    const TDO_Event_Covid19 &a = A.Covid19();
    const TDO_Event_Covid19 &b = B.Covid19();
    return A.Name() == B.Name() && A.Password() == B.Password() &&
           a.AvailabilityStartUTC() == b.AvailabilityStartUTC() &&
           a.AvailabilityStopUTC() == b.AvailabilityStopUTC() &&
           a.DurationLimit_InMinutes() == b.DurationLimit_InMinutes() &&
           a.ResourceFilename() == b.ResourceFilename() && a.ResourceFileData() == b.ResourceFileData() &&
           a.ResourceAllowSave() == b.ResourceAllowSave() &&
           a.UploadKilobyteLimit() == b.UploadKilobyteLimit() &&
           a.UploadCountLimit() == b.UploadCountLimit() &&
           a.UploadFileExtenstions() == b.UploadFileExtenstions() && SameStudents(A.Students(), B.Students());
}

// A label that keeps its mouse presses: a press the label passed on would reach the pop-up, which closes on
// a press, before the release that fires the link. The release closes the pop-up once the link had its turn.
class TPopupLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent *AEvent) override {
        // The press goes to QLabel first and is then accepted, so it never reaches
        // TInformationPopup::mousePressEvent, which would close the pop-up before the link can
        // fire.
        QLabel::mousePressEvent(AEvent);
        AEvent->accept();
    }
    void mouseReleaseEvent(QMouseEvent *AEvent) override {
        // Guarded because the release can fire the link, whose handler closes the pop-up, and
        // WA_DeleteOnClose then deletes it. The pointer is null in that case, so close is skipped.
        QPointer<QWidget> popup = window();
        QLabel::mouseReleaseEvent(AEvent);
        if (popup)
            popup->close();
    }
};

// The pop-up of the "About duration limits and accommodations..." link; a click anywhere closes it, a click
// on the support link (or Tab to it and Enter) opens it in the browser first.
class TInformationPopup : public QFrame {
public:
    // A Qt::Popup window closes when the user clicks outside it. WA_DeleteOnClose frees it on
    // close, so ShowInformation can create a new one each time without keeping a pointer.
    explicit TInformationPopup(QWidget *AParent) : QFrame(AParent, Qt::Popup) {
        setObjectName(QStringLiteral("frmInformation"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::Box);
        TUiStyle::ApplyWindowBackground(this);
        auto *text = new TPopupLabel(this);
        text->setObjectName(QStringLiteral("lblInformationText"));
        text->setTextFormat(Qt::RichText);
        text->setTextInteractionFlags(Qt::NoTextInteraction);
        const QString support = QString::fromUtf8(TavixDeployment::support_forum_address);
        // Each translated piece is escaped before it goes into the rich-text template, so markup
        // characters in a translation show as text.
        const auto esc = [](const QString &AText) { return AText.toHtmlEscaped(); };
        text->setText(QStringLiteral("<b>%1</b> %2<br>%3<br>%4<br><br><b>%5</b> %6<br>%7<br><br>%8<br>%9")
                          .arg(esc(TdlgEventAddEdit::tr("Duration limited events")),
                               esc(TdlgEventAddEdit::tr("track time from")),
                               esc(TdlgEventAddEdit::tr("when each student downloads the question")),
                               esc(TdlgEventAddEdit::tr("until they submit answer files.")),
                               esc(TdlgEventAddEdit::tr("To set up accommodations,")),
                               esc(TdlgEventAddEdit::tr("click the")),
                               esc(TdlgEventAddEdit::tr("Show Accommodations tab, top right of table.")),
                               esc(TdlgEventAddEdit::tr("Administrators can hide accommodation details")),
                               esc(TdlgEventAddEdit::tr("from instructors, if needed."))));
        auto *see = new TPopupLabel(TdlgEventAddEdit::tr("See "), this);
        see->setTextFormat(Qt::PlainText);
        auto *link = new TPopupLabel(this);
        link->setObjectName(QStringLiteral("lblSupportLink"));
        link->setTextFormat(Qt::RichText);
        link->setText(TUiStyle::LinkHtml(support, support));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setFocusPolicy(Qt::StrongFocus);
        // The link is not opened automatically; the handler below opens it through Ui() and then
        // closes the pop-up.
        link->setOpenExternalLinks(false);
        connect(link, &QLabel::linkActivated, this, [this](const QString &ALink) {
            Ui().OpenUrl(QUrl(ALink));
            close();
        });
        auto *linkRow = new QHBoxLayout;
        linkRow->setSpacing(0);
        linkRow->addWidget(see);
        linkRow->addWidget(link);
        linkRow->addStretch(1);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->addWidget(text);
        layout->addLayout(linkRow);
        // ShowInformation gives the pop-up focus, and the proxy passes that focus on to the link,
        // so Enter opens it.
        setFocusProxy(link);
    }

protected:
    // A press on the pop-up's own area, outside the labels that accept their presses, closes it.
    void mousePressEvent(QMouseEvent *) override { close(); }
};

} // namespace

TdlgEventAddEdit::TdlgEventAddEdit(QWidget *AParent)
    : QDialog(AParent), FPaymentReqs(std::make_unique<TzovPayment_Data_PaymentRequirements>()),
      FEvent(std::make_unique<TDO_Event>()) {
    setObjectName(QStringLiteral("dlgEventAddEdit"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TUiStyle::ApplyWindowBackground(this);
    // FSave is created only after the controls are built, so nothing that runs during
    // BuildControls may call SetBusy or IsBusy, which use FSave.
    BuildControls();
    FSave = new TFlow_EventSave(this);
    connect(FSave, &TFlow_EventSave::Settled, this, &TdlgEventAddEdit::SaveSettled);
    // Shown only while a large question is on its way (Send starts it).
    connect(FSave, &TFlow_EventSave::Progress, this, [this](qint64 ADone, qint64 ATotal) {
        // The bar is shown only when Send started it for a large file; progress for smaller
        // transfers is ignored.
        if (!pnlTransfer->isHidden())
            pnlTransfer->SetBytes(ADone, ATotal);
    });
    connect(FSave, &TFlow_EventSave::CheckingStarted, this, [this](const QString &AText) {
        // The text goes on the issue line; the next Validate call replaces or hides it.
        lblIssue->setText(AText);
        lblIssue->setVisible(true);
    });
}

TdlgEventAddEdit::~TdlgEventAddEdit() { AbandonRequest(); }

// Busy covers both the separate agent used for the fee request and the reload, and the save flow.
bool TdlgEventAddEdit::IsBusy() const { return !FAgent.isNull() || FSave->IsRunning(); }

bool TdlgEventAddEdit::IsUnconfirmed() const { return FSave->IsUnconfirmed(); }

QWidget *TdlgEventAddEdit::BuildHeader() {
    QGridLayout *bandLayout = nullptr;
    QFrame *band = TUiStyle::CreateHeaderBand(this, QMargins(14, 10, 14, 8), &bandLayout);
    QLabel *logo = TUiStyle::CreateHeaderLabel(tr("Tavix"), band, 1.8, true);
    lblCaption = TUiStyle::CreateHeaderLabel(QString(), band, 1.5, true);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    QLabel *maker = TUiStyle::CreateHeaderLabel(tr("by Tavix"), band, 0.8, false, TUiColor::HeaderMakerText);
    maker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rectBrand = new TBrandingStrip(band);
    rectBrand->setObjectName(QStringLiteral("rectBrand"));
    bandLayout->addWidget(logo, 0, 0);
    bandLayout->addWidget(lblCaption, 0, 1);
    bandLayout->addWidget(maker, 0, 2);
    bandLayout->addWidget(rectBrand, 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignBottom);
    bandLayout->setColumnStretch(1, 1);
    return band;
}

QWidget *TdlgEventAddEdit::BuildEventArea() {
    pnlEvent = new QWidget(this);
    pnlEvent->setObjectName(QStringLiteral("pnlEvent"));
    lblID = new QLabel(tr("Event Code"), pnlEvent);
    lblID->setObjectName(QStringLiteral("lblID"));
    txtID = new QLineEdit(pnlEvent);
    txtID->setObjectName(QStringLiteral("txtID"));
    // Read-only; Prepare fills it only when editing, so a new event shows the placeholder.
    txtID->setReadOnly(true);
    txtID->setPlaceholderText(tr("[random]"));
    TUiStyle::ScaleFont(txtID, 1.0, true);
    lblID->setBuddy(txtID);
    lblName = new QLabel(tr("Event Name"), pnlEvent);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtName = new QLineEdit(pnlEvent);
    txtName->setObjectName(QStringLiteral("txtName"));
    lblName->setBuddy(txtName);
    lblPassword = new QLabel(tr("Password"), pnlEvent);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = new QLineEdit(pnlEvent);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    lblPassword->setBuddy(txtPassword);
    // Required is also shown by colour once validated; a screen reader needs it in words.
    txtName->setAccessibleDescription(tr("Required"));
    txtPassword->setAccessibleDescription(tr("Required"));
    btnPasswordShowHide = new TShowHideButton(txtPassword, pnlEvent);
    btnPasswordShowHide->setObjectName(QStringLiteral("btnPasswordShowHide"));

    connect(txtName, &QLineEdit::textChanged, this, &TdlgEventAddEdit::NameChanged);
    connect(txtPassword, &QLineEdit::textChanged, this, &TdlgEventAddEdit::PasswordChanged);

    auto *grid = new QGridLayout(pnlEvent);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lblID, 0, 0);
    grid->addWidget(txtID, 0, 1, 1, 2);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(txtName, 1, 1, 1, 2);
    grid->addWidget(lblPassword, 2, 0);
    grid->addWidget(txtPassword, 2, 1);
    grid->addWidget(btnPasswordShowHide, 2, 2);
    grid->setColumnStretch(1, 1);
    return pnlEvent;
}

QWidget *TdlgEventAddEdit::BuildTimingArea() {
    grpTiming = new QGroupBox(tr("Availability and Timing"), this);
    grpTiming->setObjectName(QStringLiteral("grpTiming"));
    // The lambda reads grpTiming when it is called, so grpTiming must be created before makeDate
    // is used.
    auto makeDate = [this](const char *AName) {
        auto *edit = new QDateEdit(grpTiming);
        edit->setObjectName(QLatin1String(AName));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(TLocaleText::DateEditFormat());
        return edit;
    };
    auto makeTime = [this](const char *AName) {
        auto *edit = new QTimeEdit(grpTiming);
        edit->setObjectName(QLatin1String(AName));
        edit->setDisplayFormat(TLocaleText::TimeEditFormat());
        return edit;
    };
    lblOpen = new QLabel(tr("Question OPEN"), grpTiming);
    lblOpen->setObjectName(QStringLiteral("lblOpen"));
    dtpOpenDate = makeDate("dtpOpenDate");
    dtpOpenTime = makeTime("dtpOpenTime");
    lblOpen->setBuddy(dtpOpenDate);
    lblClose = new QLabel(tr("Question CLOSE"), grpTiming);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    dtpCloseDate = makeDate("dtpCloseDate");
    dtpCloseTime = makeTime("dtpCloseTime");
    lblClose->setBuddy(dtpCloseDate);
    // The date's caption names the date; each half of a moment gets a name of its own.
    dtpOpenDate->setAccessibleName(tr("Question OPEN date"));
    dtpOpenTime->setAccessibleName(tr("Question OPEN time"));
    dtpCloseDate->setAccessibleName(tr("Question CLOSE date"));
    dtpCloseTime->setAccessibleName(tr("Question CLOSE time"));
    // The date and the time share a handler that reads both pickers, so either change recomputes
    // the whole moment.
    connect(dtpOpenDate, &QDateEdit::dateChanged, this, &TdlgEventAddEdit::OpenChanged);
    connect(dtpOpenTime, &QTimeEdit::timeChanged, this, &TdlgEventAddEdit::OpenChanged);
    connect(dtpCloseDate, &QDateEdit::dateChanged, this, &TdlgEventAddEdit::CloseChanged);
    connect(dtpCloseTime, &QTimeEdit::timeChanged, this, &TdlgEventAddEdit::CloseChanged);

    chkDurationLimit = new QCheckBox(tr("Duration LIMIT"), grpTiming);
    chkDurationLimit->setObjectName(QStringLiteral("chkDurationLimit"));
    lblDays = new QLabel(tr("Days"), grpTiming);
    // Days run from 0 to 14, hours from 0 to 23, and minutes from 0 to 55 in steps of 5.
    cboDays = NumberList(grpTiming, "cboDays", 0, 14, 1);
    lblHours = new QLabel(tr("Hours"), grpTiming);
    cboHours = NumberList(grpTiming, "cboHours", 0, 23, 1);
    lblMinutes = new QLabel(tr("Minutes"), grpTiming);
    cboMinutes = NumberList(grpTiming, "cboMinutes", 0, 55, 5);
    lblDays->setBuddy(cboDays);
    lblHours->setBuddy(cboHours);
    lblMinutes->setBuddy(cboMinutes);
    // A list reads its current entry as its name; the caption is what says which list it is.
    cboDays->setAccessibleName(tr("Duration LIMIT days"));
    cboHours->setAccessibleName(tr("Duration LIMIT hours"));
    cboMinutes->setAccessibleName(tr("Duration LIMIT minutes"));
    // Only the toggle is handled. Turning the limit on stores nothing until a list changes, and
    // the lists stand at "00" after it was turned off.
    connect(chkDurationLimit, &QCheckBox::toggled, this, &TdlgEventAddEdit::DurationCheckChanged);
    for (QComboBox *box : {cboDays, cboHours, cboMinutes})
        connect(box, &QComboBox::currentIndexChanged, this, &TdlgEventAddEdit::DurationListChanged);

    lblIssue = new QLabel(grpTiming);
    lblIssue->setObjectName(QStringLiteral("lblIssue"));
    lblIssue->setTextFormat(Qt::PlainText);
    TUiStyle::SetTextColor(lblIssue, TUiColor::TextIssue);
    lblIssue->setVisible(false);
    lblInformation = new QLabel(grpTiming);
    lblInformation->setObjectName(QStringLiteral("lblInformation"));
    lblInformation->setTextFormat(Qt::RichText);
    // The "#" target is never opened; activating the link only calls ShowInformation.
    lblInformation->setText(
        TUiStyle::LinkHtml(QStringLiteral("#"), tr("About duration limits and accommodations...")));
    lblInformation->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(lblInformation, &QLabel::linkActivated, this, &TdlgEventAddEdit::ShowInformation);

    auto *grid = new QGridLayout(grpTiming);
    grid->addWidget(lblOpen, 0, 0);
    grid->addWidget(dtpOpenDate, 0, 1);
    grid->addWidget(dtpOpenTime, 0, 2);
    grid->addWidget(lblClose, 1, 0);
    grid->addWidget(dtpCloseDate, 1, 1);
    grid->addWidget(dtpCloseTime, 1, 2);
    auto *duration = new QHBoxLayout;
    duration->addWidget(chkDurationLimit);
    duration->addStretch(1);
    // Each list comes before its caption, so the row reads as "05 Days".
    for (auto [label, box] : {std::pair{lblDays, cboDays}, {lblHours, cboHours}, {lblMinutes, cboMinutes}}) {
        duration->addWidget(box);
        duration->addWidget(label);
    }
    grid->addLayout(duration, 2, 0, 1, 3);
    grid->addWidget(lblIssue, 3, 0, 1, 3);
    grid->addWidget(lblInformation, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    return grpTiming;
}

QWidget *TdlgEventAddEdit::BuildResourceArea() {
    grpResources = new QGroupBox(tr("Resources"), this);
    grpResources->setObjectName(QStringLiteral("grpResources"));
    lblResource = new QLabel(tr("Question file PDF"), grpResources);
    lblResource->setObjectName(QStringLiteral("lblResource"));
    txtResource = new QLineEdit(grpResources);
    txtResource->setObjectName(QStringLiteral("txtResource"));
    txtResource->setReadOnly(true);
    // The filter turns a double-click on the file name into a click on the choose button.
    txtResource->installEventFilter(this);
    lblResource->setBuddy(txtResource);
    btnResource = new QPushButton(QStringLiteral("..."), grpResources);
    btnResource->setObjectName(QStringLiteral("btnResource"));
    btnResource->setAutoDefault(false);
    btnResource->setMaximumWidth(36);
    btnResource->setAccessibleName(tr("Choose question file"));
    btnResource->setToolTip(btnResource->accessibleName());
    connect(btnResource, &QPushButton::clicked, this, &TdlgEventAddEdit::btnResourceClick);
    chkAllowSave = new QCheckBox(tr("Let students save question PDF"), grpResources);
    chkAllowSave->setObjectName(QStringLiteral("chkAllowSave"));
    connect(chkAllowSave, &QCheckBox::toggled, this, &TdlgEventAddEdit::AllowSaveChanged);

    // What students may upload: the event record's own limits, which the service enforces.
    lblUploadSize = new QLabel(tr("Largest answer file"), grpResources);
    lblUploadSize->setObjectName(QStringLiteral("lblUploadSize"));
    spnUploadSize = new QSpinBox(grpResources);
    spnUploadSize->setObjectName(QStringLiteral("spnUploadSize"));
    // QSpinBox clamps a value outside this range, so a stored limit above the maximum shows as the
    // maximum.
    spnUploadSize->setRange(1, TUploadLimits::MaxMegabytes());
    spnUploadSize->setSuffix(tr(" MB"));
    lblUploadSize->setBuddy(spnUploadSize);
    lblUploadCount = new QLabel(tr("Uploads per student"), grpResources);
    lblUploadCount->setObjectName(QStringLiteral("lblUploadCount"));
    spnUploadCount = new QSpinBox(grpResources);
    spnUploadCount->setObjectName(QStringLiteral("spnUploadCount"));
    spnUploadCount->setRange(1, TUploadLimits::MaxUploadCount);
    lblUploadCount->setBuddy(spnUploadCount);
    lblUploadTypes = new QLabel(tr("Accepted files"), grpResources);
    lblUploadTypes->setObjectName(QStringLiteral("lblUploadTypes"));
    cboUploadTypes = new QComboBox(grpResources);
    cboUploadTypes->setObjectName(QStringLiteral("cboUploadTypes"));
    // A list set elsewhere shows as its own, possibly long, entry: it must not widen the dialog.
    cboUploadTypes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboUploadTypes->setMinimumContentsLength(16);
    lblUploadTypes->setBuddy(cboUploadTypes);
    // The three controls share one handler, which tells them apart by sender().
    connect(spnUploadSize, &QSpinBox::valueChanged, this, &TdlgEventAddEdit::UploadLimitsChanged);
    connect(spnUploadCount, &QSpinBox::valueChanged, this, &TdlgEventAddEdit::UploadLimitsChanged);
    connect(cboUploadTypes, &QComboBox::currentIndexChanged, this, &TdlgEventAddEdit::UploadLimitsChanged);

    auto *grid = new QGridLayout(grpResources);
    grid->addWidget(lblResource, 0, 0);
    grid->addWidget(txtResource, 0, 1);
    grid->addWidget(btnResource, 0, 2);
    grid->addWidget(chkAllowSave, 1, 1, 1, 2);
    grid->addWidget(lblUploadSize, 2, 0);
    grid->addWidget(spnUploadSize, 2, 1, Qt::AlignLeft);
    grid->addWidget(lblUploadCount, 3, 0);
    grid->addWidget(spnUploadCount, 3, 1, Qt::AlignLeft);
    grid->addWidget(lblUploadTypes, 4, 0);
    grid->addWidget(cboUploadTypes, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    return grpResources;
}

QWidget *TdlgEventAddEdit::BuildStudentArea() {
    grpStudents = new QGroupBox(tr("Students"), this);
    grpStudents->setObjectName(QStringLiteral("grpStudents"));
    frmStudents = new TframeEventStudents(grpStudents);
    frmStudents->setObjectName(QStringLiteral("frmStudents"));
    // Student changes do not run the validation: the main button checks the students itself.
    connect(frmStudents, &TframeEventStudents::AccommModeChanged, this,
            [this](TAccommMode AMode) { FAccommMode = AMode; });
    auto *layout = new QVBoxLayout(grpStudents);
    layout->addWidget(frmStudents);
    return grpStudents;
}

void TdlgEventAddEdit::BuildControls() {
    QWidget *band = BuildHeader();

    auto *left = new QVBoxLayout;
    left->addWidget(BuildEventArea());
    left->addWidget(BuildTimingArea());
    left->addWidget(BuildResourceArea());
    left->addStretch(1);

    auto *areas = new QHBoxLayout;
    areas->setContentsMargins(16, 12, 16, 6);
    areas->addLayout(left, 0);
    // The student area takes stretch 1 and the left column 0, so extra width goes to the students.
    areas->addWidget(BuildStudentArea(), 1);

    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    btnMain = new QPushButton(this);
    btnMain->setObjectName(QStringLiteral("btnMain"));
    // With autoDefault off, Enter in a field does not press the main button.
    btnMain->setAutoDefault(false);
    btnMain->setMinimumWidth(120);
    TUiStyle::SetButtonFace(btnMain, TUiColor::ActionBlue, TUiColor::ActionDisabledLight);
    connect(btnMain, &QPushButton::clicked, this, &TdlgEventAddEdit::btnMainClick);
    aniBusy = new TBusyIndicator(this);
    aniBusy->setObjectName(QStringLiteral("aniBusy"));
    pnlTransfer = new TTransferProgress(this);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 6, 16, 14);
    buttons->addWidget(aniBusy);
    buttons->addWidget(pnlTransfer, 2);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnMain);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(areas, 1);
    layout->addLayout(buttons);
    // Only a starting size; unlike the coupon dialog this one can be resized.
    resize(900, 560);

    // The visual order, the students' own controls included (a compound widget in the chain would swallow
    // the focus).
    QList<QWidget *> order{txtID,        txtName,       txtPassword,    btnPasswordShowHide, dtpOpenDate,
                           dtpOpenTime,  dtpCloseDate,  dtpCloseTime,   chkDurationLimit,    cboDays,
                           cboHours,     cboMinutes,    lblInformation, txtResource,         btnResource,
                           chkAllowSave, spnUploadSize, spnUploadCount, cboUploadTypes};
    // TabChain supplies the student frame's inner controls, so each one gets its own place in the
    // chain.
    order << frmStudents->TabChain() << btnClose << btnMain;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TdlgEventAddEdit::showEvent(QShowEvent *AEvent) {
    QDialog::showEvent(AEvent);
    // The first field a person fills, not the read-only code above it.
    if (!AEvent->spontaneous())
        txtName->setFocus();
}

QString TdlgEventAddEdit::Text_DiscardQuestion() {
    return tr("The changes to this event have not been sent to the server and will be lost.\nProceed?");
}

QString TdlgEventAddEdit::Text_Unconfirmed(TOperationMode AOperation) {
    return AOperation == omAdd ? tr("The event may have been created and paid. Press Create Event again to "
                                    "find out: the same "
                                    "request is sent again, and it is never paid twice.")
                               : tr("The changes may have been stored. Press Update Event again to find out: "
                                    "the same request "
                                    "is sent again.");
}

QString TdlgEventAddEdit::Text_CloseUnconfirmedQuestion(TOperationMode AOperation) {
    return AOperation == omAdd
               ? tr("The service has not confirmed this event: it may have been created and paid. If you "
                    "close now, look for it under View / Edit Event before creating it again.\nClose anyway?")
               : tr("The service has not confirmed these changes: they may or may not have been stored.\n"
                    "Close anyway?");
}

QString TdlgEventAddEdit::Text_QuestionUnreadable() {
    return tr("Students could not open this question file.");
}

QString TdlgEventAddEdit::Text_ChangedElsewhere() {
    return tr("This event was changed elsewhere since you opened it.");
}

QString TdlgEventAddEdit::Text_ReloadQuestion() {
    return tr("Reload the event as it is stored now? The changes made in this window will be lost.");
}

QString TdlgEventAddEdit::Text_RemoveStartedQuestion(const QStringList &AStudentIDs) {
    // %n picks the plural form from the count and %1 takes the joined IDs; {"A1", "B2"} gives a
    // count of 2 and "A1, B2".
    return tr("Remove %n student(s) who already started: %1?", nullptr, int(AStudentIDs.size()))
        .arg(AStudentIDs.join(QStringLiteral(", ")));
}

void TdlgEventAddEdit::Prepare(TDO_ClientConfig &AClientConfig, const TDO_Event *AEvent,
                               const QByteArray &AETag) {
    // The steps run in order. Earlier requests are dropped, the tag and removal lists are reset,
    // and FOperation is set before WriteControls, which reads it.
    AbandonRequest();
    FClientConfig = &AClientConfig;
    FETag = AETag;
    FConfirmedRemovals.clear();
    FUploadedIDs.clear();
    // Only events that carry their upload list provide IDs here, each kept once regardless of
    // case. RemovedStartedStudents treats these students as started.
    if (const auto *withUploads = dynamic_cast<const TDO_Event_WithUploadedList *>(AEvent)) {
        for (const auto &upload : withUploads->Uploads())
            if (!FUploadedIDs.contains(upload->StudentID(), Qt::CaseInsensitive))
                FUploadedIDs.append(upload->StudentID());
    }
    TDialogLook::ApplyBranding(*rectBrand, AClientConfig);
    if (AEvent) {
        FEvent->Duplicate(*AEvent);
    } else {
        FEvent->Initialize();
        // The record's own defaults (1000 KB, no file types) refuse an ordinary scanned answer; a new event
        // starts with room for one and accepts the usual documents and images.
        TDO_Event_Covid19 &settings = FEvent->Covid19();
        settings.SetUploadKilobyteLimit(
            qint32(TUploadLimits::DefaultMegabytes * TDO_Event_Covid19::BytesPerUploadKilobyte));
        // A new event starts with the last file-type choice.
        settings.SetUploadFileExtenstions(TUploadLimits::FileTypeChoices().constLast().Extensions);
    }
    FOperation = AEvent ? omEdit : omAdd;
    FAccommMode = amHide;
    FPaymentReqs->Initialize();
    FSucceeded = false;
    const QString caption = FOperation == omAdd ? tr("Create Event") : tr("View / Edit Event");
    setWindowTitle(caption);
    lblCaption->setText(caption);
    btnMain->setText(FOperation == omAdd ? tr("Create Event") : tr("Update Event"));
    // The password as loaded. Update and reload requests authenticate with it, even after the
    // password field has been changed.
    FAuthPassword = FEvent->Password();

    WriteControls();
    // Editing passes through busy and straight back, so SetBusy(false) runs Validate. A new event
    // has its times set and then waits in StartFeeRequest, which sets busy again.
    SetBusy(true);
    if (FOperation == omEdit) {
        SetBusy(false);
    } else {
        // A new event opens and closes now, to the minute; the pickers' handlers store it.
        const QDateTime now = TClock::NowLocal().ToQDateTimeLocal();
        const QTime minute(now.time().hour(), now.time().minute());
        for (QDateEdit *date : {dtpOpenDate, dtpCloseDate})
            date->setDate(now.date());
        for (QTimeEdit *time : {dtpOpenTime, dtpCloseTime})
            time->setTime(minute);
        // Called explicitly because a picker that already held this date or time emits no change,
        // so its handler would not store the moment.
        OpenChanged();
        CloseChanged();
        StartFeeRequest();
    }
    // The snapshot is taken after the defaults and the current times are stored, so an untouched
    // new event does not count as modified.
    MarkSaved();
}

bool TdlgEventAddEdit::Execute(TDO_ClientConfig &AClientConfig, const TDO_Event *AEvent,
                               const QByteArray &AETag) {
    Prepare(AClientConfig, AEvent, AETag);
    return exec() == QDialog::Accepted;
}

void TdlgEventAddEdit::MarkSaved() { FSavedEvent = std::make_unique<TDO_Event>(*FEvent); }

// False before the first Prepare, when there is no snapshot.
bool TdlgEventAddEdit::IsModified() const { return FSavedEvent && !SameEdits(*FSavedEvent, *FEvent); }

QString TdlgEventAddEdit::IssueText() const { return lblIssue->isHidden() ? QString() : lblIssue->text(); }

// ---------------------------------------------------------------------------------------------------------------
// Controls from the event, and the event from the controls

void TdlgEventAddEdit::WriteDateTime(TDateTime AUTC, QDateEdit *ADate, QTimeEdit *ATime) {
    const TDateTime local = AUTC.UTCToLocal();
    if (!local.IsSet())
        return; // the pickers cannot show "not set"; validation reports it
    ADate->setDate(local.Date());
    ATime->setTime(local.Time());
}

// Splits the minutes into days, hours and minutes. For example, 1565 gives 1565 / 1440 = 1 day;
// the remainder 125 gives 125 / 60 = 2 hours and 125 % 60 = 5 minutes. A limit below 1 means no
// limit: the box is unchecked and every list shows "00".
void TdlgEventAddEdit::WriteDuration() {
    const qint32 limit = FEvent->Covid19().DurationLimit_InMinutes();
    if (limit < 1) {
        chkDurationLimit->setChecked(false);
        for (QComboBox *box : {cboDays, cboHours, cboMinutes})
            box->setCurrentIndex(0);
    } else {
        chkDurationLimit->setChecked(true);
        SelectNumber(cboDays, limit / 1440);
        SelectNumber(cboHours, (limit % 1440) / 60);
        SelectNumber(cboMinutes, limit % 60);
    }
    SetDurationListsEnabled(limit > 0);
}

void TdlgEventAddEdit::SetDurationListsEnabled(bool AEnabled) {
    for (QWidget *w :
         std::initializer_list<QWidget *>{lblDays, cboDays, lblHours, cboHours, lblMinutes, cboMinutes})
        w->setEnabled(AEnabled);
}

void TdlgEventAddEdit::WriteControls() {
    // The flag stops every setter below from writing back into FEvent or running Validate.
    // Validate runs afterwards, through SetBusy(false).
    FUpdatingUI = true;
    const bool edit = FOperation == omEdit;
    txtID->setText(edit ? FEvent->ID_Pretty() : QString());
    // The code row is hidden when adding, and its caption is disabled.
    txtID->setVisible(edit);
    lblID->setEnabled(edit);
    txtName->setText(FEvent->Name());
    WriteDateTime(FEvent->Covid19().AvailabilityStartUTC(), dtpOpenDate, dtpOpenTime);
    WriteDateTime(FEvent->Covid19().AvailabilityStopUTC(), dtpCloseDate, dtpCloseTime);
    WriteDuration();
    txtResource->setText(FEvent->Covid19().ResourceFilename());
    chkAllowSave->setChecked(FEvent->Covid19().ResourceAllowSave());
    WriteUploadLimits();
    txtPassword->setText(FEvent->Password());
    // Every load starts with the password masked.
    btnPasswordShowHide->SetMasked(true);
    frmStudents->Setup(FEvent.get(), FOperation, FClientConfig);
    FUpdatingUI = false;
}

void TdlgEventAddEdit::NameChanged() {
    if (FUpdatingUI)
        return;
    FEvent->SetName(txtName->text());
    Validate();
}

void TdlgEventAddEdit::PasswordChanged() {
    if (FUpdatingUI)
        return;
    FEvent->SetPassword(txtPassword->text());
    Validate();
}

void TdlgEventAddEdit::OpenChanged() {
    if (FUpdatingUI)
        return;
    // The local date and time on the pickers are converted to the UTC value the event stores.
    FEvent->Covid19().SetAvailabilityStartUTC(
        TDateTime::FromDateAndTime(dtpOpenDate->date(), dtpOpenTime->time()).LocalToUTC());
    Validate();
}

void TdlgEventAddEdit::CloseChanged() {
    if (FUpdatingUI)
        return;
    FEvent->Covid19().SetAvailabilityStopUTC(
        TDateTime::FromDateAndTime(dtpCloseDate->date(), dtpCloseTime->time()).LocalToUTC());
    Validate();
}

void TdlgEventAddEdit::DurationCheckChanged() {
    if (FUpdatingUI)
        return;
    const bool on = chkDurationLimit->isChecked();
    SetDurationListsEnabled(on);
    if (!on) {
        // Resetting the lists fires DurationListChanged, which already stores 0. The explicit 0
        // and the Validate call also cover lists that were at "00" already, which emit nothing.
        for (QComboBox *box : {cboDays, cboHours, cboMinutes})
            box->setCurrentIndex(0);
        FEvent->Covid19().SetDurationLimit_InMinutes(0);
        Validate();
    }
}

void TdlgEventAddEdit::DurationListChanged() {
    if (FUpdatingUI)
        return;
    // For example, 1 day, "02" hours and "05" minutes give 1440 + 120 + 5 = 1565. The lists are
    // disabled while the box is unchecked, so this runs only with the limit on.
    FEvent->Covid19().SetDurationLimit_InMinutes(cboDays->currentData().toInt() * 1440 +
                                                 cboHours->currentData().toInt() * 60 +
                                                 cboMinutes->currentData().toInt());
    Validate();
}

void TdlgEventAddEdit::AllowSaveChanged() {
    if (FUpdatingUI)
        return;
    // No Validate call here; whether students may save the file does not affect whether the event
    // is valid.
    FEvent->Covid19().SetResourceAllowSave(chkAllowSave->isChecked());
}

void TdlgEventAddEdit::WriteUploadLimits() {
    const TDO_Event_Covid19 &settings = FEvent->Covid19();
    const qint64 kilobyte = TDO_Event_Covid19::BytesPerUploadKilobyte;
    // A limit set in kilobytes elsewhere shows rounded up; it is only rewritten when the user changes it.
    spnUploadSize->setValue(int((qint64(settings.UploadKilobyteLimit()) + kilobyte - 1) / kilobyte));
    spnUploadCount->setValue(settings.UploadCountLimit());
    // The type list is rebuilt on every load, so an extra entry added for an earlier event does
    // not carry over.
    cboUploadTypes->clear();
    for (const TUploadLimits::TFileTypes &choice : TUploadLimits::FileTypeChoices())
        cboUploadTypes->addItem(choice.Name, choice.Extensions);
    int index = TUploadLimits::FindFileTypes(settings.UploadFileExtenstions());
    if (index < 0 && !settings.UploadFileExtenstions().isEmpty()) {
        // A list set elsewhere stays selectable as it is.
        cboUploadTypes->addItem(TUploadLimits::FileTypesText(settings.UploadFileExtenstions()),
                                settings.UploadFileExtenstions());
        index = cboUploadTypes->count() - 1;
    }
    // When nothing matches and the stored list is empty, the first choice is shown; the stored
    // list stays empty until the user changes the choice.
    cboUploadTypes->setCurrentIndex(qMax(index, 0));
}

void TdlgEventAddEdit::UploadLimitsChanged() {
    if (FUpdatingUI)
        return;
    // Only the control the user changed writes: a limit the controls can only show rounded or clamped (set
    // elsewhere) stays as it is until the user changes that one.
    TDO_Event_Covid19 &settings = FEvent->Covid19();
    const QObject *control = sender();
    if (control == spnUploadSize)
        settings.SetUploadKilobyteLimit(
            qint32(spnUploadSize->value() * TDO_Event_Covid19::BytesPerUploadKilobyte));
    else if (control == spnUploadCount)
        settings.SetUploadCountLimit(spnUploadCount->value());
    else if (control == cboUploadTypes)
        settings.SetUploadFileExtenstions(cboUploadTypes->currentData().toStringList());
}

void TdlgEventAddEdit::btnResourceClick() {
    // Also reached by a double-click on the file name through eventFilter, so it makes its own
    // busy check.
    if (IsBusy())
        return;
    const QString path =
        Ui().GetOpenFileName(this, tr("Select Question File"), QString(), tr("Questions (*.pdf)"));
    if (path.isEmpty())
        return;
    // The service and the program's replies have a cap for the document; say so before reading it whole.
    if (QFileInfo(path).size() > TDO_Event_Covid19::MaxResourceFileBytes) {
        Ui().ShowError(this,
                       tr("The question file is larger than %1 MB.")
                           .arg(TDO_Event_Covid19::MaxResourceFileBytes / (1024 * 1024)),
                       QDir::toNativeSeparators(path));
        return;
    }
    // Loaded aside first: a file that cannot be read, or that the students' viewer cannot open, is refused
    // with the reason and the previous choice stays.
    TDO_Event_Covid19 chosen;
    if (!chosen.SetResourceFileNameAndData(path)) {
        Ui().ShowError(this, tr("The question file could not be read."), QDir::toNativeSeparators(path));
        return;
    }
    QString reason;
    if (!TfrmDocumentViewer::CanOpenPdf(chosen.ResourceFileData(), &reason)) {
        Ui().ShowError(this, Text_QuestionUnreadable(),
                       reason + QLatin1Char('\n') + QDir::toNativeSeparators(path));
        return;
    }
    // FEvent changes only after the size, read and viewer checks have all passed.
    FEvent->Covid19().SetResourceFilename(chosen.ResourceFilename());
    FEvent->Covid19().SetResourceFileData(chosen.ResourceFileData());
    FUpdatingUI = true;
    txtResource->setText(FEvent->Covid19().ResourceFilename());
    FUpdatingUI = false;
    Validate();
}

bool TdlgEventAddEdit::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == txtResource && AEvent->type() == QEvent::MouseButtonDblClick &&
        txtResource->isEnabled()) {
        btnResourceClick();
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TdlgEventAddEdit::ShowInformation() {
    auto *popup = new TInformationPopup(this);
    // Sized before its frame is read, so the centring below uses the pop-up's final size.
    popup->adjustSize();
    QRect frame = popup->frameGeometry();
    // The pop-up is centred on the link label, in screen coordinates.
    frame.moveCenter(lblInformation->mapToGlobal(lblInformation->rect().center()));
    popup->move(frame.topLeft());
    popup->show();
    // From the keyboard: the link has the focus, Enter opens it, Escape closes the pop-up.
    popup->setFocus();
}

// ---------------------------------------------------------------------------------------------------------------
// Validation

bool TdlgEventAddEdit::Validate() {
    // Every caption is reset first, so a fixed problem loses its colour.
    for (QLabel *label : {lblID, lblName, lblOpen, lblClose, lblResource, lblPassword})
        TUiStyle::SetTextColor(label, TUiColor::Text);
    QString issue;
    bool valid = true;
    auto fail = [&](QLabel *ALabel, TUiColor AColor) {
        if (ALabel)
            TUiStyle::SetTextColor(ALabel, AColor);
        valid = false;
    };
    // The issue line names the first timing problem: with CLOSE missing, "CLOSE must be later than OPEN"
    // would send the user after the wrong fix.
    auto setIssue = [&](const QString &AText) {
        if (issue.isEmpty())
            issue = AText;
    };
    const TDO_Event_Covid19 &settings = FEvent->Covid19();
    // Busy makes the event invalid without colouring any caption, so the main button stays
    // disabled.
    if (IsBusy())
        fail(nullptr, TUiColor::Text);
    if (FOperation == omEdit && FEvent->ID().isEmpty())
        fail(lblID, TUiColor::TextInvalid);
    if (FEvent->Name().isEmpty())
        fail(lblName, TUiColor::TextInvalid);
    // A moment of zero or fewer milliseconds counts as not set.
    if (settings.AvailabilityStartUTC().MSecs() <= 0) {
        setIssue(tr("OPEN is required"));
        fail(lblOpen, TUiColor::TextIssue);
    }
    if (settings.AvailabilityStopUTC().MSecs() <= 0) {
        setIssue(tr("CLOSE is required"));
        fail(lblClose, TUiColor::TextIssue);
    }
    if (settings.AvailabilityStopUTC() < settings.AvailabilityStartUTC()) {
        setIssue(tr("CLOSE must be later than OPEN"));
        fail(lblOpen, TUiColor::TextInvalid);
        fail(lblClose, TUiColor::TextInvalid);
    }
    // A question needs both a file name and its data.
    if (settings.ResourceFilename().isEmpty() || settings.ResourceFileData().isEmpty())
        fail(lblResource, TUiColor::TextInvalid);
    if (FEvent->Password().isEmpty())
        fail(lblPassword, TUiColor::TextInvalid);
    // Students are not checked here; btnMainClick checks them before sending.
    lblIssue->setText(issue);
    lblIssue->setVisible(!issue.isEmpty());
    btnMain->setEnabled(valid);
    return valid;
}

// ---------------------------------------------------------------------------------------------------------------
// Busy state and requests

void TdlgEventAddEdit::SetBusy(bool ABusy) {
    aniBusy->SetBusy(ABusy);
    // The transfer bar is finished on every exit from busy, whatever the outcome.
    if (!ABusy)
        pnlTransfer->Finish();
    // While a sent request is unconfirmed the form stays as it was sent: the main button may only send that
    // same request again.
    const bool locked = ABusy || FSave->IsUnconfirmed();
    for (QWidget *w : std::initializer_list<QWidget *>{pnlEvent, grpTiming, grpResources, grpStudents})
        w->setEnabled(!locked);
    // While a send is unconfirmed the fields stay locked but the main button is enabled, so the
    // only action left is to send the same request again.
    if (ABusy)
        btnMain->setEnabled(false);
    else if (FSave->IsUnconfirmed())
        btnMain->setEnabled(true);
    else
        Validate();
}

void TdlgEventAddEdit::AbandonRequest() {
    TAgent_Client_Base::Abandon(FAgent);
    // Stops both the separate agent and the save flow; FSave is checked for null before it is
    // used.
    if (FSave)
        FSave->Abandon();
}

void TdlgEventAddEdit::StartFeeRequest() {
    AbandonRequest();
    // The fee is looked up for the configured customer.
    auto *agent = new TAgent_Client_Customer(FClientConfig->ServerBaseURL(), FClientConfig->CustomerID());
    TFlowAgent::Run(FAgent, agent, this, [this](auto &AAgent) { FeeCompleted(&AAgent); });
    SetBusy(true);
}

void TdlgEventAddEdit::FeeCompleted(TAgent_Client_Base *ASender) {
    auto *agent = qobject_cast<TAgent_Client_Customer *>(ASender);
    // A reply from an abandoned or replaced agent does not match FAgent and is ignored.
    if (!agent || agent != FAgent)
        return;
    FAgent.clear();
    // Success needs both a successful reply and its payment settings.
    const bool success = agent->Success() && agent->Payment();
    if (success) {
        const TDO_Config_Payment &payment = *agent->Payment();
        FPaymentReqs->SetPaymentProcessor(payment.Processor());
        FPaymentReqs->SetProductAmount_inCents(payment.CreateEvent_FeeInCents());
        FPaymentReqs->SetProductDescription(payment.CreateEvent_Description());
        // The coupon dialog reads this URL when it sends its request.
        FClientConfig->SetCouponServerBaseURL(payment.CouponServerBaseURL());
    }
    SetBusy(false);
    if (!success) {
        Ui().ShowError(this, tr("Unable to retrieve fee information."), TFlowAgent::FailureDetail(*agent));
    }
    emit FeeRequestFinished(success);
    // This calls the base done directly, so the discard and unconfirmed questions of the override
    // are skipped; there is nothing yet to lose.
    if (!success)
        QDialog::done(QDialog::Rejected);
}

// First the payment method is chosen. The card path needs a card, whose token and the receipt
// e-mail go into the request. Any other method uses the coupon dialog, whose transaction is copied
// into the request. A cancel at any step returns false, and nothing is sent.
bool TdlgEventAddEdit::Pay(TDO_Event_Request &ARequest) {
    TdlgSelectPaymentMethod method(this);
    method.SetFee(FPaymentReqs->ProductAmount_inCents(), FPaymentReqs->ProductDescription());
    if (!method.Execute(*FClientConfig))
        return false;
    if (method.PaymentMethod() == TdlgSelectPaymentMethod::pmStripe) {
        TdlgStripe_CardPaymentInformation card(this);
        if (!card.Execute(*FClientConfig, *FPaymentReqs) || !card.Card())
            return false;
        ARequest.SetCardToken(card.Card()->Token());
        ARequest.SetReceiptEmail(card.Email());
        return true;
    }
    TdlgCouponCode_PaymentInformation coupon(this);
    if (!coupon.Execute(*FClientConfig, FPaymentReqs->ProductDescription()) || !coupon.Transaction())
        return false;
    ARequest.CouponTransaction().Duplicate(*coupon.Transaction());
    return true;
}

void TdlgEventAddEdit::btnMainClick() {
    if (!FClientConfig || IsBusy())
        return;
    // An unconfirmed request is sent again as it was, through TryAgain. Validation and payment are
    // skipped, so the event is not paid for a second time.
    if (FSave->State() == TFlow_EventSave::esUnconfirmed) {
        SetBusy(true);
        FSave->TryAgain();
        return;
    }
    if (!Validate())
        return;
    // The checks run in order (fields, students, passwords, then the stored PDF), and the first
    // failure stops the send.
    if (!FEvent->HasStudents()) {
        Ui().ShowError(this, tr("All students must be identified."),
                       tr("Often instructors add themselves so\nthey can verify the student experience"));
        return;
    }
    if (FEvent->Students().Count_StudentsWithoutPasswords() > 0) {
        Ui().ShowError(this, tr("All students must have a password."));
        return;
    }
    // The document as stored may predate the check made when a file is chosen.
    QString reason;
    if (!TfrmDocumentViewer::CanOpenPdf(FEvent->Covid19().ResourceFileData(), &reason)) {
        Ui().ShowError(this, Text_QuestionUnreadable(), reason);
        return;
    }
    // Built from the current FEvent, with the customer and the program version added.
    TDO_Event_Request request(*FEvent);
    request.SetCustomerID(FClientConfig->CustomerID());
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    if (FOperation == omAdd) {
        request.SetAction(TDO_Event_Request::raCreateFromCovid19);
        if (!Pay(request))
            return;
    } else {
        request.SetAction(TDO_Event_Request::raUpdateFromCovid19);
        // The password the event was loaded with, not the one typed in this window.
        request.SetAuthPassword(FAuthPassword);
        // Dropping a student who already started loses their attempt: asked once, before anything is sent.
        const QStringList started = RemovedStartedStudents();
        // Cleared for every send, so an answer given for an earlier send does not carry over.
        FConfirmedRemovals.clear();
        if (!started.isEmpty()) {
            if (!Ui().AskYesNo(this, windowTitle(), Text_RemoveStartedQuestion(started)))
                return;
            FConfirmedRemovals = started;
        }
    }
    Send(request);
}

// IDs in the snapshot that are missing from the current list; empty when there is no snapshot.
QStringList TdlgEventAddEdit::RemovedStudents() const {
    QStringList removed;
    if (!FSavedEvent)
        return removed;
    for (const auto &student : FSavedEvent->Students().Entries())
        if (!FEvent->Students().FindEntry(student->ID()))
            removed.append(student->ID());
    return removed;
}

QStringList TdlgEventAddEdit::RemovedStartedStudents() const {
    QStringList removed;
    if (!FSavedEvent)
        return removed;
    // A student counts as started when the record says so, or when their ID is among the uploads
    // collected in Prepare, compared without regard to case.
    for (const auto &student : FSavedEvent->Students().Entries())
        if ((student->IsStarted() || FUploadedIDs.contains(student->ID(), Qt::CaseInsensitive)) &&
            !FEvent->Students().FindEntry(student->ID()))
            removed.append(student->ID());
    return removed;
}

void TdlgEventAddEdit::Send(const TDO_Event_Request &ARequest) {
    AbandonRequest();
    // Only question files larger than ProgressFromBytes show the transfer bar.
    if (ARequest.Covid19().ResourceFileData().size() > ProgressFromBytes)
        pnlTransfer->Start();
    // Busy first: a request that cannot be written settles at once.
    SetBusy(true);
    const bool update = ARequest.Action() == TDO_Event_Request::raUpdateFromCovid19;
    // Only an update sends the tag and the confirmed removals; a create sends an empty tag and an
    // empty list.
    FSave->Start(FClientConfig->ServerBaseURL(), ARequest, update ? FETag : QByteArray(),
                 update ? FConfirmedRemovals : QStringList());
}

void TdlgEventAddEdit::SaveSettled() {
    SetBusy(false);
    const bool create = FOperation == omAdd;
    // A save counts as done only when its state is saved and it returned an event.
    if (FSave->State() == TFlow_EventSave::esSaved && FSave->Event()) {
        FSucceeded = true;
        if (create) {
            // The saved event, with its new ID, replaces FEvent before the receipt shows it.
            // RequestFinished is emitted before the modal receipt, so listeners hear of the
            // outcome before the receipt is closed.
            FEvent->Duplicate(*FSave->Event());
            TdlgPaymentReceipt_EventCreate receipt(this);
            emit RequestFinished(true);
            receipt.Execute(*FClientConfig, *FEvent);
        } else {
            // The stored version is now this one: a second save from this window must not look stale.
            FETag = FSave->ETag();
            FConfirmedRemovals.clear();
            FSavedEvent = std::make_unique<TDO_Event>(*FSave->Event());
            emit RequestFinished(true);
        }
        // accept() ends in done with Accepted, which asks no question.
        accept();
        return;
    }
    const QString first = create ? tr("Unable to create event.") : tr("Unable to update event.");
    // SetBusy(false) above kept the fields locked and enabled the main button, so the user can
    // send the same request again.
    if (FSave->State() == TFlow_EventSave::esUnconfirmed) {
        Ui().ShowError(this, first, FSave->Detail() + QLatin1Char('\n') + Text_Unconfirmed(FOperation));
        emit RequestFinished(false);
        return;
    }
    const int status = FSave->LastStatusCode();
    // For an update, status 412 is treated as the event having changed elsewhere: the edits are
    // kept unless the user chooses to reload.
    if (!create && status == 412) {
        emit RequestFinished(false);
        if (Ui().AskYesNo(this, windowTitle(),
                          Text_ChangedElsewhere() + QStringLiteral("\n\n") + Text_ReloadQuestion()))
            StartReload();
        return;
    }
    // Students who started after this copy was fetched (or whose uploads this window did not know of) are
    // only named by the service: ask about every student left out, and send again naming them.
    if (!create && status == 409) {
        const QStringList removed = RemovedStudents();
        // A list the user has already confirmed is not asked about again; a second 409 for the
        // same list falls through to the plain error.
        if (!removed.isEmpty() && removed != FConfirmedRemovals) {
            emit RequestFinished(false);
            if (Ui().AskYesNo(this, windowTitle(),
                              FSave->ServiceReason() + QStringLiteral("\n\n") +
                                  Text_RemoveStartedQuestion(removed))) {
                FConfirmedRemovals = removed;
                // Copied so the request no longer depends on FSave, which Send abandons and starts
                // again. FConfirmedRemovals is set just before, so the resend names the students.
                const TDO_Event_Request request(FSave->Request());
                Send(request);
            }
            return;
        }
    }
    Ui().ShowError(this, first, FSave->Detail());
    emit RequestFinished(false);
}

// The event is fetched by its ID with the password it was loaded with.
void TdlgEventAddEdit::StartReload() {
    TDO_Event_Request request;
    request.SetAction(TDO_Event_Request::raFetch);
    request.SetClientVersion(TzovUtil_ApplicationVersion::Version_AsString());
    request.SetID(FEvent->ID());
    request.SetPassword(FAuthPassword);
    AbandonRequest();
    auto *agent = new TAgent_Client_Event(FClientConfig->ServerBaseURL(), request);
    TFlowAgent::Run(FAgent, agent, this, [this](auto &AAgent) { ReloadCompleted(&AAgent); });
    SetBusy(true);
}

void TdlgEventAddEdit::ReloadCompleted(TAgent_Client_Base *ASender) {
    auto *agent = qobject_cast<TAgent_Client_Event *>(ASender);
    if (!agent || agent != FAgent)
        return;
    FAgent.clear();
    const bool success = agent->Success() && agent->Event();
    // A successful reload replaces the event, its tag and the authenticating password, clears
    // confirmed removals and takes a new snapshot, so the window shows as unmodified. A failure
    // keeps the user's edits.
    if (success) {
        FEvent->Duplicate(*agent->Event());
        FETag = agent->ETag();
        FAuthPassword = FEvent->Password();
        FConfirmedRemovals.clear();
        WriteControls();
        MarkSaved();
    }
    SetBusy(false);
    if (!success)
        Ui().ShowError(this, tr("Unable to reload event."), TFlowAgent::FailureDetail(*agent));
    emit ReloadFinished(success);
}

void TdlgEventAddEdit::done(int AResult) {
    // Only a close that is not an accept, before any success, asks a question. An unconfirmed send
    // takes precedence over unsaved edits. Answering no returns without closing the dialog.
    if (AResult != QDialog::Accepted && !FSucceeded) {
        if (FSave->IsUnconfirmed()) {
            if (!Ui().AskYesNo(this, windowTitle(), Text_CloseUnconfirmedQuestion(FOperation)))
                return;
        } else if (IsModified() && !Ui().AskYesNo(this, windowTitle(), Text_DiscardQuestion()))
            return;
    }
    // Every close that goes ahead stops both requests and the spinner.
    AbandonRequest();
    aniBusy->SetBusy(false);
    QDialog::done(AResult);
}
