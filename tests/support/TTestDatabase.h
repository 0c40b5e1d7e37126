// A fresh PostgreSQL database for one test when TAVIX_TEST_POSTGRES names a running test cluster (see
// pg-cluster.sh), dropped again when the object goes; nothing at all when it does not, and the service keeps
// SQLite.
#pragma once

#include <QString>

class TTestDatabase {
public:
    TTestDatabase();
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase &) = delete;
    TTestDatabase &operator=(const TTestDatabase &) = delete;

    // The cluster folder from TAVIX_TEST_POSTGRES; empty when the tests run on SQLite.
    static QString ClusterFolder();

    // The libpq address of this test's own database; empty on SQLite or when it could not be made.
    QString Address() const { return FAddress; }
    // Why a database was wanted but could not be made; a test must fail on it, not fall back to SQLite.
    QString ErrorText() const { return FError; }

private:
    QString FBase;
    QString FName;
    QString FAddress;
    QString FError;
};
