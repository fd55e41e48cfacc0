# The Sommerfeld/Norton ground: the generator's time for one grid file and
# the fill over the Sommerfeld ground against the reflection-coefficient
# ground (51 and 301 segments). Built by the target "benchmarks" only; run
# bench/sommerfeld.sh.
add_executable(sommerfeld_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/sommerfeld_bench.cpp)
target_link_libraries(sommerfeld_bench PRIVATE vorax_lib_1500 gridex_lib)
add_dependencies(benchmarks sommerfeld_bench)
