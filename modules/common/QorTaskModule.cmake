# qor_add_task_module(<name>
#     LIB_ID <id> VERSION <version> KIND <kind> INTERFACE <runtime interface version>
#     [TASK_NAME <name>]        the name the task registers under; without it the task registers unnamed
#     [STAMP_NAME <name>]       the name a Windows library's header stamp carries (none by default)
#     [OLDER_ENTRY]             the older entry: LibWrap(context), the record kept in the module's data
#     SOURCES <files...>
#     [LIBRARIES <libraries...>]
#     [OUTPUT_DIRECTORY <dir>]) default: ${PROJECT_BINARY_DIR}/modules
#
# Builds <name>.so (<name>.dll on Windows) as the runtime loads it: only LibWrap is exported (a version script; on
# Windows the entry's export attribute), the module record sits in its section (".qor.libsec"; ".qor.lib" on Windows),
# the shared entry is linked last (its load trace runs after every other static constructor), and a post-link step
# (qor-stamp) checks the record and writes the header stamp. A Windows library cannot leave the runtime's functions
# undefined: it links the runtime's import library. The module's own sources see its
# identity as QOR_LIB_ID, QOR_LIB_VERSION, QOR_LIB_KIND, QOR_INTERFACE_VERSION (and QOR_TASK_NAME) and define
# their task descriptor with QOR_TASK_FORM (modules/common/LibInfo.h).
function(qor_add_task_module name)
  cmake_parse_arguments(ARG "OLDER_ENTRY" "LIB_ID;VERSION;KIND;INTERFACE;TASK_NAME;STAMP_NAME;OUTPUT_DIRECTORY"
                        "SOURCES;LIBRARIES" ${ARGN})
  foreach(required LIB_ID VERSION KIND INTERFACE SOURCES)
    if(NOT DEFINED ARG_${required})
      message(FATAL_ERROR "qor_add_task_module(${name}): ${required} is missing")
    endif()
  endforeach()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/modules)
  endif()

  set(identity QOR_LIB_ID=${ARG_LIB_ID} QOR_LIB_VERSION=${ARG_VERSION} QOR_LIB_KIND=${ARG_KIND}
               QOR_INTERFACE_VERSION=${ARG_INTERFACE})
  if(DEFINED ARG_TASK_NAME)
    list(APPEND identity QOR_TASK_NAME="${ARG_TASK_NAME}")
  endif()
  set(stamp_options)
  if(ARG_OLDER_ENTRY)
    list(APPEND identity QOR_OLDER_ENTRY)
    list(APPEND stamp_options --older)
  endif()
  if(WIN32 AND DEFINED ARG_STAMP_NAME)
    list(APPEND stamp_options --name ${ARG_STAMP_NAME})
  endif()

  add_library(${name}_entry STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ModuleEntry.cpp)
  target_compile_definitions(${name}_entry PRIVATE ${identity})
  target_include_directories(${name}_entry PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name}_entry PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  add_library(${name} MODULE ${ARG_SOURCES})
  target_compile_definitions(${name} PRIVATE ${identity})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} qor_appframe ${CMAKE_DL_LIBS}
                        "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_entry>")
  if(WIN32)
    target_link_libraries(${name} PRIVATE platform_kelmar)
  else()
    target_link_options(${name} PRIVATE
      "LINKER:--version-script=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TaskModule.map")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TaskModule.map)
  endif()
  # A target whose programs cannot run here stamps with this machine's own qor-stamp.
  if(PELLIMOR_STAMP_TOOL)
    set(stamp ${PELLIMOR_STAMP_TOOL})
  else()
    add_dependencies(${name} qor-stamp)
    set(stamp ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:qor-stamp>)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${stamp} $<TARGET_FILE:${name}> ${ARG_LIB_ID} ${ARG_VERSION} ${ARG_KIND} ${ARG_INTERFACE} ${stamp_options}
    COMMENT "Stamping the identity of ${name}"
    VERBATIM)
endfunction()
