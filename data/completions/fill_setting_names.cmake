# Writes OUTPUT from TEMPLATE with @SETTING_NAMES@ replaced by the names in NAMES (one a line),
# each quoted for the shell STYLE: a line of an array for bash and zsh, an echo of the name and
# its "=" for fish.
file(STRINGS ${NAMES} names)
set(SETTING_NAMES "")
foreach(name IN LISTS names)
  if(STYLE STREQUAL "fish")
    # In fish's single quotes a backslash escapes a backslash.
    string(REPLACE "\\" "\\\\" name "${name}")
    string(APPEND SETTING_NAMES "    echo '${name}='\n")
  else()
    string(APPEND SETTING_NAMES "  '${name}'\n")
  endif()
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
