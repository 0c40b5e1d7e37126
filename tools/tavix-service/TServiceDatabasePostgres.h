// PostgreSQL behind the service's database interface: a bounded pool of libpq connections and a statement
// runner that turns the shared "?" statements into PostgreSQL's numbered parameters.
#pragma once

#include "TServiceDatabase.h"

#include <memory>

class TPgPool;

class TServiceDatabasePostgres final : public TServiceDatabase {
public:
    // Most connections open at once; a session asked for beyond that waits for one to come back.
    static constexpr int MaxConnections = 32;
    // How long such a wait lasts before the session is refused.
    static constexpr int PoolWaitMs = 30000;

    // A "postgresql://" or "postgres://" URI or a libpq key=value string. Connects once to check it (and
    // keeps that connection in the pool); null with the server's or libpq's message when it cannot.
    static std::unique_ptr<TServiceDatabase> Open(const QString &AAddress, QString &AError);
    ~TServiceDatabasePostgres() override;

    QString Kind() const override { return QStringLiteral("PostgreSQL"); }
    std::unique_ptr<TServiceSqlSession> Session(QString &AError) override;
    const char *BytesType() const override { return "BYTEA"; }
    const char *ForUpdate() const override { return " FOR UPDATE"; }

private:
    explicit TServiceDatabasePostgres(std::shared_ptr<TPgPool> APool);

    // Shared with the sessions, so one that outlives the database still hands its connection back.
    std::shared_ptr<TPgPool> FPool;
};
