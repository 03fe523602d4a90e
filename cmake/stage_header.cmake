# Copies one public header into the install staging tree, its includes of
# other public headers rewritten to <drelk/...>, so that the installed headers
# find each other under the one drelk/ folder a game has on its path.
#
# cmake -DSOURCE=in.h -DOUTPUT=out.h -DNAME=app/fps.h -DPUBLIC="a.h|b/c.h" -P stage_header.cmake
# PUBLIC: the names the tree includes public headers by, separated by '|'.
# Stops with an error naming any include a game could not resolve.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" public "${PUBLIC}")
file(READ "${SOURCE}" text)
string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[^\n]*" lines "${text}")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line MATCHES "^#[ \t]*include[ \t]*\"([^\"]+)\"")
    set(target "${CMAKE_MATCH_1}")
    if(NOT target IN_LIST public)
      message(FATAL_ERROR "${NAME} is public but includes \"${target}\", which is not: "
        "add it to cmake/public_headers.cmake if games may see it, or move the include out")
    endif()
    if(target MATCHES "^drelk/")
      string(REPLACE "${line}" "#include <${target}>" text "${text}")
    else()
      string(REPLACE "${line}" "#include <drelk/${target}>" text "${text}")
    endif()
  elseif(line MATCHES "^#[ \t]*include[ \t]*<([^>]+)>")
    # The standard library's headers have no extension.
    if(CMAKE_MATCH_1 MATCHES "[./]")
      message(FATAL_ERROR "${NAME} is public but includes <${CMAKE_MATCH_1}>: "
        "a public header includes the C++ standard library and other public headers only")
    endif()
  else()
    message(FATAL_ERROR "${NAME} is public but has an include a game cannot follow: ${line}")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${text}")
