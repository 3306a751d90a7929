// Work split into parts that share nothing they write, run on several threads at once.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace gittron {

// Runs part(k) for every k in [0, parts): parts 1 and on each on a thread of its own, part 0 on
// the calling thread, which then also runs every part no thread could be started for; all are
// done at the return.
template <class Part>
void run_parts_on_threads(std::size_t parts, const Part& part) {
    std::vector<std::thread> helpers;
    std::size_t k = 1;
    for (; k < parts; ++k) {
        try {
            helpers.emplace_back([&part, k] { part(k); });
        } catch (const std::system_error&) {
            break;  // the calling thread runs the rest
        }
    }
    if (parts > 0) part(0);
    for (; k < parts; ++k) part(k);
    for (std::thread& t : helpers) t.join();
}

}  // namespace gittron
