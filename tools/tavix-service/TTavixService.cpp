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

#include <cstdio>

namespace {
// The translation context of this file's texts.
struct TTavixServiceText {
    Q_DECLARE_TR_FUNCTIONS(TTavixService)
};

// Runs a handler written for the service's own request and reply on this server's.
void RunHandler(const TServiceHandler &AHandler, const httplib::Request &AReq, std::string ABody,
                httplib::Response &ARes) {
    TServiceRequest Request;
    Request.Method = AReq.method;
    Request.Path = AReq.path;
    for (const auto &Header : AReq.headers)
        Request.Headers.emplace_back(Header.first, Header.second);
    Request.Body = std::move(ABody);
    Request.RemoteAddr = AReq.remote_addr;
    for (const auto &Match : AReq.matches)
        Request.Matches.push_back(Match.str());
    TServiceResponse Reply;
    AHandler(Request, Reply);
    ARes.status = Reply.Status;
    for (const auto &Header : Reply.Headers)
        ARes.set_header(Header.first, Header.second);
    if (Reply.HasHeader(TServiceHttp::ReasonHeader))
        ARes.reason = ARes.get_header_value(TServiceHttp::ReasonHeader);
    if (Reply.Close)
        ARes.set_header("Connection", "close");
    if (!Reply.UseBytes) {
        ARes.set_content(Reply.Text, Reply.ContentType);
        return;
    }
    const QByteArray Bytes = Reply.Bytes;
    ARes.set_content_provider(size_t(Bytes.size()), Reply.ContentType.c_str(),
                              [Bytes](size_t AOffset, size_t ALength, httplib::DataSink &ASink) {
                                  const size_t Left =
                                      size_t(Bytes.size()) - qMin(AOffset, size_t(Bytes.size()));
                                  return ASink.write(Bytes.constData() + AOffset, qMin(ALength, Left));
                              });
}
} // namespace

TTavixService::TTavixService(const TServiceOptions &AOptions)
    : FOptions(AOptions), FProcessor(QString::fromUtf8(TavixDeployment::payment_test_secret_key)) {
    FOptions.Complete();
    FStore = std::make_unique<TServiceStore>(FOptions.DataFolder, FOptions.Database);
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
    FStore->StartSweeping();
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
    auto Plain = [](TServiceHandler AHandler) {
        return
            [AHandler](const Request &AReq, Response &ARes) { RunHandler(AHandler, AReq, AReq.body, ARes); };
    };
    FServer->Get(R"(/v1/client/check_version/(.*))",
                 Plain([this](TServiceRequest &AReq, TServiceResponse &ARes) { CheckVersion(AReq, ARes); }));
    FServer->Get(
        R"(/v1/customer/fetch_fee/(.*))",
        Plain([this](TServiceRequest &AReq, TServiceResponse &ARes) { FEndpoints->FetchFee(AReq, ARes); }));
    // Bodies are read through a receiver that stops at the limit whatever the framing: chunked bodies carry
    // no length for the server's own check.
    const qint64 MaxBody = FOptions.MaxBodyBytes;
    auto Bounded = [MaxBody](TServiceHandler AHandler) {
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
                return RunHandler(
                    [TooLarge, &ARes](TServiceRequest &, TServiceResponse &AReply) {
                        if (TooLarge || ARes.status == 413)
                            return TServiceHttp::Refuse(AReply, 413,
                                                        TTavixServiceText::tr("Request body is too large"));
                        TServiceHttp::Refuse(AReply, 400, TTavixServiceText::tr("Request could not be read"));
                    },
                    AReq, std::string(), ARes);
            }
            RunHandler(AHandler, AReq, std::move(Body), ARes);
        };
    };
    FServer->Post("/v1/coupon", Bounded([this](TServiceRequest &AReq, TServiceResponse &ARes) {
                      FEndpoints->Coupon(AReq, ARes);
                  }));
    FServer->Post("/v1/event", Bounded([this](TServiceRequest &AReq, TServiceResponse &ARes) {
                      FEndpoints->Event(AReq, ARes);
                  }));
    FServer->Post("/v1/event/upload", Bounded([this](TServiceRequest &AReq, TServiceResponse &ARes) {
                      FEndpoints->Upload(AReq, ARes);
                  }));
    FServer->Post("/v1/tokens", Bounded([this](TServiceRequest &AReq, TServiceResponse &ARes) {
                      FProcessor.HandleTokens(AReq, ARes);
                  }));
    FServer->Post("/v1/charges", Bounded([this](TServiceRequest &AReq, TServiceResponse &ARes) {
                      FProcessor.HandleCharges(AReq, ARes);
                  }));

    // Anything not routed, and refusals made by the server itself (413 for a body over the limit), get a
    // reason.
    // Anything not routed, and refusals made by the server itself (413 for a body over the limit), get a
    // reason.
    FServer->set_error_handler([](const Request &AReq, Response &ARes) {
        if (ARes.has_header(TServiceHttp::ReasonHeader) || !ARes.body.empty())
            return;
        const int Status = ARes.status;
        RunHandler(
            [Status](TServiceRequest &, TServiceResponse &AReply) {
                switch (Status) {
                case 404:
                    return TServiceHttp::Refuse(AReply, 404, TTavixServiceText::tr("No such endpoint"));
                case 413:
                    return TServiceHttp::Refuse(AReply, 413,
                                                TTavixServiceText::tr("Request body is too large"));
                default:
                    return TServiceHttp::Refuse(AReply, Status == 400 ? 400 : Status,
                                                TTavixServiceText::tr("Request could not be read"));
                }
            },
            AReq, std::string(), ARes);
    });
    FServer->set_exception_handler([](const Request &AReq, Response &ARes, std::exception_ptr) {
        RunHandler(
            [](TServiceRequest &, TServiceResponse &AReply) {
                TServiceHttp::Refuse(AReply, 500,
                                     TTavixServiceText::tr("The service failed while handling the request"));
            },
            AReq, std::string(), ARes);
    });
}

void TTavixService::CheckVersion(const TServiceRequest &AReq, TServiceResponse &ARes) {
    const QString Version = TServiceHttp::PathValue(AReq, 1).trimmed();
    if (!FEndpoints->ClientVersionAccepted(Version, ARes))
        return;
    ARes.Status = 202;
    ARes.SetText("Accepted\n", "text/plain");
}
