target_link_libraries(bench_${name} PRIVATE norik_core platform_kelmar)
# The runtime calls of NORIK's code are counted by wrapping them at link time.
foreach(call DiscretRead DiscretGet DiscretWrite DiscretWriteWithTime AnalogRead AnalogGet AnalogWrite
             TimeAxis TimeGet TimeGetUs)
  target_link_options(bench_${name} PRIVATE "LINKER:--wrap=${call}")
endforeach()
