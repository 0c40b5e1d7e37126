#include "TTavixService.h"

#include "TServiceCertificate.h"
#include "TServiceEndpoints.h"
#include "TServiceHttp.h"
#include "TServiceStore.h"
#include "TServiceTaskQueue.h"
#include "TavixDeployment.h"

#include <httplib.h>

#include "util/TDeploymentFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// The translation context of this file's texts.
struct TTavixServiceText {
    Q_DECLARE_TR_FUNCTIONS(TTavixService)
};
} // namespace

TTavixService::TTavixService(const TServiceOptions &AOptions)
    : FOptions(AOptions), FProcessor(QString::fromUtf8(TavixDeployment::payment_test_secret_key)) {
    FOptions.Complete();
    FStore = std::make_unique<TServiceStore>(FOptions.DataFolder);
    FEndpoints = std::make_unique<TServiceEndpoints>(FOptions, *FStore, FProcessor);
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
    if (!FStore->Prepare(AError) || !FEndpoints->EnsurePaymentConfig(AError))
        return false;
    if (!TServiceCertificate::Ensure(FOptions.CertPath, FOptions.KeyPath, AError))
        return false;
    // The service is also the development deployment's card processor: clients trust the certificate the
    // deployment names for it, so put this one there.
    if (FOptions.PublishCertificate) {
        const QString Target = TDeploymentFiles::PaymentTrustedCertificate();
        QFile Source(FOptions.CertPath);
        QSaveFile Out(Target);
        if (Target.isEmpty() || !QDir().mkpath(QFileInfo(Target).absolutePath()) ||
            !Source.open(QIODevice::ReadOnly) || !Out.open(QIODevice::WriteOnly) ||
            Out.write(Source.readAll()) < 0 || !Out.commit()) {
            AError =
                Target.isEmpty()
                    ? TTavixServiceText::tr("The deployment names no certificate for the card processor.")
                    : TTavixServiceText::tr("Cannot publish the certificate to %1.").arg(Target);
            return false;
        }
    }
    FServer = std::make_unique<httplib::SSLServer>(QFile::encodeName(FOptions.CertPath).constData(),
                                                   QFile::encodeName(FOptions.KeyPath).constData());
    if (!FServer->is_valid()) {
        AError = TTavixServiceText::tr("Cannot use the certificate %1 with the key %2.")
                     .arg(FOptions.CertPath, FOptions.KeyPath);
        return false;
    }
    // Workers grow past the base count on demand, so connections that trickle their requests hold only their
    // own threads; each read may stall at most ReadTimeoutSeconds.
    const size_t Threads = size_t(FOptions.Threads);
    FServer->new_task_queue = [Threads] { return new TServiceTaskQueue(Threads, MaxWorkerThreads); };
    FServer->set_payload_max_length(size_t(FOptions.MaxBodyBytes));
    FServer->set_read_timeout(ReadTimeoutSeconds, 0);
    FServer->set_write_timeout(30, 0);
    // Replies go out as soon as they are written: waiting to fill a segment costs each exchange a delayed
    // acknowledgement (tens of milliseconds) when the reply's last piece is small.
    FServer->set_tcp_nodelay(true);
    // An instructor's bulk download sends one request per answer file over one connection; closing it every
    // few requests would cost a new TLS handshake each time.
    FServer->set_keep_alive_max_count(KeepAliveRequests);
    Route();

    const std::string Host = FOptions.Listen.toStdString();
    if (FOptions.Port == 0) {
        FPort = FServer->bind_to_any_port(Host);
    } else if (FServer->bind_to_port(Host, FOptions.Port)) {
        FPort = FOptions.Port;
    }
    if (FPort <= 0) {
        FPort = 0;
        AError =
            TTavixServiceText::tr("Cannot listen on %1 port %2.").arg(FOptions.Listen).arg(FOptions.Port);
        return false;
    }
    return true;
}

bool TTavixService::Run() { return FServer && FServer->listen_after_bind(); }

void TTavixService::Stop() {
    if (FServer)
        FServer->stop();
}

void TTavixService::Route() {
    using namespace httplib;
    FServer->Get(R"(/v1/client/check_version/(.*))",
                 [this](const Request &AReq, Response &ARes) { CheckVersion(AReq, ARes); });
    FServer->Get(R"(/v1/customer/fetch_fee/(.*))",
                 [this](const Request &AReq, Response &ARes) { FEndpoints->FetchFee(AReq, ARes); });
    // Bodies are read through a receiver that stops at the limit whatever the framing: chunked bodies carry
    // no length for the server's own check.
    const qint64 MaxBody = FOptions.MaxBodyBytes;
    auto Bounded = [MaxBody](std::function<void(const Request &, Response &)> AHandler) {
        return [MaxBody, AHandler](const Request &AReq, Response &ARes, const ContentReader &AReader) {
            std::string Body;
            // A declared length within the limit is reserved once, so the body is not copied as it grows.
            const qint64 Declared =
                AReq.has_header("Content-Length")
                    ? QByteArray::fromStdString(AReq.get_header_value("Content-Length")).toLongLong()
                    : 0;
            if (Declared > 0 && Declared <= MaxBody)
                Body.reserve(size_t(Declared));
            bool TooLarge = false;
            const bool Read = AReader([&](const char *AData, size_t ALength) {
                if (qint64(Body.size() + ALength) > MaxBody) {
                    TooLarge = true;
                    return false;
                }
                Body.append(AData, ALength);
                return true;
            });
            if (!Read) {
                // The rest of the body was not read, so this connection cannot carry another request.
                ARes.set_header("Connection", "close");
                if (TooLarge || ARes.status == 413)
                    return TServiceHttp::Refuse(ARes, 413,
                                                TTavixServiceText::tr("Request body is too large"));
                return TServiceHttp::Refuse(ARes, 400, TTavixServiceText::tr("Request could not be read"));
            }
            Request Copy = AReq;
            Copy.body = std::move(Body);
            AHandler(Copy, ARes);
        };
    };
    FServer->Post("/v1/coupon",
                  Bounded([this](const Request &AReq, Response &ARes) { FEndpoints->Coupon(AReq, ARes); }));
    FServer->Post("/v1/event",
                  Bounded([this](const Request &AReq, Response &ARes) { FEndpoints->Event(AReq, ARes); }));
    FServer->Post("/v1/event/upload",
                  Bounded([this](const Request &AReq, Response &ARes) { FEndpoints->Upload(AReq, ARes); }));
    FServer->Post("/v1/tokens", Bounded([this](const Request &AReq, Response &ARes) {
                      FProcessor.HandleTokens(AReq, ARes);
                  }));
    FServer->Post("/v1/charges", Bounded([this](const Request &AReq, Response &ARes) {
                      FProcessor.HandleCharges(AReq, ARes);
                  }));

    // Anything not routed, and refusals made by the server itself (413 for a body over the limit), get a
    // reason.
    FServer->set_error_handler([](const Request &, Response &ARes) {
        if (ARes.has_header(TServiceHttp::ReasonHeader) || !ARes.body.empty())
            return;
        switch (ARes.status) {
        case 404:
            TServiceHttp::Refuse(ARes, 404, TTavixServiceText::tr("No such endpoint"));
            break;
        case 413:
            TServiceHttp::Refuse(ARes, 413, TTavixServiceText::tr("Request body is too large"));
            break;
        case 400:
            TServiceHttp::Refuse(ARes, 400, TTavixServiceText::tr("Request could not be read"));
            break;
        default:
            break;
        }
    });
    FServer->set_exception_handler([](const Request &, Response &ARes, std::exception_ptr) {
        TServiceHttp::Refuse(ARes, 500,
                             TTavixServiceText::tr("The service failed while handling the request"));
    });
}

void TTavixService::CheckVersion(const httplib::Request &AReq, httplib::Response &ARes) {
    const QString Version = TServiceHttp::PathValue(AReq, 1).trimmed();
    if (!FEndpoints->ClientVersionAccepted(Version, ARes))
        return;
    ARes.status = 202;
    ARes.set_content("Accepted\n", "text/plain");
}
