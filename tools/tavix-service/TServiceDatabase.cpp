#include "TServiceDatabase.h"

#include "TServiceDatabasePostgres.h"

#include <QCoreApplication>

namespace {

// The translation context of this file's texts.
struct TServiceDatabaseText {
    Q_DECLARE_TR_FUNCTIONS(TServiceDatabase)
};

} // namespace

qint64 TSql::Int(const TSqlValue &AValue) {
    const auto *Value = std::get_if<qint64>(&AValue);
    return Value ? *Value : 0;
}

QString TSql::Text(const TSqlValue &AValue) {
    const auto *Value = std::get_if<QString>(&AValue);
    return Value ? *Value : QString();
}

QByteArray TSql::Bytes(const TSqlValue &AValue) {
    const auto *Value = std::get_if<QByteArray>(&AValue);
    return Value ? *Value : QByteArray();
}

bool TServiceDatabase::IsPostgreSQLAddress(const QString &AAddress) {
    return AAddress.startsWith(u"postgresql://") || AAddress.startsWith(u"postgres://") ||
           AAddress.startsWith(u"host=") || AAddress.startsWith(u"dbname=");
}

std::unique_ptr<TServiceDatabase> TServiceDatabase::Open(const QString &AAddress, QString &AError) {
    if (IsPostgreSQLAddress(AAddress))
        return TServiceDatabasePostgres::Open(AAddress, AError);
    AError = TServiceDatabaseText::tr("SQLite databases are not supported by this build: %1").arg(AAddress);
    return nullptr;
}
