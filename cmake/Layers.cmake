# Core libraries hold file formats, parsers and the work that runs over time;
# they build on QtCore (and QtNetwork for HTTP) only. The GUI libraries sit
# above them. The rules are enforced:
# - a core library's own sources see the headers in cmake/corefence before
#   Qt's, so including a Qt Gui or Qt Widgets header stops the build;
# - every header of a library that uses Qt Gui or Widgets has a stand-in
#   under the build tree's guifence/, which a core library's sources see
#   before the tree itself, so including the error sink, the message boxes
#   or a window stops the build too;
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
  target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/corefence ${CMAKE_BINARY_DIR}/guifence)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  set_property(GLOBAL APPEND PROPERTY CORVANTI_CORE_LIBRARIES ${name})
endfunction()

# Every library target links, directly or through other libraries, Qt's
# included, in out.
function(_corvanti_linked target out)
  set(found)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${property})
    if(NOT libs)
      continue()
    endif()
    foreach(lib ${libs})
      list(APPEND found ${lib})
      if(TARGET ${lib} AND NOT lib MATCHES "::")
        _corvanti_linked(${lib} below)
        list(APPEND found ${below})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(corvanti_check_layers)
  corvanti_fence_gui_headers()
  get_property(core GLOBAL PROPERTY CORVANTI_CORE_LIBRARIES)
  foreach(root ${core})
    _corvanti_linked(${root} linked)
    foreach(lib ${linked})
      if(lib MATCHES "^Qt6::(Gui|Widgets)$")
        message(FATAL_ERROR "core library ${root} links ${lib}")
      endif()
      if(TARGET ${lib} AND NOT lib MATCHES "::" AND NOT lib IN_LIST core)
        message(FATAL_ERROR "core library ${root} links ${lib}, which is not a core library")
      endif()
    endforeach()
  endforeach()
endfunction()

# The libraries defined in dir and below it.
function(_corvanti_libraries_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _corvanti_libraries_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes the stand-ins for the headers of every library that uses Qt Gui or
# Widgets. Headers are included by their path from the tree's root, so the
# stand-in sits at the same path under guifence/.
function(corvanti_fence_gui_headers)
  get_property(core GLOBAL PROPERTY CORVANTI_CORE_LIBRARIES)
  set(fence ${CMAKE_BINARY_DIR}/guifence)
  file(REMOVE_RECURSE ${fence})
  _corvanti_libraries_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|INTERFACE_LIBRARY)$" OR target IN_LIST core)
      continue()
    endif()
    _corvanti_linked(${target} linked)
    if(NOT linked MATCHES "(^|;)Qt6::(Gui|Widgets)(;|$)")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.h$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE header)
      cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
      file(WRITE ${fence}/${relative}
           "// Found before the real header only by core libraries.\n#error \"a core library includes a GUI header: ${relative}\"\n")
    endforeach()
  endforeach()
endfunction()
