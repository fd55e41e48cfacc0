# Benchmark of the in-core LU factorisation and solution against OpenBLAS
# zgetrf + zgetrs on the same matrix. Built only when OpenBLAS is found; run
# it through bench/factor.sh.
find_library(VORAX_OPENBLAS_LIB NAMES openblas
             PATHS /usr/lib/x86_64-linux-gnu/openblas-pthread /usr/lib/x86_64-linux-gnu)
if(VORAX_OPENBLAS_LIB)
  add_executable(factor_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/factor_bench.cpp)
  target_link_libraries(factor_bench PRIVATE vorax_lib_3000 ${VORAX_OPENBLAS_LIB})
  add_dependencies(benchmarks factor_bench)
endif()
