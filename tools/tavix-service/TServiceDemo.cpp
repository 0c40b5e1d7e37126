// Demo data for trying the desktop program against the local service: a practice event open now for a
// week, and a practice quiz with a one-minute limit where a second answer comes in late.
#include "TServiceEndpoints.h"
#include "TServiceStore.h"

#include "data/TDO_Coupon_Entry.h"
#include "data/TDO_Event.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"

#include <QCoreApplication>

namespace {

// A one-page PDF with two lines of text, offsets computed so that readers need no repair.
QByteArray MakeQuestionPdf(const QString &ATitle, const QString &AText) {
    auto Escape = [](const QString &AValue) {
        QByteArray Bytes = AValue.toLatin1();
        Bytes.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        return Bytes;
    };
    const QByteArray Content = "BT /F1 20 Tf 72 720 Td (" + Escape(ATitle) +
                               ") Tj ET\n"
                               "BT /F1 12 Tf 72 690 Td (" +
                               Escape(AText) + ") Tj ET\n";
    const QList<QByteArray> Objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray Pdf = "%PDF-1.4\n";
    QList<qsizetype> Offsets;
    for (int i = 0; i < Objects.size(); ++i) {
        Offsets << Pdf.size();
        Pdf += QByteArray::number(i + 1) + " 0 obj\n" + Objects[i] + "\nendobj\n";
    }
    const qsizetype XRef = Pdf.size();
    Pdf += "xref\n0 " + QByteArray::number(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype Offset : Offsets)
        Pdf += QByteArray::number(Offset).rightJustified(10, '0') + " 00000 n \n";
    Pdf += "trailer\n<< /Size " + QByteArray::number(Objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(XRef) + "\n%%EOF\n";
    return Pdf;
}

} // namespace

QString TServiceEndpoints::SeedDemo(QString &AError) {
    const TDateTime Now = TClock::NowUTC();
    // ADurationLimit 0: answers are due when the window closes in a week; otherwise that many minutes after
    // each student gets the question, so a second answer a little later comes in late.
    // Each event has a question of its own, so a student who opens one after the other sees which is which.
    auto SeedEvent = [&](const QString &AName, int ADurationLimit, const QString &AQuestionTitle,
                         const QString &AQuestionText, TDO_Event &AEvent) {
        TDO_Event &Event = AEvent;
        Event.SetCreatedUTC(Now);
        Event.SetName(AName);
        Event.SetPassword(QStringLiteral("practice"));
        Event.SetAccommPIN(TDO_Event::GenerateAccommodationPIN());
        TDO_Event_Covid19 &Settings = Event.Covid19();
        Settings.SetResourceFilename(AQuestionTitle + QStringLiteral(".pdf"));
        Settings.SetResourceFileData(MakeQuestionPdf(AQuestionTitle, AQuestionText));
        Settings.SetResourceAllowSave(true);
        Settings.SetAvailabilityStartUTC(Now.AddMinutes(-10));
        Settings.SetAvailabilityStopUTC(Now.AddDays(7));
        Settings.SetDurationLimit_InMinutes(ADurationLimit);
        Settings.SetUploadFileExtenstions(
            TDO_Event_Covid19::TextToList(TDO_Event::Default_AcceptUpload_FileExtenstions()));
        Settings.SetUploadKilobyteLimit(1000);
        Settings.SetUploadCountLimit(3);
        const struct {
            const char *ID;
            const char *Password;
            int Extra;
        } Students[] = {{"student1", "apple", 0}, {"student2", "pear", 30}, {"student3", "", 0}};
        for (const auto &S : Students) {
            auto Entry = std::make_unique<TDO_Event_StudentEntry>();
            Entry->SetID(QString::fromLatin1(S.ID));
            Entry->SetPassword(QString::fromLatin1(S.Password));
            Entry->SetAccomodation_Time_InMinutes(S.Extra);
            Event.Students().AddEntry(std::move(Entry));
        }
        Settings.SetSubmissionDeadlineUTC(Event.CalculateSubmissionDeadline(nullptr));
        Event.PaymentCharge() =
            TzovPayment_Data_ChargeSuccessful(Now, QStringLiteral("Demo event (no payment)"), 0, QString());
        QString Error;
        if (FStore.CreateEvent(Event, nullptr, Error) != TServiceStore::TOutcome::Committed) {
            AError = QCoreApplication::translate("TServiceDemo", "The demo event could not be stored: %1")
                         .arg(Error);
            return false;
        }
        return true;
    };
    TDO_Event Event;
    TDO_Event Quiz;
    if (!SeedEvent(
            QStringLiteral("Practice Event"), 0, QStringLiteral("Practice question"),
            QStringLiteral("Explain, in a page or less, why the sky is blue. Upload your answer as a PDF."),
            Event) ||
        !SeedEvent(QStringLiteral("Practice Quiz (1-minute limit)"), 1, QStringLiteral("Quiz question"),
                   QStringLiteral("Name the three primary colours of light. You have one minute."), Quiz))
        return QString();

    // A coupon for trying the coupon payment of a new event.
    TDO_Coupon_Entry Coupon;
    Coupon.CouponCode().SetCode(QStringLiteral("DEMO00000001"));
    Coupon.SetUsesRemaining(100);
    Coupon.SetProductID(TProductID::pidCreateEvent);
    QString Error;
    if (FStore.Transact(
            true, [&](TServiceSqlSession &S) { return FStore.SaveCoupon(S, Coupon); }, Error) !=
        TServiceStore::TOutcome::Committed) {
        AError =
            QCoreApplication::translate("TServiceDemo", "The demo coupon could not be stored: %1").arg(Error);
        return QString();
    }

    return QStringLiteral("demo event code: %1\n"
                          "demo event password: practice\n"
                          "demo accommodation PIN: %2\n"
                          "demo student id: student1\n"
                          "demo student password: apple\n"
                          "demo student protected info: 1234\n"
                          "demo coupon code: %3\n"
                          "demo quiz code: %4\n")
        .arg(Event.ID_Pretty(), Event.AccommPIN(), Coupon.CouponCode().Code_Pretty(), Quiz.ID_Pretty());
}
