target_link_libraries(bench_${name} PRIVATE pellimor_core)
