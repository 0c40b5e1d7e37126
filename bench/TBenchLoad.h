// Students' uploads as load: request bodies posted to a server over a connection each, many at once, as the
// clients of a class send them at an exam's deadline; and the figures of such a rush.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <httplib.h>
#include <thread>
#include <vector>

// What one POST came to.
struct TBenchPost {
    int Status = 0; // the HTTP status; 0 when no reply came
    double Ms = 0;  // from opening the connection to the reply's last byte
    qsizetype ReplyBytes = 0;
    QString Failure; // why it was not a 200
};

// One POST of ABody over a TLS connection of its own (certificates not checked), as a student's upload goes.
// The body is the request as the client's agent sends it, made beforehand, so only the exchange is timed.
inline TBenchPost PostFresh(const QUrl &ABase, const char *APath, const QByteArray &ABody) {
    TBenchPost post;
    QElapsedTimer timer;
    timer.start();
    httplib::SSLClient client(ABase.host().toStdString(), ABase.port());
    client.enable_server_certificate_verification(false);
    // The desktop client's time-outs, and its sending without Nagle's delay.
    client.set_connection_timeout(15);
    client.set_read_timeout(60);
    client.set_write_timeout(60);
    client.set_tcp_nodelay(true);
    const auto reply =
        client.Post(APath, ABody.constData(), size_t(ABody.size()), "application/octet-stream");
    post.Ms = double(timer.nsecsElapsed()) / 1e6;
    if (!reply) {
        post.Failure =
            QStringLiteral("no reply (%1)").arg(QString::fromStdString(httplib::to_string(reply.error())));
        return post;
    }
    post.Status = reply->status;
    post.ReplyBytes = qsizetype(reply->body.size());
    if (post.Status != 200) {
        const std::string reason =
            reply->has_header("X-Reason") ? reply->get_header_value("X-Reason") : reply->reason;
        post.Failure = QStringLiteral("%1 %2").arg(post.Status).arg(QString::fromStdString(reason));
    }
    return post;
}

// Runs AWork(0 .. AThreads - 1) on threads of their own and waits in this thread's event loop, so the
// processes it started (whose output is read there) never stall on a full pipe.
inline void RunOnThreads(int AThreads, const std::function<void(int)> &AWork) {
    if (AThreads <= 0)
        return;
    QEventLoop loop;
    std::atomic<int> left{AThreads};
    std::vector<std::thread> threads;
    threads.reserve(size_t(AThreads));
    for (int i = 0; i < AThreads; ++i)
        threads.emplace_back([&, i] {
            AWork(i);
            if (--left == 0)
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    loop.exec();
    for (auto &thread : threads)
        thread.join();
}

// The value below which AFraction of the sorted values lie (nearest rank); 0 for none.
inline double Percentile(const std::vector<double> &ASorted, double AFraction) {
    if (ASorted.empty())
        return 0;
    const size_t rank = size_t(std::ceil(AFraction * double(ASorted.size())));
    return ASorted[std::clamp<size_t>(rank, 1, ASorted.size()) - 1];
}

inline double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return Percentile(AValues, 0.5);
}

struct TBenchRush {
    double Seconds = 0;     // from the first connection to the last reply
    std::vector<double> Ms; // latencies of the uploads answered 200, sorted
    int Failures = 0;       // any other status, or no reply
    QStringList FirstFailures;
    qsizetype ReplyBytes = 0; // of the first 200 reply

    double PerSecond() const { return Seconds > 0 ? double(Ms.size()) / Seconds : 0; }
};

// Every body posted once to APath, AConnections at a time: each of that many clients takes the next body
// when its last reply has come, over a new connection.
inline TBenchRush Rush(const QUrl &ABase, const char *APath, const std::vector<QByteArray> &ABodies,
                       int AConnections) {
    std::vector<TBenchPost> posts(ABodies.size());
    std::atomic<size_t> next{0};
    QElapsedTimer timer;
    timer.start();
    RunOnThreads(AConnections, [&](int) {
        for (size_t i; (i = next++) < ABodies.size();)
            posts[i] = PostFresh(ABase, APath, ABodies[i]);
    });
    TBenchRush rush;
    rush.Seconds = double(timer.nsecsElapsed()) / 1e9;
    for (size_t i = 0; i < posts.size(); ++i) {
        if (posts[i].Status == 200) {
            rush.Ms.push_back(posts[i].Ms);
            if (rush.ReplyBytes == 0)
                rush.ReplyBytes = posts[i].ReplyBytes;
            continue;
        }
        if (++rush.Failures <= 5)
            rush.FirstFailures << QStringLiteral("upload %1: %2").arg(i).arg(posts[i].Failure);
    }
    std::sort(rush.Ms.begin(), rush.Ms.end());
    return rush;
}
