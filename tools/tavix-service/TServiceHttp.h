// Small HTTP helpers shared by the service's handlers: refusals with a reason, form bodies, Basic
// credentials.
#pragma once

#include "TServiceHttpServer.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class TServiceHttp {
public:
    // The header that carries the refusal's own reason: the status line's phrase is always the standard
    // one for the code, because this HTTP server writes it from the code alone.
    static constexpr const char *ReasonHeader = "X-Reason";

    // Status, the reason in ReasonHeader and as a plain-text body.
    static void Refuse(TServiceResponse &ARes, int AStatus, const QString &AReason);
    static void SendBytes(TServiceResponse &ARes, const QByteArray &ABytes,
                          const char *AContentType = "application/octet-stream");
    static void SendJSON(TServiceResponse &ARes, int AStatus, const QByteArray &AJSON);
    // application/x-www-form-urlencoded: '+' is a blank, %XX bytes are UTF-8; the last of repeated names
    // wins.
    static QMap<QString, QString> ParseForm(const QByteArray &ABody);
    // Decrypts the request's body container where it lies, once, whichever stage asks first; true when the
    // body holds the plain text (it is left as it was when it is not a container under AStartCode).
    static bool DecryptBody(TServiceRequest &AReq, const QString &AStartCode);
    // The user name of a Basic Authorization header; false when there is none or it is malformed.
    static bool BasicUser(const TServiceRequest &AReq, QString &AUser);
    static QString PathValue(const TServiceRequest &AReq, int AIndex);
};
