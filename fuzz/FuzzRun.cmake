# One run of a libFuzzer target, as its CTest test starts it:
#   cmake -DNAME=<target> -DFUZZER=<program> [-DDICTIONARY=<file>] -DOUT=<build folder> -P FuzzRun.cmake
# Runs the target for $PELLIMOR_FUZZ_SECONDS seconds (5 when unset) at the lowest priority, from OUT/corpus/NAME (kept
# between runs, where it adds what it finds) and OUT/seeds/NAME; its output goes to OUT/logs/NAME.log, its last
# statistics line to OUT/logs/NAME.summary, and an input that fails to OUT/artifacts/NAME-*. Ends with an error when the
# target found a fault.
set(seconds $ENV{PELLIMOR_FUZZ_SECONDS})
if(NOT seconds MATCHES "^[0-9]+$")
  set(seconds 5)
endif()
set(log ${OUT}/logs/${NAME}.log)
set(summary ${OUT}/logs/${NAME}.summary)
file(MAKE_DIRECTORY ${OUT}/corpus/${NAME} ${OUT}/artifacts ${OUT}/logs)
file(REMOVE ${summary})

set(options -max_total_time=${seconds} -timeout=30 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
            -artifact_prefix=${OUT}/artifacts/${NAME}-)
if(DICTIONARY)
  list(PREPEND options -dict=${DICTIONARY})
endif()
execute_process(COMMAND nice -n 19 ${FUZZER} ${options} ${OUT}/corpus/${NAME} ${OUT}/seeds/${NAME}
                OUTPUT_FILE ${log} ERROR_FILE ${log} RESULT_VARIABLE result)

file(STRINGS ${log} statistics REGEX "^#[0-9]+[ \t]+DONE")
if(NOT statistics)
  file(STRINGS ${log} statistics REGEX "^#[0-9]+")
endif()
if(statistics)
  list(GET statistics -1 statistics)
else()
  set(statistics "no run")
endif()
if(result EQUAL 0)
  set(verdict ok)
else()
  set(verdict FAILED)
endif()
file(WRITE ${summary} "fuzz ${NAME}: ${verdict} ${statistics} (${seconds}s)\n")
message("fuzz ${NAME}: ${verdict} ${statistics} (${seconds}s)")
if(NOT result EQUAL 0)
  file(STRINGS ${log} faults REGEX "ERROR|SUMMARY|Test unit written")
  list(SUBLIST faults 0 5 faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "${NAME} found a fault (exit ${result}):\n${faults}")
endif()
