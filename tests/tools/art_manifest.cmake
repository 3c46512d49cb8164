# The manifest reader is shared with the art generator; tests use it to check generated names.
target_link_libraries(pomuta_tests PRIVATE pomuta_art_manifest)
