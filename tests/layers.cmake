# The layer order is a fact of the build: a source of one folder compiles with exactly the include
# directories its library gives it, so a header of a folder it does not link is not found. Each
# case compiles a one-line probe with a folder's own settings: the header of a folder above or
# beside it must not be found, and the header of a folder below it must be (so that the refusal
# is the include's, not a broken probe's).
set(POMUTA_LAYER_CASES
  # library                  | header it must not reach   | header it may reach
  "pomuta_engine|host/host.h|engine/store.h"
  "pomuta_host|jni_host/jvm.h|engine/log.h"
  "pomuta_ads|spine/skeleton_data.h|engine/node.h"
  "pomuta_bridges|app/settings.h|host/host.h"
  "pomuta_actors|bridges/host_call.h|lwf/lwf_node.h"
  "pomuta_app|mypage/my_page_scene.h|bridges/host_call.h"
  "pomuta_records|share/ss_scene.h|app/settings.h"
  "pomuta_info|mypage/my_page_scene.h|app/settings.h"
  "pomuta_collection|records/roster_scene.h|actors/chara.h"
  "pomuta_mypage|compose/scenes.h|records/roster_scene.h"
  "pomuta_desktop_session|runner/script.h|compose/scenes.h"
  "pomuta_desktop_runner|window/window.h|session/app_session.h"
  "pomuta_desktop_window|subcommands/store_copy.h|session/app_session.h"
  "pomuta_desktop_subcommands|runner/script.h|session/data_dir_lock.h")

set(POMUTA_LAYER_PROBES ${CMAKE_CURRENT_BINARY_DIR}/layer_probes)
foreach(entry ${POMUTA_LAYER_CASES})
  string(REPLACE "|" ";" parts ${entry})
  list(GET parts 0 library)
  list(GET parts 1 refused)
  list(GET parts 2 allowed)
  foreach(kind refused allowed)
    set(probe layer_probe_${library}_${kind})
    set(header ${${kind}})
    file(WRITE ${POMUTA_LAYER_PROBES}/${probe}.cpp "#include \"${header}\"\n")
    # Built only by its test, with the library's own include directories and definitions; it
    # depends on no target, so building it builds nothing else.
    add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${POMUTA_LAYER_PROBES}/${probe}.cpp)
    target_include_directories(${probe} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${probe} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    add_test(NAME layers.${library}.${kind}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${probe})
    # Builds in the one build tree take turns.
    set_tests_properties(layers.${library}.${kind} PROPERTIES TIMEOUT 120
                         RESOURCE_LOCK pomuta_build_tree)
    if(kind STREQUAL "refused")
      string(REPLACE "." "\\." pattern ${header})
      set_tests_properties(layers.${library}.${kind} PROPERTIES
                           PASS_REGULAR_EXPRESSION "${pattern}: No such file or directory")
    endif()
  endforeach()
endforeach()
