# Whole-process times of the engine with one thread and with its default
# thread count, side by side (bench/threads.sh, target bench_threads).
add_executable(process_timer EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/process_timer.cpp)
add_custom_target(bench_threads
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/threads.sh ${CMAKE_BINARY_DIR}
  DEPENDS VRX1500 process_timer
  USES_TERMINAL)
add_dependencies(benchmarks bench_threads)
