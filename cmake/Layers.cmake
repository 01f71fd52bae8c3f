# Core libraries hold file formats, parsers and the work that runs over time;
# they build on QtCore (and QtNetwork for HTTP) only. The GUI libraries sit
# above them. The rules are enforced:
# - a core library's own sources see the headers in cmake/corefence before
#   Qt's, so including a Qt Gui or Qt Widgets header stops the build;
# - the headers of GUI libraries are on their own include paths, which a core
#   library never gets (it links no GUI library), so it cannot include the
#   error sink or the message boxes either;
# - at the end of configuration no core library may link, directly or through
#   another library, Qt6::Gui, Qt6::Widgets or a library that is not core.

set_property(GLOBAL PROPERTY CORVANTI_CORE_LIBRARIES "")

# corvanti_core_library(<name> [EXCLUDE_FROM_ALL] SOURCES <files...> LIBS <libs...>)
# The libraries in LIBS are linked PUBLIC.
function(corvanti_core_library name)
  cmake_parse_arguments(L "EXCLUDE_FROM_ALL" "" "SOURCES;LIBS" ${ARGN})
  if(L_EXCLUDE_FROM_ALL)
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${L_SOURCES})
  else()
    add_library(${name} STATIC ${L_SOURCES})
  endif()
  target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/corefence)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  set_property(GLOBAL APPEND PROPERTY CORVANTI_CORE_LIBRARIES ${name})
endfunction()

function(_corvanti_check_core_links root target)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${property})
    if(NOT libs)
      continue()
    endif()
    foreach(lib ${libs})
      if(lib MATCHES "^Qt6::(Gui|Widgets)$")
        message(FATAL_ERROR "core library ${root} links ${lib} (through ${target})")
      endif()
      if(NOT TARGET ${lib} OR lib MATCHES "::")
        continue()
      endif()
      get_property(core GLOBAL PROPERTY CORVANTI_CORE_LIBRARIES)
      if(NOT lib IN_LIST core)
        message(FATAL_ERROR "core library ${root} links ${lib}, which is not a core library")
      endif()
      _corvanti_check_core_links(${root} ${lib})
    endforeach()
  endforeach()
endfunction()

function(corvanti_check_layers)
  get_property(core GLOBAL PROPERTY CORVANTI_CORE_LIBRARIES)
  foreach(lib ${core})
    _corvanti_check_core_links(${lib} ${lib})
  endforeach()
endfunction()
