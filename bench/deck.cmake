# Whole-process cost of the engine from cards to pattern (target bench_deck):
# a 51-segment and a 301-segment dipole and one deck of each antenna problem.
add_custom_target(bench_deck
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/deck.sh ${CMAKE_BINARY_DIR}
  DEPENDS VRX1500
  USES_TERMINAL)
add_dependencies(benchmarks bench_deck)
