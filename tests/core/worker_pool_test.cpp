// SPDX-License-Identifier: MIT
// The pool's threads follow the CPUs the process may use, every task runs once, and the
// caller answers every tick of the tasks until it says stop.

#include "core/io/worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zarnik {
namespace {

// The CPUs of the calling thread's mask, in order.
std::vector<int> AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set)) {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus;
}

struct Pinned {
    int usable = 0;
    int poolThreads = 0;
    int askedForMany = 0;
    int jobDefault = 0;
};

// On a thread of its own (the mask is the thread's), pinned to the first `count` CPUs.
Pinned PinnedTo(const std::vector<int>& cpus, std::size_t count) {
    Pinned seen;
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = 0; i < count; ++i) {
            CPU_SET(cpus[i], &set);
        }
        ASSERT_EQ(::sched_setaffinity(0, sizeof(set), &set), 0);
        seen.usable = UsableCores();
        seen.poolThreads = WorkerPool().Threads();
        seen.askedForMany = WorkerPool(1000).Threads();
        seen.jobDefault = WorkerThreads(0);
    }).join();
    return seen;
}

TEST(WorkerPool, FollowsTheAffinityMask) {
    const std::vector<int> cpus = AllowedCpus();
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(UsableCores(), static_cast<int>(cpus.size()));
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, cpus.size()}) {
        if (count > cpus.size()) {
            continue;
        }
        SCOPED_TRACE(count);
        const Pinned seen = PinnedTo(cpus, count);
        EXPECT_EQ(seen.usable, static_cast<int>(count));
        EXPECT_EQ(seen.poolThreads, static_cast<int>(count));
        EXPECT_EQ(seen.askedForMany, static_cast<int>(count)) << "never more threads than CPUs";
        EXPECT_EQ(seen.jobDefault, static_cast<int>(count));
    }
    EXPECT_EQ(WorkerPool(1).Threads(), 1);
    // A count asked for is kept beyond the CPUs: a split's stream depends on it.
    EXPECT_EQ(WorkerThreads(1000), 1000);
}

TEST(WorkerPool, RunsEveryTaskOnce) {
    for (const int threads : {1, 2, 4}) {
        WorkerPool pool(threads);
        // One pool, run after run.
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " tasks");
            std::vector<std::atomic<int>> runs(count);
            pool.Run(count, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(runs[i].load(), 1) << i;
            }
        }
    }
}

TEST(WorkerPool, AnswersEveryTickUntilTold) {
    struct Case {
        std::size_t tasks;
        int ticksEach;
        int stopAt;  // the answer that is false; 0: none
    };
    for (const int threads : {1, 3}) {
        for (const Case c : {Case{5, 4, 0}, Case{5, 4, 1}, Case{5, 4, 7}, Case{1, 30, 30}, Case{3, 0, 0}}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << c.tasks << " tasks of "
                                            << c.ticksEach << " ticks, stop at " << c.stopAt);
            WorkerPool pool(threads);
            int answers = 0;
            std::atomic<int> sawStop{0};
            const bool whole = pool.RunTicked(
                c.tasks,
                [&](std::size_t) {
                    for (int t = 0; t < c.ticksEach; ++t) {
                        pool.Tick();
                    }
                    if (pool.Stopped()) {
                        ++sawStop;
                    }
                },
                [&] { return ++answers != c.stopAt; });
            const int ticks = static_cast<int>(c.tasks) * c.ticksEach;
            EXPECT_EQ(answers, c.stopAt == 0 ? ticks : c.stopAt);
            EXPECT_EQ(whole, c.stopAt == 0);
            EXPECT_EQ(pool.Stopped(), c.stopAt != 0);
            if (c.stopAt == 0) {
                EXPECT_EQ(sawStop.load(), 0);
            }
        }
    }
}

}  // namespace
}  // namespace zarnik
