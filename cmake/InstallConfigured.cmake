# Files that name an installed program by its absolute path (menu entries, the desktop entry) are
# written at install time, so that `cmake --install --prefix DIR` and a package's staged install
# (DESTDIR) name the place the programs really end up in. In the template, @STAMPWISE@,
# @STAMPWISE_SHELL@ and @STAMPWISE_RUN@ stand for the installed programs.
#
#   stampwise_install_configured(TEMPLATE file DESTINATION dir [RENAME name] [PROGRAM])
include(GNUInstallDirs)

function(stampwise_install_configured)
  cmake_parse_arguments(PARSE_ARGV 0 arg "PROGRAM" "TEMPLATE;DESTINATION;RENAME" "")
  if(NOT arg_RENAME)
    get_filename_component(arg_RENAME ${arg_TEMPLATE} NAME)
    string(REGEX REPLACE "\\.in$" "" arg_RENAME "${arg_RENAME}")
  endif()
  # Beside the other files of this destination, so that equal names of two destinations differ.
  string(MAKE_C_IDENTIFIER "${arg_DESTINATION}" place)
  set(written "${CMAKE_CURRENT_BINARY_DIR}/installed/${place}/${arg_RENAME}")
  if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(bin "${CMAKE_INSTALL_BINDIR}")
  else()
    set(bin "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  endif()
  install(CODE "
    set(STAMPWISE \"${bin}/stampwise\")
    set(STAMPWISE_SHELL \"${bin}/stampwise-shell\")
    set(STAMPWISE_RUN \"${bin}/stampwise-run\")
    configure_file(\"${arg_TEMPLATE}\" \"${written}\" @ONLY)
  ")
  if(arg_PROGRAM)
    install(PROGRAMS "${written}" DESTINATION "${arg_DESTINATION}")
  else()
    install(FILES "${written}" DESTINATION "${arg_DESTINATION}")
  endif()
endfunction()
