target_link_libraries(bench_${name} PRIVATE norik_core platform_kelmar)
# The fault shim the harness preloads into its writer: write() and fsync() of parameter files fail or come back
# short at a chosen point.
add_library(params_io_shim SHARED ${CMAKE_CURRENT_SOURCE_DIR}/params_io_shim.c)
target_link_libraries(params_io_shim PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(bench_${name} params_io_shim)
target_compile_definitions(bench_${name} PRIVATE PARAMS_IO_SHIM="$<TARGET_FILE:params_io_shim>")
