// Entry point of the local service: options, optional demo data, then serving until SIGINT or SIGTERM.
// Standard output carries "listening on <address>" first, then one line per request.
#include "TServiceEndpoints.h"
#include "TServiceStore.h"
#include "TTavixService.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <pthread.h>
#include <system_error>
#include <thread>

int main(int argc, char *argv[]) {
    // Block the stop signals in every thread; one watcher thread turns them into an orderly stop.
    sigset_t StopSignals;
    sigemptyset(&StopSignals);
    sigaddset(&StopSignals, SIGINT);
    sigaddset(&StopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &StopSignals, nullptr);

    // Each request's log line reaches journald or a pipe as soon as it is written; a reader that went away
    // costs the log, not the service.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGPIPE, SIG_IGN);

    // Request bodies and replies of a MiB or more are mapped and unmapped by themselves: with the threshold
    // left to adapt, the heap keeps what a deadline rush once needed long after it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);

    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavix-service"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavix"));

    const QStringList Args = QCoreApplication::arguments();
    if (Args.contains(QLatin1String("--help")) || Args.contains(QLatin1String("-h"))) {
        std::fputs(qPrintable(TServiceOptions::UsageText()), stdout);
        return 0;
    }
    TServiceOptions Options;
    QString Error;
    if (!TServiceOptions::Parse(Args, Options, Error)) {
        std::fprintf(stderr, "tavix-service: %s\n%s", qPrintable(Error),
                     qPrintable(TServiceOptions::UsageText()));
        return 2;
    }

    if (!Options.ImportFolder.isEmpty()) {
        TServiceStore Store(Options.DataFolder, Options.Database);
        QString Report;
        if (!Store.Prepare(Error) || !Store.ImportFolder(Options.ImportFolder, Report, Error)) {
            std::fprintf(stderr, "tavix-service: %s\n", qPrintable(Error));
            return 1;
        }
        std::printf("%s\n", qPrintable(Report));
        return 0;
    }

    TTavixService Service(Options);
    if (!Service.Prepare(Error)) {
        std::fprintf(stderr, "tavix-service: %s\n", qPrintable(Error));
        return 1;
    }

    if (Options.SeedDemo) {
        const QString Lines = Service.Endpoints().SeedDemo(Error);
        if (Lines.isEmpty()) {
            std::fprintf(stderr, "tavix-service: %s\n", qPrintable(Error));
            return 1;
        }
        std::fputs(qPrintable(Lines), stdout);
    }

    std::thread Watcher;
    try {
        Watcher = std::thread([&Service, StopSignals] {
            int Signal = 0;
            sigwait(&StopSignals, &Signal);
            (void)Signal;
            Service.Stop();
        });
    } catch (const std::system_error &AError) {
        // Without a watcher the stop signals end the process as they would by default.
        std::fprintf(stderr, "tavix-service: no signal watcher (%s); stop signals end the service at once\n",
                     AError.what());
        pthread_sigmask(SIG_UNBLOCK, &StopSignals, nullptr);
    }

    std::printf("listening on %s\n", qPrintable(Service.BaseURL()));
    std::fflush(stdout);
    const bool Ok = Service.Run();

    // Wake the watcher if the server ended for another reason.
    if (Watcher.joinable()) {
        pthread_kill(Watcher.native_handle(), SIGTERM);
        Watcher.join();
    }
    return Ok ? 0 : 1;
}
