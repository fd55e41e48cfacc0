# Fill and factorisation times of the interaction matrix for the costliest
# antenna decks (PBM_2's ten dipoles, PBM_1 at x1 = 3) and a 1500-segment
# straight wire 15 wavelengths long. Built by the target "benchmarks" only;
# run build/bench/fill_bench.
add_executable(fill_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/fill_bench.cpp)
target_link_libraries(fill_bench PRIVATE vorax_lib_1500)
add_dependencies(benchmarks fill_bench)
