pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
target_link_libraries(bench_${name} PRIVATE platform_excel PkgConfig::LIBZIP PkgConfig::ISAL)
