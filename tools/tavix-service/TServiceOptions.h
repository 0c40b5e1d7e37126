// Options of the local service, from the command line and its configuration file, and where its files live
// inside the data folder.
#pragma once

#include <QString>
#include <QStringList>

struct TServiceOptions {
    QString DataFolder;
    // Empty: the SQLite database in the data folder; else a PostgreSQL address shared by every instance.
    QString Database;
    int Port = 47443;
    QString Listen = QStringLiteral("127.0.0.1");
    QString MinClientVersion = QStringLiteral("1.0.0.0");
    QString CertPath;
    QString KeyPath;
    // Largest request body accepted; bigger ones get 413 before any handler runs.
    qint64 MaxBodyBytes = 64ll * 1024 * 1024;
    // Request bodies held at once (read, waiting or being handled); past it requests get 503.
    qint64 BodyBudgetBytes = 256ll * 1024 * 1024;
    // Threads that run requests; connections themselves cost none.
    int Threads = 8;
    // Seconds a client has for the TLS handshake and its request's headers.
    int HeaderSeconds = 20;
    // The configuration file read before the command line, which overrides it; empty when none.
    QString ConfigPath;
    bool SeedDemo = false;
    // Imports a folder of the older layout (events/, coupons/) into the store and ends, without serving.
    QString ImportFolder;
    // Copies the certificate to where the deployment tells clients to find the processor's (demo use).
    bool PublishCertificate = false;

    // Fills the defaults that depend on others (certificate inside the data folder).
    void Complete();
    // AArgs includes the program name first, as QCoreApplication::arguments gives it. A "--config <file>"
    // among them is read first, whatever its place.
    static bool Parse(const QStringList &AArgs, TServiceOptions &AOut, QString &AError);
    static QString DefaultDataFolder();
    static int DefaultPort();
    // Twice the cores, from 8 to 256.
    static int DefaultThreads();
    // A quarter of the machine's memory, at least 256 MiB.
    static qint64 DefaultBodyBudgetBytes();
    static QString UsageText();
};
