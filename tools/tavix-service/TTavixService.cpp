/*
 * Builds the HTTPS service from its parts: the store, the card processor, the endpoints and the
 * idempotency layer that replays earlier outcomes through the endpoints. Prepare sets things up in
 * a fixed order: the data folder, the store and payment configuration, settling of pending card
 * creates, the periodic sweep, and the certificate. Only then does it create the server, set its
 * limits, routes and request logger, and bind the socket. Run serves until Stop. Each request's
 * log line is formatted by LogLine and handed to TServiceLogWriter, which writes it to standard
 * output on its own thread.
 */
#include "TTavixService.h"

#include "TServiceCertificate.h"
#include "TServiceEndpoints.h"
#include "TServiceHttp.h"
#include "TServiceHttpServer.h"
#include "TServiceIdempotency.h"
#include "TServiceStore.h"
#include "TavixDeployment.h"

#include "util/TDeploymentFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {
// The translation context of this file's texts.
struct TTavixServiceText {
    Q_DECLARE_TR_FUNCTIONS(TTavixService)
};

// A log value as it is, or quoted when it holds blanks, quotes, '=' or control characters (escaped).
QString LogValue(const QString &AValue) {
    // Paths are bounded by the header limit; a line stays readable even so.
    constexpr qsizetype MaxLength = 1000;
    // A value of 1500 characters keeps its first 1000 and gains "...", so the logged value has
    // 1003 characters before escaping.
    const QString Value = AValue.size() > MaxLength ? AValue.left(MaxLength) + QStringLiteral("...") : AValue;
    // An empty value starts out quoted, so the field reads client="" instead of ending at the
    // equals sign.
    bool Quote = Value.isEmpty();
    QString Out;
    Out.reserve(Value.size());
    for (const QChar C : Value) {
        // Quotes and backslashes get a backslash: a"b is logged as "a\"b".
        if (C == QLatin1Char('"') || C == QLatin1Char('\\')) {
            Out += QLatin1Char('\\');
            Out += C;
            Quote = true;
        } else if (C.unicode() < 0x20 || C.unicode() == 0x7f) {
            // A tab (0x09) becomes \x09 and a DEL becomes \x7f, so a line break in a path cannot
            // split the log line.
            Out += QStringLiteral("\\x%1").arg(C.unicode(), 2, 16, QLatin1Char('0'));
            Quote = true;
        } else {
            // Once any character has asked for quotes, the flag stays set for the rest of the
            // value.
            Quote = Quote || C.isSpace() || C == QLatin1Char('=');
            Out += C;
        }
    }
    return Quote ? QLatin1Char('"') + Out + QLatin1Char('"') : Out;
}

} // namespace

// Writes request log lines to standard output on a thread of its own: a slow reader of the output (a full
// pipe) must not stall the thread that serves every connection. Past a backlog, lines are dropped and
// counted in a line of their own.
class TServiceLogWriter {
public:
    // If the thread cannot be started, std::system_error leaves FThread not joinable, and Write
    // checks exactly that.
    TServiceLogWriter() {
        try {
            FThread = std::thread([this] { Run(); });
        } catch (const std::system_error &) {
            // Without the thread, lines are written where they arise.
        }
    }
    // FEnd is set under the lock so that Run sees it together with the queue state, and Run drains
    // every queued line before it returns.
    ~TServiceLogWriter() {
        {
            std::lock_guard<std::mutex> Guard(FLock);
            FEnd = true;
        }
        FWake.notify_one();
        if (FThread.joinable())
            FThread.join();
    }
    TServiceLogWriter(const TServiceLogWriter &) = delete;
    TServiceLogWriter &operator=(const TServiceLogWriter &) = delete;

    void Write(std::string ALine) {
        // This is the fallback path: each line is written synchronously on the caller's thread.
        if (!FThread.joinable()) {
            std::fputs(ALine.c_str(), stdout);
            return;
        }
        {
            std::lock_guard<std::mutex> Guard(FLock);
            // At 10000 queued lines the next one is not kept but counted, and Run reports the
            // count as a line of its own.
            if (FLines.size() >= MaxBacklog) {
                ++FDropped;
                return;
            }
            FLines.push_back(std::move(ALine));
        }
        FWake.notify_one();
    }

private:
    static constexpr size_t MaxBacklog = 10000;

    // The lock is held only to take the batch. Writing happens unlocked, so Write never waits on a
    // slow standard output.
    void Run() {
        std::unique_lock<std::mutex> Lock(FLock);
        for (;;) {
            FWake.wait(Lock, [this] { return FEnd || !FLines.empty() || FDropped > 0; });
            std::deque<std::string> Lines;
            Lines.swap(FLines);
            const qint64 Dropped = std::exchange(FDropped, 0);
            // End is read in the same locked step as the batch, so lines queued before the end was
            // asked for are in this batch or a later one.
            const bool End = FEnd;
            Lock.unlock();
            for (const std::string &Line : Lines)
                std::fputs(Line.c_str(), stdout);
            if (Dropped > 0)
                std::fprintf(stdout, "log: %lld lines dropped: the output was not read fast enough\n",
                             static_cast<long long>(Dropped));
            std::fflush(stdout);
            Lock.lock();
            // Lines queued while the batch was being written keep the loop going, even after the
            // end.
            if (End && FLines.empty())
                return;
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::string> FLines;
    qint64 FDropped = 0;
    bool FEnd = false;
    std::thread FThread;
};

QString TTavixService::LogLine(const QString &ATime, const QString &AClient, const QString &AMethod,
                               const QString &APath, const QString &AEventCode, int AStatus, qint64 AIn,
                               qint64 AOut, qint64 AMilliseconds) {
    QString Line = ATime + QStringLiteral(" client=") + LogValue(AClient) + QStringLiteral(" method=") +
                   LogValue(AMethod) + QStringLiteral(" path=") + LogValue(APath);
    if (!AEventCode.isEmpty())
        Line += QStringLiteral(" event=") + LogValue(AEventCode);
    return Line +
           QStringLiteral(" status=%1 in=%2 out=%3 ms=%4").arg(AStatus).arg(AIn).arg(AOut).arg(AMilliseconds);
}

TTavixService::TTavixService(const TServiceOptions &AOptions)
    : FOptions(AOptions), FProcessor(QString::fromUtf8(TavixDeployment::payment_test_secret_key)) {
    // The options are completed before the store is made, so the store gets the completed data
    // folder and database.
    FOptions.Complete();
    FStore = std::make_unique<TServiceStore>(FOptions.DataFolder, FOptions.Database);
    // The processor gets the store only after the store exists. The endpoints and idempotency
    // layer share these same objects by reference.
    FProcessor.SetStore(FStore.get());
    FEndpoints = std::make_unique<TServiceEndpoints>(FOptions, *FStore, FProcessor);
    FIdempotency = std::make_unique<TServiceIdempotency>(*FStore);
    // A repeated post is answered from its stored reference, which the endpoints turn back into
    // the response.
    FIdempotency->SetReplayer([this](const QString &AReference, TServiceResponse &ARes) {
        return FEndpoints->ReplayResult(AReference, ARes);
    });
}

TTavixService::~TTavixService() = default;

QString TTavixService::BaseURL() const {
    const QString Host = FOptions.Listen.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + FOptions.Listen + QLatin1Char(']')
                             : FOptions.Listen;
    return QStringLiteral("https://%1:%2").arg(Host).arg(FPort);
}

bool TTavixService::Prepare(QString &AError) {
    if (!QDir().mkpath(FOptions.DataFolder)) {
        AError = TTavixServiceText::tr("Cannot create the data folder %1.").arg(FOptions.DataFolder);
        return false;
    }
    // The payment configuration is ensured only after the store is prepared, because of the
    // short-circuit.
    if (!FStore->Prepare(AError) || !FEndpoints->EnsurePaymentConfig(AError))
        return false;
    // Card creates a crash left between their event and their charge are settled before anything is served.
    FEndpoints->SettlePendingEvents();
    // A store shared with other instances can be left pending by their crashes too, and this one may have
    // restarted sooner than the pending age.
    FStore->StartSweeping(TServiceIdempotency::KeepHours, 900, [this] { FEndpoints->SettlePendingEvents(); });
    // The import note is printed before main prints its "listening on" line.
    if (!FStore->StartupNote().isEmpty()) {
        std::printf("%s\n", qPrintable(FStore->StartupNote()));
        std::fflush(stdout);
    }
    if (!TServiceCertificate::Ensure(FOptions.CertPath, FOptions.KeyPath, AError))
        return false;
    // The service is also the development deployment's card processor: clients trust the certificate the
    // deployment names for it, so put this one there.
    if (FOptions.PublishCertificate) {
        const QString Target = TDeploymentFiles::PaymentTrustedCertificate();
        QFile Source(FOptions.CertPath);
        QSaveFile Out(Target);
        // QSaveFile replaces the target only on commit, so a failed read or write leaves the
        // previously published certificate in place.
        if (Target.isEmpty() || !QDir().mkpath(QFileInfo(Target).absolutePath()) ||
            !Source.open(QIODevice::ReadOnly) || !Out.open(QIODevice::WriteOnly) ||
            Out.write(Source.readAll()) < 0 || !Out.commit()) {
            // An empty target gets its own message, because no folder or file could be named for
            // it.
            AError =
                Target.isEmpty()
                    ? TTavixServiceText::tr("The deployment names no certificate for the card processor.")
                    : TTavixServiceText::tr("Cannot publish the certificate to %1.").arg(Target);
            return false;
        }
    }
    // The server exists only from here on, so any failure above leaves Run returning false.
    FServer = std::make_unique<TServiceHttpServer>();
    if (!FServer->SetCertificate(FOptions.CertPath, FOptions.KeyPath, AError))
        return false;
    TServiceHttpLimits Limits;
    Limits.MaxBodyBytes = FOptions.MaxBodyBytes;
    Limits.BodyBudgetBytes = FOptions.BodyBudgetBytes;
    Limits.WorkerThreads = FOptions.Threads;
    Limits.HeaderSeconds = FOptions.HeaderSeconds;
    FServer->SetLimits(Limits);
    Route();
    // FLog is declared before FServer and is therefore destroyed after it. The logger's raw
    // pointer stays valid for as long as the server can call it.
    FLog = std::make_unique<TServiceLogWriter>();
    FServer->SetLogger([Log = FLog.get()](const TServiceHttpServer::TLogEntry &AEntry) {
        Log->Write((LogLine(AEntry.Time, AEntry.ClientAddr, AEntry.Method, AEntry.Path, AEntry.EventCode,
                            AEntry.Status, AEntry.RequestBytes, AEntry.ReplyBytes, AEntry.Milliseconds) +
                    QLatin1Char('\n'))
                       .toStdString());
    });
    // When the options ask for port 0, the server's real port is read back afterwards.
    if (!FServer->Listen(FOptions.Listen, FOptions.Port, AError))
        return false;
    FPort = FServer->Port();
    return true;
}

bool TTavixService::Run() { return FServer && FServer->Run(); }

void TTavixService::Stop() {
    if (FServer)
        FServer->Stop();
}

void TTavixService::Route() {
    // This wraps each handler lambda into a TServiceHandler.
    auto Handler = [](auto AFunction) { return TServiceHandler(std::move(AFunction)); };
    FServer->Route(
        "GET", R"(/v1/client/check_version/(.*))",
        Handler([this](TServiceRequest &AReq, TServiceResponse &ARes) { CheckVersion(AReq, ARes); }));
    FServer->Route(
        "GET", R"(/v1/customer/fetch_fee/(.*))",
        Handler([this](TServiceRequest &AReq, TServiceResponse &ARes) { FEndpoints->FetchFee(AReq, ARes); }));
    // A post repeated under its Idempotency-Key gets the first outcome; AEncryptedBody as for Run.
    auto Once = [this](bool AEncryptedBody, TServiceHandler AHandler) {
        return TServiceHandler(
            [this, AEncryptedBody, AHandler](TServiceRequest &AReq, TServiceResponse &ARes) {
                FIdempotency->Run(AReq, ARes, AEncryptedBody, AHandler);
            });
    };
    // Client posts (coupon, event, upload) go through the idempotency layer with encrypted bodies.
    // The processor's tokens, charges and refunds go through it with plain bodies.
    FServer->Route("POST", "/v1/coupon", Once(true, [this](TServiceRequest &AReq, TServiceResponse &ARes) {
                       FEndpoints->Coupon(AReq, ARes);
                   }));
    FServer->Route("POST", "/v1/event", Once(true, [this](TServiceRequest &AReq, TServiceResponse &ARes) {
                       FEndpoints->Event(AReq, ARes);
                   }));
    FServer->Route("POST", "/v1/event/upload",
                   Once(true, [this](TServiceRequest &AReq, TServiceResponse &ARes) {
                       FEndpoints->Upload(AReq, ARes);
                   }));
    FServer->Route("POST", "/v1/tokens", Once(false, [this](TServiceRequest &AReq, TServiceResponse &ARes) {
                       FProcessor.HandleTokens(AReq, ARes);
                   }));
    FServer->Route("POST", "/v1/charges", Once(false, [this](TServiceRequest &AReq, TServiceResponse &ARes) {
                       FProcessor.HandleCharges(AReq, ARes);
                   }));
    FServer->Route("POST", "/v1/refunds", Once(false, [this](TServiceRequest &AReq, TServiceResponse &ARes) {
                       FProcessor.HandleRefunds(AReq, ARes);
                   }));

    // Anything not routed, handlers that failed, and refusals made by the server itself get a reason.
    const int RetryAfter = FServer->Limits().RetryAfterSeconds;
    // A response that already carries a reason header keeps it. Only bare statuses get one of
    // these texts.
    FServer->SetErrorHandler([RetryAfter](TServiceResponse &ARes) {
        if (ARes.HasHeader(TServiceHttp::ReasonHeader))
            return;
        switch (ARes.Status) {
        case 404:
            return TServiceHttp::Refuse(ARes, 404, TTavixServiceText::tr("No such endpoint"));
        case 413:
            return TServiceHttp::Refuse(ARes, 413, TTavixServiceText::tr("Request body is too large"));
        case 500:
            return TServiceHttp::Refuse(
                ARes, 500, TTavixServiceText::tr("The service failed while handling the request"));
        case 503:
            // The busy text names the same RetryAfterSeconds the server limits hold, captured once
            // when routes are set.
            return TServiceHttp::Refuse(
                ARes, 503,
                TTavixServiceText::tr("The service is busy; try again in %1 seconds").arg(RetryAfter));
        // Any other status, such as 400, keeps its code and is given the generic reading failure
        // as its reason.
        default:
            return TServiceHttp::Refuse(ARes, ARes.Status,
                                        TTavixServiceText::tr("Request could not be read"));
        }
    });
}

void TTavixService::CheckVersion(const TServiceRequest &AReq, TServiceResponse &ARes) {
    // The version is the path value at index 1, with surrounding blanks trimmed.
    const QString Version = TServiceHttp::PathValue(AReq, 1).trimmed();
    // When the version is refused, ClientVersionAccepted has already filled the response, so
    // nothing more is written.
    if (!FEndpoints->ClientVersionAccepted(Version, ARes))
        return;
    ARes.Status = 202;
    ARes.SetText("Accepted\n", "text/plain");
}
