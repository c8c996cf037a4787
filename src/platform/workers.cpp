#include "platform/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orv {

namespace {

// The cores this process may run on, which a confined process has fewer of than the machine.
int usableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

class Workers {
public:
    Workers() {
        const int helpers = std::min(usableCores(), 4) - 1;
        for (int i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] { serve(); });
    }
    ~Workers() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    // A forked child has none of the helpers: it works alone.
    int threads() const { return ::getpid() == m_pid ? int(m_threads.size()) + 1 : 1; }

    void run(int count, const std::function<void(int)>& piece) {
        // One job at a time: a second caller (another thread) waits for the first.
        std::lock_guard job(m_job);
        {
            std::lock_guard lock(m_mutex);
            m_piece = &piece;
            m_count = count;
            m_next.store(0);
            m_error = nullptr;
            ++m_round;
        }
        m_wake.notify_all();
        take();
        // Every piece is taken now; wait only for the helpers that took some. One that wakes
        // later finds nothing left and leaves the job alone.
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_busy == 0; });
        m_piece = nullptr;
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
    }

private:
    // Takes pieces until none is left.
    void take() {
        for (int i; (i = m_next.fetch_add(1)) < m_count;) {
            try {
                (*m_piece)(i);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                if (!m_error)
                    m_error = std::current_exception();
                m_next.store(m_count);
            }
        }
    }
    void serve() {
        unsigned long seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || m_round != seen; });
                if (m_stopping)
                    return;
                seen = m_round;
                if (m_next.load() >= m_count)
                    continue;
                ++m_busy;
            }
            take();
            std::lock_guard lock(m_mutex);
            if (--m_busy == 0)
                m_done.notify_one();
        }
    }

    const pid_t m_pid = ::getpid();
    std::vector<std::thread> m_threads;
    std::mutex m_job, m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_piece = nullptr;
    int m_count = 0;
    std::atomic<int> m_next{0};
    int m_busy = 0;
    unsigned long m_round = 0;
    bool m_stopping = false;
    std::exception_ptr m_error;
};

Workers& workers() {
    static Workers w;
    return w;
}

} // namespace

void RunPieces(int count, const std::function<void(int)>& piece) {
    RunPiecesIf(true, count, piece);
}

void RunPiecesIf(bool share, int count, const std::function<void(int)>& piece) {
    if (share && count > 1 && workers().threads() > 1) {
        workers().run(count, piece);
        return;
    }
    for (int i = 0; i < count; ++i)
        piece(i);
}

int PieceThreads() {
    return workers().threads();
}

} // namespace orv
