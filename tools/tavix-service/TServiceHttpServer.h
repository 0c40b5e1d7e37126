// The service's HTTPS server: an event-driven stage reads each request's headers and body under deadlines
// and a memory budget, then a bounded pool of worker threads runs the handler; idle or trickling
// connections cost no worker.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One request as a handler sees it: read whole before the handler runs.
struct TServiceRequest {
    std::string Method;
    // The path without the query.
    std::string Path;
    std::vector<std::pair<std::string, std::string>> Headers;
    QByteArray Body;
    // Whether Body's container was decrypted where it lies (by whichever stage needed its plain text first:
    // it is done once), so Body holds the plain text.
    bool BodyDecrypted = false;
    std::string RemoteAddr;
    // The route's regular expression groups: [0] is the whole path, [1] the first group, ...
    std::vector<std::string> Matches;

    // Header names compare without regard to case.
    bool HasHeader(const char *AName) const;
    std::string Header(const char *AName) const;
};

// One reply as a handler writes it.
struct TServiceResponse {
    int Status = 200;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string ContentType;
    // The body: either Text, or Bytes (shared, never copied on the way to the connection).
    std::string Text;
    QByteArray Bytes;
    bool UseBytes = false;
    // Closes the connection after this reply.
    bool Close = false;
    // What the request log line names as the event (handlers set it once they know it); never a password.
    QString LogEventCode;

    void SetHeader(const std::string &AName, const std::string &AValue);
    bool HasHeader(const char *AName) const;
    void SetText(std::string AText, std::string AContentType);
    void SetBytes(const QByteArray &ABytes, std::string AContentType);
    size_t BodySize() const { return UseBytes ? size_t(Bytes.size()) : Text.size(); }
};

using TServiceHandler = std::function<void(TServiceRequest &, TServiceResponse &)>;

struct TServiceHttpLimits {
    // Largest request body; larger ones get 413 before their body is read.
    qint64 MaxBodyBytes = 64ll * 1024 * 1024;
    // Request bodies in flight (read, queued or being handled) may hold at most this much together; a
    // request whose body would pass it gets 503 with Retry-After. A body alone in flight always passes.
    qint64 BodyBudgetBytes = 1024ll * 1024 * 1024;
    // Seconds a client has for its request line and headers, from its first byte (or from the end of the
    // previous reply on a kept connection).
    int HeaderSeconds = 20;
    // A body must arrive at least this fast, with a grace of BodyGraceSeconds, or the connection is dropped.
    qint64 BodyMinBytesPerSecond = 16 * 1024;
    int BodyGraceSeconds = 20;
    // Largest request line and headers together; larger ones get 431.
    int HeaderBytes = 16 * 1024;
    // A kept connection with no new request is closed after this long.
    int IdleSeconds = 60;
    // Seconds a reply may take to be written, plus its size at BodyMinBytesPerSecond.
    int WriteSeconds = 60;
    // Worker threads that run handlers; requests wait in a queue when all are busy.
    int WorkerThreads = 16;
    // Connections the kernel completes and queues before the service accepts them (at least 511).
    int ListenBacklog = 1024;
    // Requests one connection may carry before it is closed.
    int KeepAliveRequests = 1000;
    // Seconds a client is told to wait in Retry-After when refused for load.
    int RetryAfterSeconds = 5;
};

class TServiceHttpServer {
public:
    TServiceHttpServer();
    ~TServiceHttpServer();
    TServiceHttpServer(const TServiceHttpServer &) = delete;
    TServiceHttpServer &operator=(const TServiceHttpServer &) = delete;

    // AMethod "GET" or "POST"; APathPattern a regular expression the whole path must match. Routes are tried
    // in the order they were added. Call before Listen.
    void Route(const std::string &AMethod, const std::string &APathPattern, TServiceHandler AHandler);
    // Called for a route that does not exist (404), and may fill the reason of a refusal the server made
    // itself (400, 413, 431, 500 for a handler that threw, 503) before it is written. Runs on any thread.
    void SetErrorHandler(std::function<void(TServiceResponse &)> AHandler);
    // One line per request: called after the reply was written (or the connection failed: Status 408 when
    // the body did not arrive in time, 0 when the client went away; no reply was written then). Called on
    // the I/O thread: it must not block.
    struct TLogEntry {
        QString Time; // ISO 8601 UTC with milliseconds
        QString ClientAddr;
        QString Method;
        QString Path;
        QString EventCode;
        int Status = 0;
        qint64 RequestBytes = 0;
        qint64 ReplyBytes = 0;
        qint64 Milliseconds = 0;
    };
    void SetLogger(std::function<void(const TLogEntry &)> ALogger);

    // Certificate and key in PEM files; false with a reason.
    bool SetCertificate(const QString &ACertPath, const QString &AKeyPath, QString &AError);
    void SetLimits(const TServiceHttpLimits &ALimits);
    const TServiceHttpLimits &Limits() const;

    // Binds and listens; APort 0 picks a free one. False with a reason.
    bool Listen(const QString &AAddress, int APort, QString &AError);
    int Port() const;
    // Serves on the calling thread (and the workers) until Stop.
    bool Run();
    // Safe from any thread and from a signal watcher.
    void Stop();

    // For tests and benchmarks: bytes of request bodies held now, and worker threads started.
    qint64 BodyBytesInFlight() const;
    int WorkerCount() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
