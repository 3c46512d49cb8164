# The content server on nginx (deploy/nginx). Its replies are checked against pomuta-services by
# the contract table (tests/platform/services/contract_test.cpp); here:
# - every scenario script that leaves the services alone (no `service` or `network` command, which
#   only the embedded services obey) runs a second time with the app's content server on nginx;
# - serve's command line is checked from the shell;
# - the load benchmark runs for a moment.
set(POMUTA_NGINX_SERVE_SCRIPT ${CMAKE_SOURCE_DIR}/deploy/nginx/serve)

file(GLOB NGINX_SCENARIO_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.txt)
foreach(script ${NGINX_SCENARIO_SCRIPTS})
  # Reconfigure when a script changes, since what it contains decides whether it runs here.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  file(STRINGS ${script} service_lines REGEX "^[ \t]*(service|network)([ \t]|$)")
  if(service_lines)
    continue()
  endif()
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME scenario_nginx.${name}
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_scenario_nginx.sh $<TARGET_FILE:pomuta>
                   ${POMUTA_NGINX_SERVE_SCRIPT} ${POMUTA_ASSETS_DIR}/server ${script})
  set_tests_properties(scenario_nginx.${name} PROPERTIES TIMEOUT 300)
endforeach()

add_test(NAME NginxServe.CommandLine
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/serve_command_line_test.sh ${POMUTA_NGINX_SERVE_SCRIPT})
add_test(NAME NginxServe.ProductionConfigurationIsAccepted
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/production_config_test.sh ${CMAKE_SOURCE_DIR}/deploy/nginx)

# The load benchmark for a moment, so that it cannot rot: it fails on any error or wrong reply.
add_test(NAME bench.content_server_load
         COMMAND bash ${CMAKE_SOURCE_DIR}/bench/content_server_load
                 --services $<TARGET_FILE:pomuta-services> --duration 1s --connections 4
                 --rounds 1 --max-requests 5000)
set_tests_properties(bench.content_server_load PROPERTIES TIMEOUT 120)
