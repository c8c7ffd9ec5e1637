#pragma once
// The demo's scenario maker (tests/demo/demo_site.py), for the benchmarks that answer az from a
// site of their own: its answers in Azure's shapes, the same the demo shows.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/child_process.hpp"

namespace zolm::bench {

// A scenario that answers every run list read with `depth` runs and every queue read with the
// same counts, whatever the workflow or queue.
inline std::string site_maker_reads(unsigned depth) {
    const auto made =
        services::run_child({ZOLM_PYTHON3, {ZOLM_SITE_MAKER, "--reads", std::to_string(depth)}});
    if (made.exit_code != 0) {
        std::fprintf(stderr, "the site maker failed: %s\n", made.err.c_str());
        std::exit(1);
    }
    return made.out;
}

}  // namespace zolm::bench
