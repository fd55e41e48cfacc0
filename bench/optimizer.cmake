# One optimizer run each of "SCHWEFEL_226" and "F1": evaluations per second
# and seconds per run. Built by the target "benchmarks" only.
add_executable(optimizer_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/optimizer_bench.cpp)
target_link_libraries(optimizer_bench PRIVATE wb_optimizer)
add_dependencies(benchmarks optimizer_bench)
