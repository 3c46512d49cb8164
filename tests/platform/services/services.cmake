# The services' tests call a server started in-process; the program's own exit code on a bad
# option is checked by running it.
target_link_libraries(pomuta_tests PRIVATE pomuta_services)
add_test(NAME ServicesProgram.BadOptionExitsWithTwo
  COMMAND sh -c "\"$0\" --no-such-option 2>/dev/null; test $? -eq 2" $<TARGET_FILE:pomuta-services>)
add_test(NAME ServicesProgram.MissingContentFolderExitsWithTwo
  COMMAND sh -c "\"$0\" --content /nonexistent/pomuta-content 2>/dev/null; test $? -eq 2"
          $<TARGET_FILE:pomuta-services>)
add_test(NAME ServicesProgram.HelpExitsWithZero COMMAND pomuta-services --help)

# The contract tests run every request against nginx too, through deploy/nginx/serve.
target_sources(pomuta_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/content_server_fixture.cpp)
target_compile_definitions(pomuta_tests PRIVATE
  POMUTA_NGINX_SERVE="${CMAKE_SOURCE_DIR}/deploy/nginx/serve")
add_test(NAME ServicesProgram.HelpSaysItIsATestStandIn
  COMMAND sh -c "\"$0\" --help | grep -q 'A test stand-in, not a production server'"
          $<TARGET_FILE:pomuta-services>)
# The compression tests decode what pomuta-services sends.
find_package(ZLIB REQUIRED)
target_link_libraries(pomuta_tests PRIVATE ZLIB::ZLIB)
