target_link_libraries(bench_${name} PRIVATE pellimor_core PkgConfig::LIBZIP ZLIB::ZLIB)
target_compile_definitions(bench_${name} PRIVATE PELLIMOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                 PELLIMOR_CLI_PROGRAM="$<TARGET_FILE:pellimor-cli>"
                                                 PELLIMOR_CONFIGURATOR_PROGRAM="$<TARGET_FILE:configurator_standin>")
add_dependencies(bench_${name} pellimor-cli configurator_standin)
