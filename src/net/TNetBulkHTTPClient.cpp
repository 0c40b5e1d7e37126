#include "TNetBulkHTTPClient.h"

#include <QElapsedTimer>
#include <QUrl>

#include <curl/curl.h>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "HTTP/1.1 200 OK" gives "OK".
QString ReasonPhrase(const QByteArray &AStatusLine) {
    const int code = AStatusLine.indexOf(' ');
    const int reason = code < 0 ? -1 : AStatusLine.indexOf(' ', code + 1);
    return reason < 0 ? QString() : QString::fromUtf8(AStatusLine.mid(reason + 1).trimmed());
}
} // namespace

struct TNetBulkHTTPClient::TImpl {
    CURL *Handle = nullptr;

    ~TImpl() {
        if (Handle)
            curl_easy_cleanup(Handle);
    }

    // Adds the extra authorities to those OpenSSL already trusts (the system's).
    static CURLcode AddTrusted(CURL *, void *ASslContext, void *AClient) {
        X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(ASslContext));
        for (const QSslCertificate &certificate : static_cast<TNetBulkHTTPClient *>(AClient)->FTrusted) {
            const QByteArray der = certificate.toDer();
            const auto *at = reinterpret_cast<const unsigned char *>(der.constData());
            X509 *x509 = d2i_X509(nullptr, &at, long(der.size()));
            if (!x509)
                continue;
            X509_STORE_add_cert(store, x509);
            X509_free(x509);
        }
        return CURLE_OK;
    }
};

// One request's state, as libcurl's callbacks see it.
struct TNetBulkHTTPClient::TTransfer {
    explicit TTransfer(TNetBulkHTTPClient &AClient) : Client(AClient) {}

    TNetBulkHTTPClient &Client;
    QByteArray Body;
    TNetHTTPHeaders Headers;
    QString StatusText;
    bool TooLarge = false;
    bool Cancelled = false;
    qint64 Sent = 0, SendTotal = 0, Received = 0, ReceiveTotal = -1;
    QElapsedTimer SinceReport;

    void Report(bool AForce) {
        if (!Client.FProgress || (!AForce && SinceReport.isValid() && SinceReport.elapsed() < 100))
            return;
        SinceReport.start();
        const qint64 total = ReceiveTotal < 0 ? (SendTotal > 0 ? SendTotal : -1) : SendTotal + ReceiveTotal;
        Client.FProgress(Sent + Received, total);
    }

    static size_t OnHeader(char *AData, size_t ASize, size_t ACount, void *ASelf) {
        auto &self = *static_cast<TTransfer *>(ASelf);
        const size_t size = ASize * ACount;
        const QByteArray line = QByteArray(AData, qsizetype(size)).trimmed();
        // A new status line starts a new reply (after an interim one, say): what came before is not its.
        if (line.startsWith("HTTP/")) {
            self.Headers.clear();
            self.StatusText = ReasonPhrase(line);
            return size;
        }
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return size;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        self.Headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            if (ok && length > self.Client.FMaxReplyBytes) {
                // A declared length past the cap is refused before any of the body is read.
                self.TooLarge = true;
                return 0;
            }
            if (ok && length >= 0) {
                self.ReceiveTotal = length;
                self.Body.reserve(length); // one allocation instead of doubling as it arrives
            }
        }
        return size;
    }

    static size_t OnData(char *AData, size_t ASize, size_t ACount, void *ASelf) {
        auto &self = *static_cast<TTransfer *>(ASelf);
        const size_t size = ASize * ACount;
        if (self.Body.size() + qint64(size) > self.Client.FMaxReplyBytes) {
            self.TooLarge = true;
            self.Body = QByteArray();
            return 0;
        }
        self.Body.append(AData, qsizetype(size));
        return size;
    }

    static int OnProgress(void *ASelf, curl_off_t, curl_off_t ADownloaded, curl_off_t, curl_off_t AUploaded) {
        auto &self = *static_cast<TTransfer *>(ASelf);
        if (self.Client.FAbortFlag && self.Client.FAbortFlag->load()) {
            self.Cancelled = true;
            return 1;
        }
        self.Sent = qMax<qint64>(self.Sent, qint64(AUploaded));
        self.Received = qMax<qint64>(self.Received, qint64(ADownloaded));
        self.Report(false);
        return 0;
    }
};

TNetBulkHTTPClient::TNetBulkHTTPClient()
    : FImpl(std::make_unique<TImpl>()), FConnectMsec(TNetHTTPClient::DefaultConnectTimeout()),
      FTransferMsec(TNetHTTPClient::DefaultTransferTimeout()),
      FMaxReplyBytes(TNetHTTPClient::DefaultMaxReplyBytes()) {
    GlobalInit();
}

TNetBulkHTTPClient::~TNetBulkHTTPClient() = default;

void TNetBulkHTTPClient::SetTimeouts(int AConnectMsec, int ATransferMsec) {
    FConnectMsec = qMax(0, AConnectMsec);
    FTransferMsec = qMax(0, ATransferMsec);
}

TNetHTTPResponse TNetBulkHTTPClient::Post(const QString &AURL, const QByteArray &ABody) {
    TNetHTTPResponse result;
    const QUrl url(AURL);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        result.Outcome = TNetHTTPResponse::hoFailed;
        result.ErrorMessage = TNetHTTPClient::Text_InvalidAddress(AURL);
        return result;
    }
    if (!FImpl->Handle)
        FImpl->Handle = curl_easy_init();
    CURL *curl = FImpl->Handle;
    if (!curl) {
        result.Outcome = TNetHTTPResponse::hoFailed;
        result.ErrorMessage = TNetHTTPClient::Text_UnknownFailure();
        return result;
    }
    // Options are set anew for each request; the handle keeps its connection between them.
    curl_easy_reset(curl);
    TTransfer transfer(*this);
    transfer.Body = std::move(FReplyBuffer);
    transfer.Body.resize(0);
    transfer.SendTotal = ABody.size();
    char errorText[CURL_ERROR_SIZE] = {};

    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, ("Content-Type: " + FContentType).constData());
    // The request is small: waiting for "100 Continue" would only cost a round trip.
    headers = curl_slist_append(headers, "Expect:");
    const QByteArray urlBytes = url.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    // The service speaks HTTP/1.1, and an address on this machine or the campus is reached directly, as the
    // network manager does: no proxy from the environment.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, ABody.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(ABody.size()));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TTransfer::OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TTransfer::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Larger pieces mean fewer trips through the callbacks for a reply of megabytes.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
    if (FConnectMsec > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(FConnectMsec));
    if (FTransferMsec > 0) {
        // No byte for this long ends the request, as the network manager's transfer time-out does.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long((FTransferMsec + 999) / 1000));
    }
    if (FAcceptAll) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    } else if (!FTrusted.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &TImpl::AddTrusted);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);

    if (transfer.TooLarge) {
        result.Outcome = TNetHTTPResponse::hoTooLarge;
        result.ErrorMessage = TNetHTTPClient::Text_ReplyTooLarge(FMaxReplyBytes);
        return result;
    }
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        transfer.Sent = transfer.SendTotal;
        transfer.ReceiveTotal = transfer.Received = transfer.Body.size();
        transfer.Report(true);
        result.Outcome = TNetHTTPResponse::hoReply;
        result.StatusCode = int(status);
        result.Headers = std::move(transfer.Headers);
        // A server whose status line can only carry the standard phrase puts its own reason in this header.
        const QByteArray ownReason = result.Header("X-Reason");
        result.StatusText = ownReason.isEmpty() ? transfer.StatusText : QString::fromUtf8(ownReason);
        result.ContentType = result.Header("Content-Type");
        result.Body = std::move(transfer.Body);
        return result;
    }
    result.Outcome = TNetHTTPResponse::hoFailed;
    if (transfer.Cancelled || code == CURLE_ABORTED_BY_CALLBACK) {
        result.ErrorMessage = TNetHTTPClient::Text_Cancelled();
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        // Before the connection (and its handshake) was up, it is the connect time-out that struck.
        curl_off_t connected = 0;
        curl_easy_getinfo(curl,
                          url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                              ? CURLINFO_APPCONNECT_TIME_T
                              : CURLINFO_CONNECT_TIME_T,
                          &connected);
        result.ErrorMessage = connected == 0 ? TNetHTTPClient::Text_ConnectTimedOut(FConnectMsec)
                                             : TNetHTTPClient::Text_NoData(FTransferMsec);
    } else {
        result.ErrorMessage = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    if (result.ErrorMessage.isEmpty())
        result.ErrorMessage = TNetHTTPClient::Text_UnknownFailure();
    // A failed connection is not kept for the next request.
    curl_easy_cleanup(curl);
    FImpl->Handle = nullptr;
    return result;
}
