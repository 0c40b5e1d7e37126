// Plain HTTPS requests to the local service for its tests: one blocking call, any certificate accepted.
#pragma once

#include "TavixDeployment.h"

#include "crypto/TzovCryptoTool.h"
#include "data/TDOX_BaseQuenmark.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_UploadedFile.h"
#include "util/TDateTime.h"

#include <QBuffer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

// The parts of one HTTP reply the tests check; Status stays 0 when no HTTP status arrived, as
// after a timeout or a connection failure.
struct TServiceTestReply {
    int Status = 0;
    QByteArray Reason;
    QByteArray XReason;
    QByteArray ETag;
    QByteArray Body;
    // Invalid JSON or a body that is not an object gives an empty object.
    QJsonObject Json() const { return QJsonDocument::fromJson(Body).object(); }
    // The encrypted record of a 200 reply.
    bool Read(TDOX_BaseQuenmark &ARecord) const {
        // A copy, because QBuffer needs a writable array and this method is const.
        QByteArray Bytes = Body;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::ReadOnly);
        return ARecord.LoadFrom_Stream(&Buffer, TzovCryptoTool::NetworkStartCode());
    }
};

// Sends a POST with ABody when it is given and a GET otherwise, then runs a local event loop until
// the reply finishes, so the caller blocks until then. Extra headers are set after Authorization,
// and one with the same name replaces it.
inline TServiceTestReply ServiceSend(const QString &AURL, const QByteArray *ABody,
                                     const QByteArray &AContentType = "application/octet-stream",
                                     const QByteArray &AAuthorization = QByteArray(),
                                     const QList<QPair<QByteArray, QByteArray>> &AHeaders = {}) {
    QNetworkAccessManager Manager;
    QNetworkRequest Request{QUrl(AURL)};
    Request.setHeader(QNetworkRequest::ContentTypeHeader, AContentType);
    if (!AAuthorization.isEmpty())
        Request.setRawHeader("Authorization", AAuthorization);
    for (const auto &Header : AHeaders)
        Request.setRawHeader(Header.first, Header.second);
    // The transfer timeout aborts a request that gets no data for 30 seconds; the 40-second timer
    // below only ends the wait if finished never comes.
    Request.setTransferTimeout(30000);
    QNetworkReply *Reply = ABody ? Manager.post(Request, *ABody) : Manager.get(Request);
    // Certificate errors are ignored, so the service's test certificate is accepted without setup.
    QObject::connect(Reply, &QNetworkReply::sslErrors, Reply, [Reply] { Reply->ignoreSslErrors(); });
    QEventLoop Loop;
    QObject::connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    QTimer::singleShot(40000, &Loop, &QEventLoop::quit);
    Loop.exec();
    TServiceTestReply Result;
    // Reason and the headers come back empty when the service did not send them.
    Result.Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Result.Reason = Reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    Result.XReason = Reply->rawHeader("X-Reason");
    Result.ETag = Reply->rawHeader("ETag");
    Result.Body = Reply->readAll();
    // Deleted here, while Manager still exists.
    delete Reply;
    return Result;
}

inline TServiceTestReply ServiceGet(const QString &AURL) { return ServiceSend(AURL, nullptr); }

// The record's encrypted stream save as the body.
inline TServiceTestReply ServicePost(const QString &AURL, const TDOX_BaseQuenmark &ARecord) {
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    // The buffer owns its own array; Body copies it out for the request.
    ARecord.SaveTo_Stream(&Buffer, TzovCryptoTool::NetworkStartCode());
    const QByteArray Body = Buffer.data();
    return ServiceSend(AURL, &Body);
}

// The same, with an Idempotency-Key: encrypted anew each time, as a client's retry would be.
inline TServiceTestReply ServicePostKeyed(const QString &AURL, const TDOX_BaseQuenmark &ARecord,
                                          const QByteArray &AKey,
                                          const QByteArray &AHeader = "Idempotency-Key") {
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    ARecord.SaveTo_Stream(&Buffer, TzovCryptoTool::NetworkStartCode());
    const QByteArray Body = Buffer.data();
    // AHeader lets a test send the key under another header name.
    return ServiceSend(AURL, &Body, "application/octet-stream", QByteArray(), {{AHeader, AKey}});
}

// Records the service tests send: an event open now with the given students, and one answer upload.
// A card token for the published test card from the service's processor endpoint.
inline QString ServiceCardToken(const QString &ABaseURL) {
    // Form-encoded card fields, sent with the matching content type below.
    const QByteArray form =
        "card[number]=4242424242424242&card[exp_month]=12&card[exp_year]=2049&card[cvc]=123";
    // Basic authentication with the deployment's test key as user and an empty password, i.e. the
    // base64 of the key followed by a colon.
    const TServiceTestReply reply =
        ServiceSend(ABaseURL + QLatin1String("/v1/tokens"), &form, "application/x-www-form-urlencoded",
                    "Basic " + (QByteArray(TavixDeployment::payment_test_secret_key) + ":").toBase64());
    // Empty when the reply carries no id, as when the endpoint refused the request.
    return reply.Json().value("id").toString();
}

// One version string for every request these helpers build.
inline const QString ClientVersion = QStringLiteral("1.0.0.1");

struct TStudentSeed {
    QString ID;
    QString Password;
};

// Builds an event creation request with a fixed name, instructor password and question file; each
// student gets a 15-minute time accommodation.
inline TDO_Event_Request NewEventRequest(const QList<TStudentSeed> &AStudents, int AKilobyteLimit = 1,
                                         int ACountLimit = 2) {
    TDO_Event_Request Request;
    Request.SetAction(TDO_Event_Request::raCreateFromCovid19);
    Request.SetClientVersion(ClientVersion);
    Request.SetName(QStringLiteral("Midterm"));
    Request.SetPassword(QStringLiteral("Instructor-Secret"));
    TDO_Event_Covid19 &Settings = Request.Covid19();
    Settings.SetResourceFilename(QStringLiteral("question.pdf"));
    Settings.SetResourceFileData(QByteArray("%PDF-1.4 question bytes"));
    // One clock reading for both bounds, so the event opened 5 minutes ago, stays open one day and
    // is already open when it reaches the service.
    const TDateTime Now = TClock::NowUTC();
    Settings.SetAvailabilityStartUTC(Now.AddMinutes(-5));
    Settings.SetAvailabilityStopUTC(Now.AddDays(1));
    // Extensions are in mixed case, and the limits default to 1 kilobyte and 2 files.
    Settings.SetUploadFileExtenstions({QStringLiteral(".pdf"), QStringLiteral(".DOCX")});
    Settings.SetUploadKilobyteLimit(AKilobyteLimit);
    Settings.SetUploadCountLimit(ACountLimit);
    for (const TStudentSeed &Seed : AStudents) {
        auto Entry = std::make_unique<TDO_Event_StudentEntry>();
        Entry->SetID(Seed.ID);
        Entry->SetPassword(Seed.Password);
        Entry->SetAccomodation_Time_InMinutes(15);
        Request.Students().AddEntry(std::move(Entry));
    }
    return Request;
}

// The instructor's fetch of an event (AAction raFetch or raFetchWithUploadedList), with the password
// NewEventRequest gives.
inline TDO_Event_Request NewInstructorFetch(const QString &AEventID,
                                            TDO_Event_Request::TAction AAction = TDO_Event_Request::raFetch) {
    TDO_Event_Request Fetch;
    Fetch.SetAction(AAction);
    Fetch.SetClientVersion(ClientVersion);
    Fetch.SetID(AEventID);
    Fetch.SetPassword(QStringLiteral("Instructor-Secret"));
    return Fetch;
}

// A submit request for one student; the protected info is a fixed value, and the file name and
// bytes come from the caller.
inline TDO_UploadedFile_Request NewSubmit(const QString &AEventID, const QString &AStudent,
                                          const QString &APassword, const QString &AFilename,
                                          const QByteArray &AData) {
    TDO_UploadedFile_Request Request;
    Request.SetAction(TDO_UploadedFile_Request::ufaSubmit);
    Request.SetClientVersion(ClientVersion);
    Request.SetEventID(AEventID);
    Request.SetStudentID(AStudent);
    Request.SetProtectedInfo(QStringLiteral("1234"));
    Request.SetPassword(APassword);
    Request.SetFilename(AFilename);
    Request.SetFileData(AData);
    return Request;
}
