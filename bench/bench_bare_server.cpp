// The rush benchmark's reference: an HTTPS server on the service's own HTTP server and certificate that does
// only what a stored answer cannot do without, writing each request body to a file of its own and putting it
// on the disk, and answers with a body of the size the service's reply has. Started by the benchmark as a
// child process, the way the service is.
//   bench_bare_server --cert <file> --key <file> --folder <dir> --reply-bytes <n>
#include "TBenchSupport.h"
#include "TServiceOptions.h"

// 1 once the service serves through TServiceHttpServer; until then the service's cpp-httplib set-up.
#ifndef TAVIX_BARE_ON_SERVICE_SERVER
#define TAVIX_BARE_ON_SERVICE_SERVER 0
#endif

#if TAVIX_BARE_ON_SERVICE_SERVER
#include "TServiceHttpServer.h"
#else
#include "TServiceTaskQueue.h"
#include "TTavixService.h"

#include <httplib.h>
#endif

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> GBodies{0};

// A file of its own for each body, on the disk before the reply goes.
bool StoreBody(const QByteArray &AFolder, const char *AData, size_t ASize) {
    const QByteArray path = AFolder + "/body-" + QByteArray::number(++GBodies);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < ASize;) {
        const ssize_t written = ::write(fd, AData + done, ASize - done);
        ok = written > 0;
        done += ok ? size_t(written) : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char *argv[]) {
    // Block the stop signals in every thread; one watcher thread turns them into an orderly stop.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    RaiseFileLimit();

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto value = [&](const char *AName) {
        const qsizetype at = args.indexOf(QLatin1String(AName));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const QString certPath = value("--cert");
    const QString keyPath = value("--key");
    const QByteArray folder = QFile::encodeName(value("--folder"));
    const qsizetype replyBytes = value("--reply-bytes").toLongLong();
    if (certPath.isEmpty() || keyPath.isEmpty() || folder.isEmpty() || replyBytes <= 0 ||
        !QDir(QFile::decodeName(folder)).exists()) {
        std::fprintf(stderr, "usage: bench_bare_server --cert <file> --key <file> --folder <existing dir> "
                             "--reply-bytes <n>\n");
        return 2;
    }
    // The service's own defaults for threads and body size, so both servers are set up alike.
    TServiceOptions options;
    QString error;
    TServiceOptions::Parse({args.first()}, options, error);
    const QByteArray reply(replyBytes, 'r');

#if TAVIX_BARE_ON_SERVICE_SERVER
    TServiceHttpServer server;
    if (!server.SetCertificate(certPath, keyPath, error)) {
        std::fprintf(stderr, "bench_bare_server: %s\n", qPrintable(error));
        return 1;
    }
    // The limits the service sets from its options (TTavixService::Prepare).
    TServiceHttpLimits limits;
    limits.MaxBodyBytes = options.MaxBodyBytes;
    limits.BodyBudgetBytes = options.BodyBudgetBytes;
    limits.WorkerThreads = options.Threads;
    limits.HeaderSeconds = options.HeaderSeconds;
    server.SetLimits(limits);
    server.Route("POST", "/v1/event/upload", [&](TServiceRequest &AReq, TServiceResponse &ARes) {
        if (!StoreBody(folder, AReq.Body.data(), AReq.Body.size())) {
            ARes.Status = 500;
            ARes.SetText("not stored\n", "text/plain");
            return;
        }
        ARes.SetBytes(reply, "application/octet-stream");
    });
    if (!server.Listen(QStringLiteral("127.0.0.1"), 0, error)) {
        std::fprintf(stderr, "bench_bare_server: %s\n", qPrintable(error));
        return 1;
    }
    const int port = server.Port();
    std::printf("bare server: TServiceHttpServer, the service's own HTTPS server, %d workers\n",
                limits.WorkerThreads);
    auto run = [&] { return server.Run(); };
    auto stop = [&] { server.Stop(); };
#else
    // The service's cpp-httplib set-up (TTavixService::Prepare): its worker pool, limits and time-outs.
    httplib::SSLServer server(QFile::encodeName(certPath).constData(),
                              QFile::encodeName(keyPath).constData());
    if (!server.is_valid()) {
        std::fprintf(stderr, "bench_bare_server: cannot use %s with %s\n", qPrintable(certPath),
                     qPrintable(keyPath));
        return 1;
    }
    const size_t threads = size_t(options.Threads);
    server.new_task_queue = [threads] {
        return new TServiceTaskQueue(threads, TTavixService::MaxWorkerThreads);
    };
    server.set_payload_max_length(size_t(options.MaxBodyBytes));
    server.set_read_timeout(TTavixService::ReadTimeoutSeconds, 0);
    server.set_write_timeout(30, 0);
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(TTavixService::KeepAliveRequests);
    server.Post("/v1/event/upload", [&](const httplib::Request &AReq, httplib::Response &ARes,
                                        const httplib::ContentReader &AReader) {
        // Read as the service reads a body: reserved once at its declared length.
        std::string body;
        body.reserve(
            size_t(QByteArray::fromStdString(AReq.get_header_value("Content-Length")).toULongLong()));
        AReader([&](const char *AData, size_t ALength) {
            body.append(AData, ALength);
            return true;
        });
        if (!StoreBody(folder, body.data(), body.size())) {
            ARes.status = 500;
            ARes.set_content("not stored\n", "text/plain");
            return;
        }
        ARes.set_content_provider(
            size_t(reply.size()), "application/octet-stream",
            [&reply](size_t AOffset, size_t ALength, httplib::DataSink &ASink) {
                const size_t left = size_t(reply.size()) - std::min(AOffset, size_t(reply.size()));
                return ASink.write(reply.constData() + AOffset, std::min(ALength, left));
            });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "bench_bare_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("bare server: cpp-httplib %s, the service's HTTP library and set-up, %zu workers and more on "
                "demand up to %zu\n",
                CPPHTTPLIB_VERSION, threads, TTavixService::MaxWorkerThreads);
    auto run = [&] { return server.listen_after_bind(); };
    auto stop = [&] { server.stop(); };
#endif

    std::thread watcher([&stop, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        stop();
    });
    std::printf("listening on https://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    const bool ok = run();
    // Wake the watcher if the server ended for another reason.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return ok ? 0 : 1;
}
