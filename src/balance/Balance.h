// `hewn balance`: seeded autoplay matches per level in parallel processes, reported as a
// table, JSON and a chart.
#pragma once

namespace hewn::app::balance {

// argv[1] is "balance". Returns the process exit code.
int run(int argc, char** argv);

}  // namespace hewn::app::balance
