target_link_libraries(bench_${name} PRIVATE CURL::libcurl)
target_compile_definitions(bench_${name} PRIVATE
  KELMAR_HOST="$<TARGET_FILE:kelmar-host>"
  MODULE_DIR="${PROJECT_BINARY_DIR}/modules"
  FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures/mailnotify")
add_dependencies(bench_${name} kelmar-host mailnotify)
