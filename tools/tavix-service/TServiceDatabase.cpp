/*
 * Converts SQL cell values between the variant's alternatives, and picks the database backend from
 * the form of the address text alone.
 */
#include "TServiceDatabase.h"

#include "TServiceDatabasePostgres.h"
#include "TServiceDatabaseSQLite.h"

namespace TSql {

// Text is parsed with toLongLong, so text that is not a number reads as 0, and so do NULL and
// bytes.
qint64 Int(const TSqlValue &AValue) {
    if (const auto *Int = std::get_if<qint64>(&AValue))
        return *Int;
    if (const auto *Text = std::get_if<QString>(&AValue))
        return Text->toLongLong();
    return 0;
}

// NULL reads as an empty string. Bytes are taken as UTF-8, and integers are written in decimal.
QString Text(const TSqlValue &AValue) {
    if (const auto *Text = std::get_if<QString>(&AValue))
        return *Text;
    if (const auto *Bytes = std::get_if<QByteArray>(&AValue))
        return QString::fromUtf8(*Bytes);
    if (const auto *Int = std::get_if<qint64>(&AValue))
        return QString::number(*Int);
    return QString();
}

QByteArray Bytes(const TSqlValue &AValue) {
    if (const auto *Bytes = std::get_if<QByteArray>(&AValue))
        return *Bytes;
    if (const auto *Text = std::get_if<QString>(&AValue))
        return Text->toUtf8();
    return QByteArray();
}

} // namespace TSql

// Leading and trailing space is ignored, so "  dbname=tavix" counts as PostgreSQL. A plain file
// path matches none of the prefixes.
bool TServiceDatabase::IsPostgreSQLAddress(const QString &AAddress) {
    const QString Address = AAddress.trimmed();
    return Address.startsWith(QLatin1String("postgresql://")) ||
           Address.startsWith(QLatin1String("postgres://")) || Address.startsWith(QLatin1String("host=")) ||
           Address.startsWith(QLatin1String("dbname="));
}

std::unique_ptr<TServiceDatabase> TServiceDatabase::Open(const QString &AAddress, QString &AError) {
    if (!IsPostgreSQLAddress(AAddress))
        return TServiceDatabaseSQLite::Open(AAddress, AError);
    // Only the PostgreSQL branch receives the trimmed address; the SQLite branch gets the address
    // exactly as given.
    return TServiceDatabasePostgres::Open(AAddress.trimmed(), AError);
}
