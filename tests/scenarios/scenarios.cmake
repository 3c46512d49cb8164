# One CTest case per scenario script: the whole app through the headless runner on a fresh data
# directory. A script fails its case with exit 1 (a FAIL line) or 2 (it does not parse).
file(GLOB SCENARIO_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.txt)
foreach(script ${SCENARIO_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME scenario.${name}
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_scenario.sh $<TARGET_FILE:pomuta> ${script})
  set_tests_properties(scenario.${name} PROPERTIES TIMEOUT 300)
endforeach()
