# What a Linux distribution takes besides the programs: the build helpers, the desktop entry,
# icons, metainfo, menus and completions.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
add_subdirectory(tools)
if(WIN32)
  return()
endif()
add_subdirectory(data)
