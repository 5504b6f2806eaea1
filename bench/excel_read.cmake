target_link_libraries(bench_${name} PRIVATE platform_excel PkgConfig::LIBZIP)
