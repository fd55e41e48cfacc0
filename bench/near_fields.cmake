# Time of a 10 000-point near-field grid (electric and magnetic) around the
# 301-segment dipole of PBM_1 at x1 = 3 against the fill of that structure.
# Built by the target "benchmarks" only; run build/bench/near_fields_bench.
add_executable(near_fields_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/near_fields_bench.cpp)
target_link_libraries(near_fields_bench PRIVATE vorax_lib_1500)
add_dependencies(benchmarks near_fields_bench)
