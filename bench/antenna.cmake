# Benchmark of antenna evaluations: 200 consecutive "PBM_1" evaluations
# through the real engine process against the rate of starting an empty
# process. Run it through bench/antenna.sh.
add_executable(antenna_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/antenna_bench.cpp)
target_link_libraries(antenna_bench PRIVATE wb_optimizer)
target_compile_definitions(antenna_bench PRIVATE VRX1500_PATH="$<TARGET_FILE:VRX1500>")
add_dependencies(antenna_bench VRX1500)
add_dependencies(benchmarks antenna_bench)
