/*
 * Keeps every core busy while a CpuLoad lives: the constructor starts one spinning thread per
 * reported hardware thread, at least one when that count is 0, and the destructor sets m_stop and
 * joins them all.
 */
#pragma once
// A busy computer: a thread spinning on every core while it lives.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace zpb::test {

class CpuLoad {
public:
    CpuLoad()
    {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            m_threads.emplace_back([this] {
                // volatile keeps the busy loop from being optimised away.
                volatile unsigned long n = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    ~CpuLoad()
    {
        m_stop = true;
        for (auto& t : m_threads)
            t.join();
    }
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;
    int threads() const { return int(m_threads.size()); }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace zpb::test
