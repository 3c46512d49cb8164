# The audio tests encode their MP3 fixtures with LAME, so each case states the length it expects.
if(TARGET PkgConfig::LAME)
  target_link_libraries(pomuta_tests PRIVATE PkgConfig::LAME)
else()
  find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
  target_link_libraries(pomuta_tests PRIVATE ${MP3LAME_LIBRARY})
endif()
