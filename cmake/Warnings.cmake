# Warnings for our own targets only; third-party headers come in as system includes. They are
# errors where the code is developed (./test and CI set STAMPWISE_WERROR), never in a packager's
# build, where another compiler version may warn about code that is sound.
option(STAMPWISE_WERROR "Treat compiler warnings as errors" OFF)

function(stampwise_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${STAMPWISE_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
      -Wno-sign-conversion $<$<BOOL:${STAMPWISE_WERROR}>:-Werror>)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12 reports false overlaps inside std::string when optimising (its bug 105329).
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
  endif()
endfunction()
