# Start-up benchmark of the engine programs (target bench_startup).
add_custom_target(bench_startup
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/startup.sh ${CMAKE_BINARY_DIR}
  DEPENDS VRX1500 VRX3000
  USES_TERMINAL)
add_dependencies(benchmarks bench_startup)
