# The steps of every fuzz target, one library a layer, shared by the fuzz programs (fuzz/) and
# by the tests that replay saved inputs; included from both.
include_guard(GLOBAL)

add_library(stampwise_fuzz_target STATIC ${CMAKE_CURRENT_LIST_DIR}/fuzz_target.cpp)
target_include_directories(stampwise_fuzz_target PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(stampwise_fuzz_target PUBLIC stampwise_platform)
stampwise_warnings(stampwise_fuzz_target)

# A layer's runners: tests/<folder>/fuzz_inputs.cpp (and the other sources given), linked to
# the layer's library.
function(stampwise_fuzz_inputs name folder layer_library)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/tests/${folder}/)
  add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/tests/${folder}/fuzz_inputs.cpp ${ARGN})
  target_link_libraries(${name} PUBLIC stampwise_fuzz_target ${layer_library})
  stampwise_warnings(${name})
endfunction()

stampwise_fuzz_inputs(photo_fuzz_inputs photo stampwise_photo)
stampwise_fuzz_inputs(photo_format_fuzz_inputs photo/formats stampwise_photo)
stampwise_fuzz_inputs(model_fuzz_inputs model stampwise_model)
stampwise_fuzz_inputs(lang_fuzz_inputs lang stampwise_lang)
stampwise_fuzz_inputs(engine_fuzz_inputs engine stampwise_engine name_date_fuzz_input.cpp)
stampwise_fuzz_inputs(shell_fuzz_inputs shell stampwise_shell)
stampwise_fuzz_inputs(platform_fuzz_inputs platform stampwise_platform)
if(NOT WIN32)
  stampwise_fuzz_inputs(posix_fuzz_inputs platform/posix stampwise_platform)
endif()

# Gives a layer's test program what its replay test needs: the runners, the seeds' folder
# (fuzz/seeds/) and the folder of the inputs that once crashed (tests/<folder>/regressions/).
function(stampwise_replay_fuzz_inputs test_program inputs_library folder)
  target_link_libraries(${test_program} PRIVATE ${inputs_library} stampwise_fuzz_replay)
  target_compile_definitions(${test_program} PRIVATE
    STAMPWISE_FUZZ_SEEDS="${PROJECT_SOURCE_DIR}/fuzz/seeds"
    STAMPWISE_FUZZ_REGRESSIONS="${PROJECT_SOURCE_DIR}/tests/${folder}/regressions")
endfunction()
