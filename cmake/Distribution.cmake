# What a Linux distribution takes besides the programs: the build helpers (also for the user
# guide of a Windows build), the desktop entry, icons, metainfo, menus, completions and the .deb.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
add_subdirectory(tools)
if(WIN32)
  return()
endif()
add_subdirectory(data)
include(cmake/Packaging.cmake)
