# The actor tests read the generated dog, weather and title art.
if(TARGET generated_actor_art)
  add_dependencies(pomuta_tests generated_actor_art)
endif()
