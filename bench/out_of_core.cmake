# Out-of-core factorisation and solution against the in-core one on the same
# 1 600-unknown system in the same run, with the bytes written to the scratch
# files. Built by the target "benchmarks" only; run bench/out_of_core.sh.
add_executable(out_of_core_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/out_of_core_bench.cpp)
target_link_libraries(out_of_core_bench PRIVATE vorax_lib_3000)
add_dependencies(benchmarks out_of_core_bench)
