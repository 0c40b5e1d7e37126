// The client endpoints of the service: events, uploads and downloads, fees and coupons.
#pragma once

#include "TServiceHttpServer.h"
#include "TServiceStore.h"

#include "data/TDO_Event.h"
#include "data/TProductID.h"

#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

class TServiceProcessor;
struct TServiceOptions;
class TDO_UploadedFile_Request;
struct TFileDataSpan;
class TDO_Event_Request;
class TDO_Coupon_Transaction;

class TServiceEndpoints {
public:
    TServiceEndpoints(const TServiceOptions &AOptions, TServiceStore &AStore, TServiceProcessor &AProcessor);

    // Both let go of the request's body once it is decrypted: only one copy of a large body is held at a
    // time.
    void Event(TServiceRequest &AReq, TServiceResponse &ARes);
    void Upload(TServiceRequest &AReq, TServiceResponse &ARes);
    void FetchFee(const TServiceRequest &AReq, TServiceResponse &ARes);
    void Coupon(TServiceRequest &AReq, TServiceResponse &ARes);

    // The reply to a repeated request, rebuilt from what the first made (TServiceIdempotency's references).
    bool ReplayResult(const QString &AReference, TServiceResponse &ARes);

    // Requests from clients older than the minimum version get 426; true when the request may go on.
    bool ClientVersionAccepted(const QString &AVersion, TServiceResponse &ARes) const;

    // What a student may see of an event: their own entry without its password, their own window and due
    // time, no other students, no event password, PIN or payment; the question's bytes only when asked for.
    static void StudentView(const TDO_Event &AEvent, const TDO_Event_StudentEntry *AStudent,
                            bool AWithResources, TDO_Event &AView);

    // Creates the fee configuration file on first start (test processor account, default fees).
    bool EnsurePaymentConfig(QString &AError) const;
    // Writes a practice event open now with a generated question document and three students; returns the
    // lines to print (event code, one student's identifiers), or an empty text with AError.
    QString SeedDemo(QString &AError);

    // At start-up and with each sweep: each card create pending longer than PendingEventAgeMs (its process
    // ended between storing the event and committing its charge) is completed when its card was charged and
    // the charge stands, and deleted otherwise.
    void SettlePendingEvents();
    // One of them; true when it was completed (its event is ready now).
    bool SettlePendingEvent(const TServiceStore::TPendingEvent &APending);
    // Long enough that no create still running on another instance sharing the store is touched.
    static constexpr qint64 PendingEventAgeMs = 5 * 60 * 1000;

private:
    // The shared precondition of every action on an existing event: normalises the code, loads the event (404
    // when there is none) and, when AInstructorPassword is given, checks it (401). False with the refusal
    // sent.
    bool OpenEvent(const QString &ACode, const QString *AInstructorPassword, TDO_Event &AEvent,
                   bool AWithQuestion, TServiceResponse &ARes, qint64 *AVersion = nullptr);
    // The instructor's password: 401 with the reason when it is missing or wrong.
    static bool InstructorPasswordOK(const QString &APassword, const TDO_Event &AEvent,
                                     TServiceResponse &ARes);
    // A listed student and their password, for events with a list; AStudent stays null without one.
    static bool StudentAdmitted(const TDO_Event &AEvent, const QString &AStudentID, const QString &APassword,
                                TDO_Event_StudentEntry *&AStudent, TServiceResponse &ARes);

    // One function per action.
    void CreateEvent(TDO_Event_Request &ARequest, TServiceResponse &ARes);
    // AIfMatch: the entity tag of the copy the change was made from, or empty to change whatever is stored.
    // AConfirmRemoved: the students, comma-separated, who may leave the list although they started or
    // uploaded.
    void UpdateEvent(TDO_Event_Request &ARequest, const QString &AIfMatch, const QString &AConfirmRemoved,
                     TServiceResponse &ARes);
    void FetchEvent(TDO_Event_Request &ARequest, TServiceResponse &ARes);
    void FetchEventWithUploads(TDO_Event_Request &ARequest, TServiceResponse &ARes);
    void FetchForStudent(TDO_Event_Request &ARequest, bool AWithResources, TServiceResponse &ARes);
    void DownloadUpload(TDO_UploadedFile_Request &ARequest, TServiceResponse &ARes);
    // APlain: the decrypted request; ASpan: where the answer file's Base64 text stands in it, when the
    // request was read around it (the file is decoded from there, and the reply copies the text), or unset
    // when ARequest holds the file already.
    void SubmitUpload(TDO_UploadedFile_Request &ARequest, QByteArray &APlain, TFileDataSpan ASpan,
                      TServiceResponse &ARes);
    // Checks and normalises the event part of a create or update; false with a 400 refusal.
    bool CheckEventContent(TDO_Event &AEvent, TServiceResponse &ARes) const;
    // Writes the event in memory and reads it back; false with a 400 refusal when it would not survive
    // storing.
    static bool EventStorable(const TDO_Event &AEvent, TServiceResponse &ARes);
    // A create paid by card: the event stored pending, the card charged, then the event made ready with its
    // charge in one transaction; when that fails the charge is refunded and the refusal says so.
    void CreateEventByCard(const TDO_Event_Request &ARequest, TDO_Event &AEvent, TServiceResponse &ARes);
    // A card token with a receipt address; else 402 (also without a coupon transaction).
    static bool CardPaymentPossible(const TDO_Event_Request &ARequest, TServiceResponse &ARes);
    // Charges the card token of a create; AEvent's PaymentCharge and AChargeID are filled on success, else
    // 402 with the processor's reason.
    bool SettleCardPayment(const TDO_Event_Request &ARequest, TDO_Event &AEvent, QString &AChargeID,
                           TServiceResponse &ARes);
    // Uses one redemption of the coupon behind a granted transaction, once, in the caller's transaction;
    // AStored receives the stored transaction as redeemed. False with the refusal's status and reason
    // (AStatus 0 when the database failed).
    bool RedeemCouponTransaction(TServiceSqlSession &ASession, const TDO_Coupon_Transaction &ATransaction,
                                 TProductID AProduct, const QString &AEventCode, const QString &AExamineeID,
                                 TDO_Coupon_Transaction &AStored, int &AStatus, QString &AReason);

    // Deletes unredeemed coupon transactions past their lifetime, at most once a minute.
    void SweepTransactions();
    // A peer that keeps sending unknown coupon codes waits a little for each answer after the first few.
    void DelayAfterWrongCode(const QString &APeer);
    void ForgiveWrongCodes(const QString &APeer);

public:
    // How long a peer waits for each wrong coupon code once it has had its free guesses.
    static constexpr int WrongCodeDelayMs = 1000;

private:
    struct TWrongCodes {
        int Count = 0;
        qint64 LastMs = 0;
    };
    std::mutex FWrongCodeLock;
    std::map<QString, TWrongCodes> FWrongCodes;
    std::atomic<qint64> FLastSweepMs{0};

    const TServiceOptions &FOptions;
    TServiceStore &FStore;
    TServiceProcessor &FProcessor;
};
