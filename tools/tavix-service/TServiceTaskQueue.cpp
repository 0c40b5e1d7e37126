#include "TServiceTaskQueue.h"

TServiceTaskQueue::TServiceTaskQueue(size_t ABase, size_t AMax) : FMax(std::max(ABase, AMax)) {
    std::lock_guard<std::mutex> Guard(FMutex);
    for (size_t i = 0; i < ABase; ++i)
        FThreads.emplace_back([this] { Work(); });
}

TServiceTaskQueue::~TServiceTaskQueue() { shutdown(); }

void TServiceTaskQueue::enqueue(std::function<void()> AFn) {
    std::lock_guard<std::mutex> Guard(FMutex);
    if (FShutdown)
        return;
    FJobs.push_back(std::move(AFn));
    // A new thread only when every existing one is busy; past the cap, jobs wait for a free one.
    if (FIdle < FJobs.size() && FThreads.size() < FMax)
        FThreads.emplace_back([this] { Work(); });
    FWake.notify_one();
}

void TServiceTaskQueue::shutdown() {
    std::list<std::thread> Threads;
    {
        std::lock_guard<std::mutex> Guard(FMutex);
        FShutdown = true;
        Threads.swap(FThreads);
    }
    FWake.notify_all();
    for (std::thread &Thread : Threads)
        if (Thread.joinable())
            Thread.join();
}

size_t TServiceTaskQueue::ThreadCount() {
    std::lock_guard<std::mutex> Guard(FMutex);
    return FThreads.size();
}

void TServiceTaskQueue::Work() {
    for (;;) {
        std::function<void()> Job;
        {
            std::unique_lock<std::mutex> Lock(FMutex);
            ++FIdle;
            FWake.wait(Lock, [this] { return FShutdown || !FJobs.empty(); });
            --FIdle;
            // Queued connections are still served at shutdown, as the library's own pool does.
            if (FJobs.empty())
                return;
            Job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        Job();
    }
}
