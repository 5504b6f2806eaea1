target_link_libraries(bench_${name} PRIVATE pellimor_core)
target_compile_definitions(bench_${name} PRIVATE PELLIMOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
