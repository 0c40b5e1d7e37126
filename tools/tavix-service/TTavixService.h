// The local service: HTTPS endpoints for the desktop client and the payment processor's test endpoints.
#pragma once

#include "TServiceOptions.h"
#include "TServiceProcessor.h"

#include <QString>

#include <memory>

struct TServiceRequest;
struct TServiceResponse;

class TServiceHttpServer;
class TServiceLogWriter;
class TServiceStore;
class TServiceEndpoints;
class TServiceIdempotency;

class TTavixService {
public:
    explicit TTavixService(const TServiceOptions &AOptions);
    ~TTavixService();

    // Data folder, certificate, routes and the listening socket; false with a reason.
    bool Prepare(QString &AError);
    // The bound port (the real one when the options asked for 0); 0 before Prepare.
    int Port() const { return FPort; }
    QString BaseURL() const;
    // Serves until Stop; false when the server could not run. After "listening on" is printed, each request
    // writes one line to standard output (see LogLine).
    bool Run();
    // Safe from any thread.
    void Stop();

    // The request log line: "<time> client=... method=... path=... [event=...] status=... in=<request body
    // bytes> out=<reply body bytes> ms=...", logfmt-style; values with blanks, quotes or '=' are quoted.
    static QString LogLine(const QString &ATime, const QString &AClient, const QString &AMethod,
                           const QString &APath, const QString &AEventCode, int AStatus, qint64 AIn,
                           qint64 AOut, qint64 AMilliseconds);

    const TServiceOptions &Options() const { return FOptions; }
    TServiceProcessor &Processor() { return FProcessor; }
    TServiceStore &Store() { return *FStore; }
    TServiceEndpoints &Endpoints() { return *FEndpoints; }

private:
    void Route();
    void CheckVersion(const TServiceRequest &AReq, TServiceResponse &ARes);

    TServiceOptions FOptions;
    // Outlives the server, whose I/O thread hands it lines.
    std::unique_ptr<TServiceLogWriter> FLog;
    std::unique_ptr<TServiceHttpServer> FServer;
    TServiceProcessor FProcessor;
    std::unique_ptr<TServiceStore> FStore;
    std::unique_ptr<TServiceEndpoints> FEndpoints;
    std::unique_ptr<TServiceIdempotency> FIdempotency;
    int FPort = 0;
};
