// The payment processor's test endpoints ("/v1/tokens", "/v1/charges", "/v1/refunds") as the development
// deployment serves them. Tokens and charges are rows of the service's store, so they outlive a restart and
// every instance on one store sees the same ones.
#pragma once

#include "TServiceHttpServer.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class TServiceStore;

class TServiceProcessor {
public:
    // The processor's published test card numbers that this endpoint knows.
    static constexpr const char *CardSuccess = "4242424242424242";
    static constexpr const char *CardDeclined = "4000000000000002";
    // Tokenises, but every charge of its token is declined.
    static constexpr const char *CardChargeDeclined = "4000000000000341";

    explicit TServiceProcessor(const QString &ASecretKey);
    // Where tokens and charges are kept; set before the first request.
    void SetStore(TServiceStore *AStore) { FStore = AStore; }

    void HandleTokens(const TServiceRequest &AReq, TServiceResponse &ARes);
    void HandleCharges(const TServiceRequest &AReq, TServiceResponse &ARes);
    void HandleRefunds(const TServiceRequest &AReq, TServiceResponse &ARes);

    struct TReply {
        int Status = 0;
        QByteArray JSON;
    };
    // The same rules as the endpoints, without HTTP and credentials (the service charges its own tokens).
    TReply CreateToken(const QMap<QString, QString> &AForm);
    TReply CreateCharge(const QMap<QString, QString> &AForm);
    // "charge" and, optionally, "amount" (what is left of the charge when missing).
    TReply Refund(const QMap<QString, QString> &AForm);

    static bool LuhnValid(const QString &ADigits);
    static QByteArray ErrorJSON(const QString &AType, const QString &ACode, const QString &AMessage,
                                const QString &AParam = QString());

private:
    bool Authorized(const TServiceRequest &AReq, TServiceResponse &ARes) const;

    // 500 with the processor's error object, for a store that failed.
    static TReply StoreFailed();

    QString FSecretKey;
    TServiceStore *FStore = nullptr;
};
