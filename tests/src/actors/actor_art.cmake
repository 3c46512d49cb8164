# The actor tests read the generated dog, weather and title art.
if(TARGET generated_actor_art)
  add_dependencies(pomuta_tests generated_actor_art)
endif()
# The look test draws the dog's frames itself, to tell the dog from the weather around it.
if(TARGET actor_art_drawing)
  target_link_libraries(pomuta_tests PRIVATE actor_art_drawing)
endif()
