// Exactly once for state-changing requests: the outcome of each Idempotency-Key is kept in the store, so a
// client that lost a reply and sends the same request again gets the first outcome instead of a second
// change.
#pragma once

#include "TServiceDatabase.h"
#include "TServiceHttpServer.h"

#include <QString>

#include <functional>

class TServiceStore;

class TServiceIdempotency {
public:
    static constexpr const char *Header = "Idempotency-Key";
    // Outcomes are kept at least this long (a day, and the night after it).
    static constexpr qint64 KeepHours = 48;
    // A request still marked as running after this long was lost with its process; a repeat runs it again.
    static constexpr qint64 AbandonedAfterMs = 60 * 1000;

    explicit TServiceIdempotency(TServiceStore &AStore);

    // Rebuilds a reply from what a request's change made (see RecordResult); false when it cannot.
    using TReplayer = std::function<bool(const QString &AReference, TServiceResponse &ARes)>;
    void SetReplayer(TReplayer AReplayer) { FReplayer = std::move(AReplayer); }

    // Runs AHandler once per key. A repeat gets the first outcome; a repeat that comes while the first runs
    // waits for it; the same key with another request gets 422. Requests without the header run as they are.
    // AEncryptedBody: the body is a container, compared by what it holds (each sending encrypts anew).
    void Run(TServiceRequest &AReq, TServiceResponse &ARes, bool AEncryptedBody,
             const TServiceHandler &AHandler);

    // Inside the transaction that makes the change of the request the calling thread handles: names what it
    // made, so a repeat is answered from it even when the process ends before the reply is written. True
    // without a key.
    static bool RecordResult(TServiceSqlSession &ASession, const QString &AReference);
    // The same for the request of AKey, from outside its handler (a start-up completing what a crash left).
    static bool RecordResult(TServiceSqlSession &ASession, const QString &AKey, const QString &AReference);
    // The Idempotency-Key of the request the calling thread handles; empty without one.
    static QString RequestKey();

private:
    void Replay(int AStatus, const QString &AReason, const QString &AContentType, const QByteArray &AReply,
                const QString &AReference, TServiceResponse &ARes);

    TServiceStore &FStore;
    TReplayer FReplayer;
};
