// The server's worker pool: a few threads always, more on demand up to a cap, so clients that send their
// requests slowly cannot hold every worker while others wait.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

class TServiceTaskQueue : public httplib::TaskQueue {
public:
    // ABase threads wait for work from the start; up to AMax run when that many connections are busy.
    TServiceTaskQueue(size_t ABase, size_t AMax);
    ~TServiceTaskQueue() override;

    void enqueue(std::function<void()> AFn) override;
    void shutdown() override;

    // Threads started so far (idle or busy).
    size_t ThreadCount();

private:
    void Work();

    const size_t FMax;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    std::list<std::thread> FThreads;
    size_t FIdle = 0;
    bool FShutdown = false;
};
