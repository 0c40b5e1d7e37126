#include "TServiceHttpServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <regex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using TSteadyClock = std::chrono::steady_clock;

// The translation context of this file's texts.
struct TServiceHttpServerText {
    Q_DECLARE_TR_FUNCTIONS(TServiceHttpServer)
};

// A closing handshake, or the draining of a body the service refused, may take this long before the socket
// is simply closed.
constexpr int ClosingSeconds = 5;
// A refused client that sends nothing for this long is not sending a body any more: its connection closes.
constexpr int DrainSilenceSeconds = 2;
// How much a kept connection reads while it waits for the next request: small, since most connections idle.
constexpr size_t IdleReadBytes = 4096;
// How much lower the workers' scheduling priority is than the I/O thread's.
constexpr int WorkerNice = 5;
// A body is read in pieces of up to this much.
constexpr size_t BodyReadBytes = 64 * 1024;
// A listen queue shorter than this drops connections of an ordinary burst at an exam's deadline.
constexpr int MinListenBacklog = 511;

// A reply body written from its own storage: owned text, or a shared byte array that is never copied.
struct TReplyBody {
    struct value_type {
        std::string Text;
        QByteArray Bytes;
        bool UseBytes = false;

        const char *Data() const { return UseBytes ? Bytes.constData() : Text.data(); }
        size_t Size() const { return UseBytes ? size_t(Bytes.size()) : Text.size(); }
    };

    static std::uint64_t size(const value_type &ABody) { return ABody.Size(); }

    class writer {
    public:
        using const_buffers_type = net::const_buffer;

        template <bool isRequest, class Fields>
        explicit writer(const http::header<isRequest, Fields> &, const value_type &ABody) : FBody(ABody) {}

        void init(beast::error_code &AError) { AError = {}; }

        boost::optional<std::pair<const_buffers_type, bool>> get(beast::error_code &AError) {
            AError = {};
            return {{const_buffers_type(FBody.Data(), FBody.Size()), false}};
        }

    private:
        const value_type &FBody;
    };
};

// Room kept past a request body's declared length, so a handler can turn the body into its reply where it
// lies (a reply record is a little longer than its request).
constexpr qsizetype BodyRoomBytes = 4096;

// A request body read straight into a byte array sized once for its declared length, with room to spare: the
// handlers decrypt it and build their reply in the same memory, so a large upload holds one buffer.
struct TRequestBody {
    using value_type = QByteArray;

    class reader {
    public:
        template <bool isRequest, class Fields>
        explicit reader(http::header<isRequest, Fields> &, value_type &ABody) : FBody(ABody) {}

        void init(const boost::optional<std::uint64_t> &ALength, beast::error_code &AError) {
            AError = {};
            // The length was checked against the body limit before the body is read.
            if (ALength && *ALength < std::uint64_t(std::numeric_limits<qsizetype>::max() / 2))
                FBody.reserve(qsizetype(*ALength) + BodyRoomBytes);
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence &ABuffers, beast::error_code &AError) {
            AError = {};
            const std::size_t Size = net::buffer_size(ABuffers);
            const qsizetype At = FBody.size();
            FBody.resize(At + qsizetype(Size));
            return net::buffer_copy(net::buffer(FBody.data() + At, Size), ABuffers);
        }

        void finish(beast::error_code &AError) { AError = {}; }

    private:
        value_type &FBody;
    };
};

// Bytes of request bodies held by every connection together.
class TBodyBudget {
public:
    // False when AMore would pass ALimit; a body alone may pass it, or a budget below the largest body
    // would refuse that body forever.
    bool Take(qint64 AMore, qint64 ALimit) {
        qint64 Held = FHeld.load();
        do {
            if (Held > 0 && Held + AMore > ALimit)
                return false;
        } while (!FHeld.compare_exchange_weak(Held, Held + AMore));
        return true;
    }
    void Give(qint64 ABytes) { FHeld.fetch_sub(ABytes); }
    qint64 Held() const { return FHeld.load(); }

private:
    std::atomic<qint64> FHeld{0};
};

// The share of the budget one request holds; given back when it goes.
class TBudgetHold {
public:
    TBudgetHold() = default;
    ~TBudgetHold() { Release(); }
    TBudgetHold(TBudgetHold &&AOther) noexcept
        : FBudget(std::exchange(AOther.FBudget, nullptr)), FBytes(std::exchange(AOther.FBytes, 0)) {}
    TBudgetHold &operator=(TBudgetHold &&AOther) noexcept {
        if (this != &AOther) {
            Release();
            FBudget = std::exchange(AOther.FBudget, nullptr);
            FBytes = std::exchange(AOther.FBytes, 0);
        }
        return *this;
    }

    bool Take(TBodyBudget &ABudget, qint64 AMore, qint64 ALimit) {
        if (FBudget && FBudget != &ABudget)
            Release();
        if (!ABudget.Take(AMore, ALimit))
            return false;
        FBudget = &ABudget;
        FBytes += AMore;
        return true;
    }
    void Release() {
        if (FBudget && FBytes > 0)
            FBudget->Give(FBytes);
        FBudget = nullptr;
        FBytes = 0;
    }
    qint64 Bytes() const { return FBytes; }

private:
    TBodyBudget *FBudget = nullptr;
    qint64 FBytes = 0;
};

std::chrono::milliseconds TransferTime(int AGraceSeconds, qint64 ABytes, qint64 AMinBytesPerSecond) {
    return std::chrono::milliseconds(qint64(AGraceSeconds) * 1000 +
                                     ABytes * 1000 / qMax<qint64>(1, AMinBytesPerSecond));
}

bool IsParseError(const beast::error_code &AError) {
    return AError.category() == http::make_error_code(http::error::bad_target).category() &&
           AError != http::error::end_of_stream && AError != http::error::partial_message;
}

} // namespace

struct TServiceHttpServer::TImpl {
    class TSession;

    struct TRoute {
        std::string Method;
        std::regex Pattern;
        TServiceHandler Handler;
    };

    // A request read whole, waiting for or running in a worker.
    struct TJob {
        std::shared_ptr<TSession> Session;
        TServiceRequest Request;
        TBudgetHold Hold;
    };

    ~TImpl() {
        StopWorkers();
        Work.reset();
    }

    TServiceHttpLimits Limits;
    std::vector<TRoute> Routes;
    std::function<void(TServiceResponse &)> ErrorHandler;
    std::function<void(const TLogEntry &)> Logger;
    TBodyBudget Budget;

    // The I/O thread's own state: sessions, stopping, the acceptor.
    std::list<std::weak_ptr<TSession>> Sessions;
    bool Stopping = false;
    std::array<char, 65536> Discard{};

    net::ssl::context Ssl{net::ssl::context::tls_server};
    // Keeps Run going while no socket operation is pending (every connection in a worker, say). Declared
    // before the context: sessions the context destroys with its pending operations still reach it.
    std::optional<net::executor_work_guard<net::io_context::executor_type>> Work;
    net::io_context Ioc;
    tcp::acceptor Acceptor{Ioc};
    net::steady_timer AcceptRetry{Ioc};
    bool Listening = false;
    int Port = 0;

    std::mutex JobLock;
    std::condition_variable JobWake;
    std::deque<TJob> Jobs;
    bool WorkersEnd = false;
    std::vector<std::thread> Workers;
    std::atomic<int> WorkerCount{0};

    void Accept();
    void StopNow();
    void SessionGone();
    bool StartWorkers(QString &AError);
    void StopWorkers();
    void Enqueue(TJob AJob);
    void RunWorker();
    void Handle(TJob &AJob);
    // A reply of the server's own: the status, and the reason the error handler gives it.
    void Refusal(TServiceResponse &AReply, int AStatus) const;
};

class TServiceHttpServer::TImpl::TSession : public std::enable_shared_from_this<TSession> {
public:
    TSession(TImpl &AServer, tcp::socket &&ASocket)
        : FServer(AServer), FStream(std::move(ASocket), AServer.Ssl) {
        beast::error_code Error;
        const tcp::endpoint Remote = Socket().remote_endpoint(Error);
        if (!Error)
            FClientAddr = Remote.address().to_string();
    }
    ~TSession() {
        FHold.Release();
        FServer.Sessions.erase(FRegistration);
        FServer.SessionGone();
    }
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    std::list<std::weak_ptr<TSession>>::iterator FRegistration;

    void Start() {
        FState = TState::Handshake;
        // The handshake and the first request's headers share one deadline.
        Lowest().expires_after(std::chrono::seconds(FServer.Limits.HeaderSeconds));
        FStream.async_handshake(net::ssl::stream_base::server,
                                [Self = shared_from_this()](const beast::error_code &AError) {
                                    if (!AError && !Self->FServer.Stopping)
                                        Self->NextRequest(true);
                                });
    }

    // The server stops: connections without a request in a worker end now; the others after their reply.
    void Stop() {
        if (FState != TState::Handling && FState != TState::Writing)
            Lowest().close();
    }

    // The worker's reply, on the I/O thread.
    void Reply(TServiceResponse AReply) { Write(std::move(AReply)); }

private:
    enum class TState { Handshake, Waiting, Headers, Body, Handling, Writing, Closing };

    beast::tcp_stream &Lowest() { return beast::get_lowest_layer(FStream); }
    tcp::socket &Socket() { return Lowest().socket(); }
    const TServiceHttpLimits &Limits() const { return FServer.Limits; }

    void NextRequest(bool AFirst) {
        FParser.emplace();
        FParser->header_limit(std::uint32_t(Limits().HeaderBytes));
        // The declared length is checked once the headers are read, so the refusal knows its request.
        FParser->body_limit(std::numeric_limits<std::uint64_t>::max());
        FUnreadBody = false;
        FDeclaredLength = 0;
        FKeepAlive = false;
        FBegun = false;
        FRequestBytes = 0;
        FReplyBytes = 0;
        FEventCode.clear();
        FMethod.clear();
        FPath.clear();
        if (AFirst || FBuffer.size() > 0) {
            if (!AFirst)
                Lowest().expires_after(std::chrono::seconds(Limits().HeaderSeconds));
            return ReadHeader();
        }
        // A kept connection waits for its next request's first bytes without a worker and without a
        // header deadline; the headers' own deadline starts with those bytes.
        FState = TState::Waiting;
        FBuffer.shrink_to_fit();
        Lowest().expires_after(std::chrono::seconds(Limits().IdleSeconds));
        FStream.async_read_some(FBuffer.prepare(IdleReadBytes),
                                [Self = shared_from_this()](const beast::error_code &AError, size_t ARead) {
                                    Self->FBuffer.commit(ARead);
                                    if (AError)
                                        return;
                                    Self->Lowest().expires_after(
                                        std::chrono::seconds(Self->Limits().HeaderSeconds));
                                    Self->ReadHeader();
                                });
    }

    void ReadHeader() {
        FState = TState::Headers;
        http::async_read_header(
            FStream, FBuffer, *FParser,
            [Self = shared_from_this()](const beast::error_code &AError, size_t) { Self->OnHeader(AError); });
    }

    void Begin() {
        if (FBegun)
            return;
        FBegun = true;
        FStarted = TSteadyClock::now();
        FTime = QDateTime::currentDateTimeUtc();
    }

    void OnHeader(const beast::error_code &AError) {
        if (AError) {
            // What follows a request that cannot be parsed is unread: the connection ends after the refusal.
            if (AError == http::error::header_limit)
                return Refuse(431, true);
            if (IsParseError(AError))
                return Refuse(400, true);
            return;
        }
        Begin();
        const auto &Head = FParser->get();
        FMethod = std::string(Head.method_string());
        const beast::string_view Target = Head.target();
        FPath = std::string(Target.substr(0, Target.find('?')));
        FVersion = Head.version();
        FKeepAlive = Head.keep_alive();
        ++FRequests;

        // Both refusals come before any of the body is read: a client that waits for 100-continue sends
        // none, and the body of one that does not is never held.
        const boost::optional<std::uint64_t> Length = FParser->content_length();
        FDeclaredLength =
            Length ? qint64(qMin<std::uint64_t>(*Length, std::numeric_limits<qint64>::max())) : 0;
        if (Length && *Length > std::uint64_t(Limits().MaxBodyBytes))
            return Refuse(413, true);
        if (Length && *Length > 0 && !FHold.Take(FServer.Budget, qint64(*Length), Limits().BodyBudgetBytes))
            return Refuse(503, true);
        FParser->body_limit(std::uint64_t(Limits().MaxBodyBytes));
        if (FParser->is_done())
            return Dispatch();
        if (FVersion >= 11 && beast::iequals(Head[http::field::expect], "100-continue")) {
            FState = TState::Body;
            FContinue.emplace(http::status::continue_, FVersion);
            Lowest().expires_after(std::chrono::seconds(Limits().WriteSeconds));
            return http::async_write(
                FStream, *FContinue,
                [Self = shared_from_this()](const beast::error_code &AWriteError, size_t) {
                    Self->FContinue.reset();
                    if (!AWriteError)
                        Self->ReadBody();
                });
        }
        ReadBody();
    }

    void ReadBody() {
        FState = TState::Body;
        FBodyStarted = TSteadyClock::now();
        // The parser reads as much as the buffer has room for: a header-sized buffer would take a body in
        // pieces of a few hundred bytes, each a trip through the event loop.
        FBuffer.reserve(BodyReadBytes);
        const boost::optional<std::uint64_t> Length = FParser->content_length();
        if (!Length)
            return ReadChunk();
        Lowest().expires_at(FBodyStarted + TransferTime(Limits().BodyGraceSeconds, qint64(*Length),
                                                        Limits().BodyMinBytesPerSecond));
        http::async_read(
            FStream, FBuffer, *FParser,
            [Self = shared_from_this()](const beast::error_code &AError, size_t) { Self->OnBody(AError); });
    }

    // A body without a declared length: its share of the budget grows as it arrives, and it must keep up the
    // minimum rate on average since its start.
    void ReadChunk() {
        const qint64 Received = qint64(FParser->get().body().size());
        Lowest().expires_at(
            FBodyStarted + TransferTime(Limits().BodyGraceSeconds, Received, Limits().BodyMinBytesPerSecond));
        http::async_read_some(FStream, FBuffer, *FParser,
                              [Self = shared_from_this()](const beast::error_code &AError, size_t) {
                                  if (AError)
                                      return Self->OnBody(AError);
                                  const qint64 Size = qint64(Self->FParser->get().body().size());
                                  if (Size > Self->FHold.Bytes() &&
                                      !Self->FHold.Take(Self->FServer.Budget, Size - Self->FHold.Bytes(),
                                                        Self->Limits().BodyBudgetBytes))
                                      return Self->Refuse(503, true);
                                  if (Self->FParser->is_done())
                                      return Self->Dispatch();
                                  Self->ReadChunk();
                              });
    }

    void OnBody(const beast::error_code &AError) {
        if (FParser)
            FRequestBytes = qint64(FParser->get().body().size());
        if (AError == http::error::body_limit)
            return Refuse(413, true);
        if (AError == beast::error::timeout)
            return Log(408);
        if (IsParseError(AError))
            return Refuse(400, true);
        if (AError)
            return Log(0);
        Dispatch();
    }

    void Dispatch() {
        FState = TState::Handling;
        auto &Message = FParser->get();
        TJob Job;
        Job.Session = shared_from_this();
        Job.Request.Method = FMethod;
        Job.Request.Path = FPath;
        for (const auto &Field : Message)
            Job.Request.Headers.emplace_back(std::string(Field.name_string()), std::string(Field.value()));
        Job.Request.Body = std::move(Message.body());
        Job.Request.RemoteAddr = FClientAddr;
        FRequestBytes = qint64(Job.Request.Body.size());
        Job.Hold = std::move(FHold);
        FParser.reset();
        FServer.Enqueue(std::move(Job));
    }

    // A refusal of the server's own; AUnreadBody when the request's body (or part of it) was not read, so
    // the connection cannot carry another request.
    void Refuse(int AStatus, bool AUnreadBody) {
        Begin();
        FHold.Release();
        FUnreadBody = AUnreadBody;
        TServiceResponse Reply;
        FServer.Refusal(Reply, AStatus);
        if (AStatus == 503)
            Reply.SetHeader("Retry-After", std::to_string(Limits().RetryAfterSeconds));
        Reply.Close = true;
        Write(std::move(Reply));
    }

    void Write(TServiceResponse AReply) {
        FState = TState::Writing;
        const bool Keep = FKeepAlive && !AReply.Close && !FUnreadBody && !FServer.Stopping &&
                          FRequests < Limits().KeepAliveRequests;
        FReply.emplace();
        auto &Reply = *FReply;
        Reply.result(unsigned(AReply.Status));
        Reply.version(FVersion);
        for (const auto &Header : AReply.Headers)
            Reply.set(Header.first, Header.second);
        if (!AReply.ContentType.empty())
            Reply.set(http::field::content_type, AReply.ContentType);
        Reply.body().Text = std::move(AReply.Text);
        Reply.body().Bytes = std::move(AReply.Bytes);
        Reply.body().UseBytes = AReply.UseBytes;
        Reply.keep_alive(Keep);
        Reply.prepare_payload();
        FStatus = AReply.Status;
        FEventCode = AReply.LogEventCode;
        FReplyBytes = qint64(Reply.body().Size());
        Lowest().expires_after(
            TransferTime(Limits().WriteSeconds, FReplyBytes, Limits().BodyMinBytesPerSecond));
        http::async_write(FStream, Reply,
                          [Self = shared_from_this(), Keep](const beast::error_code &AError, size_t) {
                              Self->OnWritten(AError, Keep);
                          });
    }

    void OnWritten(const beast::error_code &AError, bool AKeep) {
        FReply.reset();
        Log(AError ? 0 : FStatus);
        if (AError)
            return;
        if (FUnreadBody)
            return Drain();
        if (FServer.Stopping)
            return Lowest().close();
        if (!AKeep)
            return Close();
        NextRequest(false);
    }

    // The closing handshake, bounded: the peer may never answer it.
    void Close() {
        FState = TState::Closing;
        Lowest().expires_after(std::chrono::seconds(ClosingSeconds));
        FStream.async_shutdown(
            [Self = shared_from_this()](const beast::error_code &) { Self->Lowest().close(); });
    }

    // After a refusal the client may still be sending the body: what arrives is dropped unread (not even
    // decrypted) for as long as a body of its declared length may take, until the client closes or stays
    // silent a moment. Closing at once would reset the connection under a client that reads its reply only
    // after sending (Qt's does), and it would see a failure instead of the refusal.
    void Drain() {
        FState = TState::Closing;
        const qint64 Length = qMin(FDeclaredLength, 2 * Limits().MaxBodyBytes);
        FDrainEnd = TSteadyClock::now() +
                    qMax<std::chrono::milliseconds>(
                        std::chrono::seconds(ClosingSeconds),
                        TransferTime(Limits().BodyGraceSeconds, Length, Limits().BodyMinBytesPerSecond));
        DrainMore();
    }
    void DrainMore() {
        Lowest().expires_at(qMin(FDrainEnd, TSteadyClock::now() + std::chrono::seconds(DrainSilenceSeconds)));
        Lowest().async_read_some(net::buffer(FServer.Discard),
                                 [Self = shared_from_this()](const beast::error_code &AError, size_t) {
                                     if (!AError)
                                         Self->DrainMore();
                                 });
    }

    void Log(int AStatus) {
        if (!FServer.Logger || !FBegun)
            return;
        TLogEntry Entry;
        Entry.Time = FTime.toString(Qt::ISODateWithMs);
        Entry.ClientAddr = QString::fromStdString(FClientAddr);
        Entry.Method = QString::fromStdString(FMethod);
        Entry.Path = QString::fromUtf8(FPath.data(), qsizetype(FPath.size()));
        Entry.EventCode = FEventCode;
        Entry.Status = AStatus;
        Entry.RequestBytes = FRequestBytes;
        Entry.ReplyBytes = AStatus == 0 ? 0 : FReplyBytes;
        Entry.Milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(TSteadyClock::now() - FStarted).count();
        FBegun = false;
        try {
            FServer.Logger(Entry);
        } catch (...) {
            // A log line is not worth a connection.
        }
    }

    TImpl &FServer;
    beast::ssl_stream<beast::tcp_stream> FStream;
    beast::flat_buffer FBuffer;
    std::optional<http::request_parser<TRequestBody>> FParser;
    std::optional<http::response<http::empty_body>> FContinue;
    std::optional<http::response<TReplyBody>> FReply;
    TBudgetHold FHold;
    TState FState = TState::Handshake;
    std::string FClientAddr;
    int FRequests = 0;
    unsigned FVersion = 11;
    bool FKeepAlive = false;
    bool FUnreadBody = false;
    qint64 FDeclaredLength = 0;
    TSteadyClock::time_point FBodyStarted;
    TSteadyClock::time_point FDrainEnd;

    // What the request log line says of the current request.
    bool FBegun = false;
    TSteadyClock::time_point FStarted;
    QDateTime FTime;
    std::string FMethod;
    std::string FPath;
    QString FEventCode;
    int FStatus = 0;
    qint64 FRequestBytes = 0;
    qint64 FReplyBytes = 0;
};

void TServiceHttpServer::TImpl::Accept() {
    Acceptor.async_accept([this](const beast::error_code &AError, tcp::socket ASocket) {
        if (Stopping || AError == net::error::operation_aborted)
            return;
        if (AError) {
            // Out of descriptors, say: try again shortly rather than spin.
            AcceptRetry.expires_after(std::chrono::milliseconds(100));
            AcceptRetry.async_wait([this](const beast::error_code &AWaitError) {
                if (!AWaitError && !Stopping)
                    Accept();
            });
            return;
        }
        // Replies go out as soon as they are written: waiting to fill a segment costs each exchange a delayed
        // acknowledgement (tens of milliseconds) when the reply's last piece is small.
        beast::error_code Ignored;
        ASocket.set_option(tcp::no_delay(true), Ignored);
        try {
            auto Session = std::make_shared<TSession>(*this, std::move(ASocket));
            Session->FRegistration = Sessions.insert(Sessions.end(), Session);
            Session->Start();
        } catch (const std::exception &AException) {
            qWarning("tavix-service: a connection could not be served: %s", AException.what());
        }
        Accept();
    });
}

void TServiceHttpServer::TImpl::StopNow() {
    if (Stopping)
        return;
    Stopping = true;
    beast::error_code Ignored;
    Acceptor.close(Ignored);
    AcceptRetry.cancel();
    std::vector<std::shared_ptr<TSession>> Open;
    for (const auto &Weak : Sessions)
        if (auto Session = Weak.lock())
            Open.push_back(std::move(Session));
    for (const auto &Session : Open)
        Session->Stop();
    Open.clear();
    SessionGone();
}

void TServiceHttpServer::TImpl::SessionGone() {
    if (Stopping && Sessions.empty())
        Work.reset();
}

bool TServiceHttpServer::TImpl::StartWorkers(QString &AError) {
    const int Wanted = qMax(1, Limits.WorkerThreads);
    for (int i = 0; i < Wanted; ++i) {
        try {
            Workers.emplace_back([this] { RunWorker(); });
        } catch (const std::system_error &AException) {
            // Fewer workers serve more slowly; none cannot serve at all.
            qWarning("tavix-service: started %d of %d worker threads: %s", i, Wanted, AException.what());
            break;
        }
    }
    WorkerCount = int(Workers.size());
    if (Workers.empty()) {
        AError = TServiceHttpServerText::tr("Cannot start any worker thread.");
        return false;
    }
    return true;
}

void TServiceHttpServer::TImpl::StopWorkers() {
    {
        std::lock_guard<std::mutex> Guard(JobLock);
        WorkersEnd = true;
    }
    JobWake.notify_all();
    for (std::thread &Worker : Workers)
        if (Worker.joinable())
            Worker.join();
    Workers.clear();
    WorkerCount = 0;
}

void TServiceHttpServer::TImpl::Enqueue(TJob AJob) {
    {
        std::lock_guard<std::mutex> Guard(JobLock);
        Jobs.push_back(std::move(AJob));
    }
    JobWake.notify_one();
}

void TServiceHttpServer::TImpl::RunWorker() {
    // Workers yield to the I/O thread: it alone accepts, does the handshakes and writes every reply, so with
    // the processor full it must not wait behind the work it feeds them. A refusal costs only that.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), WorkerNice);
    for (;;) {
        std::optional<TJob> Job;
        {
            std::unique_lock<std::mutex> Lock(JobLock);
            JobWake.wait(Lock, [this] { return WorkersEnd || !Jobs.empty(); });
            if (Jobs.empty())
                return;
            Job.emplace(std::move(Jobs.front()));
            Jobs.pop_front();
        }
        Handle(*Job);
    }
}

void TServiceHttpServer::TImpl::Handle(TJob &AJob) {
    TServiceResponse Reply;
    try {
        const TRoute *Found = nullptr;
        std::smatch Match;
        for (const TRoute &Route : Routes)
            if (Route.Method == AJob.Request.Method &&
                std::regex_match(AJob.Request.Path, Match, Route.Pattern)) {
                Found = &Route;
                break;
            }
        if (Found) {
            for (const auto &Group : Match)
                AJob.Request.Matches.push_back(Group.str());
            Found->Handler(AJob.Request, Reply);
        } else {
            Refusal(Reply, 404);
        }
    } catch (...) {
        Reply = TServiceResponse();
        Refusal(Reply, 500);
    }
    // The body's memory goes before its share of the budget is given back, so the budget bounds what is
    // really held; a client that reads the reply finds its share free again.
    AJob.Request = TServiceRequest();
    AJob.Hold.Release();
    net::post(Ioc, [Session = std::move(AJob.Session), Reply = std::move(Reply)]() mutable {
        Session->Reply(std::move(Reply));
    });
}

void TServiceHttpServer::TImpl::Refusal(TServiceResponse &AReply, int AStatus) const {
    AReply.Status = AStatus;
    if (ErrorHandler) {
        try {
            ErrorHandler(AReply);
        } catch (...) {
            // The bare status still answers.
        }
    }
    AReply.Status = AStatus;
}

TServiceHttpServer::TServiceHttpServer() : FImpl(std::make_unique<TImpl>()) {}

TServiceHttpServer::~TServiceHttpServer() = default;

void TServiceHttpServer::Route(const std::string &AMethod, const std::string &APathPattern,
                               TServiceHandler AHandler) {
    FImpl->Routes.push_back({AMethod, std::regex(APathPattern), std::move(AHandler)});
}

void TServiceHttpServer::SetErrorHandler(std::function<void(TServiceResponse &)> AHandler) {
    FImpl->ErrorHandler = std::move(AHandler);
}

void TServiceHttpServer::SetLogger(std::function<void(const TLogEntry &)> ALogger) {
    FImpl->Logger = std::move(ALogger);
}

bool TServiceHttpServer::SetCertificate(const QString &ACertPath, const QString &AKeyPath, QString &AError) {
    beast::error_code Error;
    FImpl->Ssl.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                               net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                               net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use,
                           Error);
    // Idle and trickling connections are most of them at a deadline: their TLS buffers go while unused.
    SSL_CTX_set_mode(FImpl->Ssl.native_handle(), SSL_MODE_RELEASE_BUFFERS);
    if (!Error)
        FImpl->Ssl.use_certificate_chain_file(QFile::encodeName(ACertPath).toStdString(), Error);
    if (!Error)
        FImpl->Ssl.use_private_key_file(QFile::encodeName(AKeyPath).toStdString(), net::ssl::context::pem,
                                        Error);
    if (!Error && SSL_CTX_check_private_key(FImpl->Ssl.native_handle()) != 1)
        Error = net::error::invalid_argument;
    if (Error) {
        AError = TServiceHttpServerText::tr("Cannot use the certificate %1 with the key %2: %3")
                     .arg(ACertPath, AKeyPath, QString::fromStdString(Error.message()));
        return false;
    }
    return true;
}

void TServiceHttpServer::SetLimits(const TServiceHttpLimits &ALimits) { FImpl->Limits = ALimits; }

const TServiceHttpLimits &TServiceHttpServer::Limits() const { return FImpl->Limits; }

bool TServiceHttpServer::Listen(const QString &AAddress, int APort, QString &AError) {
    TImpl &Impl = *FImpl;
    auto Fail = [&](const beast::error_code &AReason) {
        AError = TServiceHttpServerText::tr("Cannot listen on %1 port %2: %3")
                     .arg(AAddress)
                     .arg(APort)
                     .arg(QString::fromStdString(AReason.message()));
        beast::error_code Ignored;
        Impl.Acceptor.close(Ignored);
        return false;
    };
    beast::error_code Error;
    tcp::resolver Resolver(Impl.Ioc);
    const auto Found = Resolver.resolve(AAddress.toStdString(), std::to_string(APort),
                                        tcp::resolver::passive | tcp::resolver::numeric_service, Error);
    if (Error || Found.empty())
        return Fail(Error ? Error : net::error::host_not_found);
    const tcp::endpoint Endpoint = Found.begin()->endpoint();
    Impl.Acceptor.open(Endpoint.protocol(), Error);
    if (!Error)
        Impl.Acceptor.set_option(tcp::acceptor::reuse_address(true), Error);
    if (!Error)
        Impl.Acceptor.bind(Endpoint, Error);
    if (!Error)
        Impl.Acceptor.listen(qMax(MinListenBacklog, Impl.Limits.ListenBacklog), Error);
    if (Error)
        return Fail(Error);
    Impl.Port = Impl.Acceptor.local_endpoint(Error).port();
    if (Error)
        return Fail(Error);
    if (!Impl.StartWorkers(AError)) {
        beast::error_code Ignored;
        Impl.Acceptor.close(Ignored);
        return false;
    }
    Impl.Listening = true;
    Impl.Work.emplace(Impl.Ioc.get_executor());
    Impl.Accept();
    return true;
}

int TServiceHttpServer::Port() const { return FImpl->Port; }

bool TServiceHttpServer::Run() {
    TImpl &Impl = *FImpl;
    if (!Impl.Listening)
        return false;
    for (;;) {
        try {
            Impl.Ioc.run();
            break;
        } catch (const std::exception &AException) {
            qWarning("tavix-service: %s", AException.what());
        }
    }
    Impl.Listening = false;
    Impl.StopWorkers();
    return true;
}

void TServiceHttpServer::Stop() {
    net::post(FImpl->Ioc, [Impl = FImpl.get()] { Impl->StopNow(); });
}

qint64 TServiceHttpServer::BodyBytesInFlight() const { return FImpl->Budget.Held(); }

int TServiceHttpServer::WorkerCount() const { return FImpl->WorkerCount; }
