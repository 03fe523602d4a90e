# Installing Drelk: the library, the demonstration `drelk-demo`, the public headers
# under one drelk/ folder, a CMake package (find_package(drelk), target
# drelk::drelk) and a pkg-config file (pkg-config drelk). Both work from any
# prefix, and after the install tree is moved.
#
# Included by the top-level CMakeLists.txt once the drelk and game targets
# exist. The list of public headers is cmake/public_headers.cmake. The headers
# are staged in every build (the staging checks them); the install rules are
# added with DRELK_INSTALL, which is off where another project takes Drelk in.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/public_headers.cmake)

# Each public header is staged in the build tree with its includes of the
# others made <drelk/...>, and installed from there; the staging checks that
# a public header includes nothing a game cannot see.
set(DRELK_HEADER_STAGE ${PROJECT_BINARY_DIR}/public-include)
set(names "")
foreach(header IN LISTS DRELK_PUBLIC_HEADERS)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
    message(FATAL_ERROR "cmake/public_headers.cmake lists ${header}, which does not exist")
  endif()
  # The name the tree includes it by: include/ is on the path, so
  # include/drelk/drelk.h is "drelk/drelk.h".
  string(REGEX REPLACE "^include/" "" name ${header})
  list(APPEND names ${name})
endforeach()
string(JOIN "|" public_names ${names})
set(staged "")
set(staged_dests "")
foreach(header name IN ZIP_LISTS DRELK_PUBLIC_HEADERS names)
  if(name MATCHES "^drelk/")
    set(dest ${name})
  else()
    set(dest drelk/${name})
  endif()
  add_custom_command(OUTPUT ${DRELK_HEADER_STAGE}/${dest}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/${header} -DOUTPUT=${DRELK_HEADER_STAGE}/${dest}
      -DNAME=${header} -DPUBLIC=${public_names} -P ${CMAKE_CURRENT_LIST_DIR}/stage_header.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${header} ${CMAKE_CURRENT_LIST_DIR}/stage_header.cmake
      ${CMAKE_CURRENT_LIST_DIR}/public_headers.cmake
    COMMENT "Public header ${header}" VERBATIM)
  list(APPEND staged ${DRELK_HEADER_STAGE}/${dest})
  list(APPEND staged_dests ${dest})
endforeach()
add_custom_target(drelk_public_headers ALL DEPENDS ${staged})
add_dependencies(drelk drelk_public_headers)
if(NOT DRELK_INSTALL)
  return()
endif()
foreach(dest IN LISTS staged_dests)
  get_filename_component(dir ${dest} DIRECTORY)
  install(FILES ${DRELK_HEADER_STAGE}/${dest} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${dir})
endforeach()

install(TARGETS drelk EXPORT drelkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The capture module goes into the library folder, beside a shared libdrelk,
# which finds it there wherever the prefix is; a static one looks in the
# folder named at build time. No game links it, so it is no part of the
# CMake package's targets.
if(TARGET drelk_capture_ffmpeg)
  install(TARGETS drelk_capture_ffmpeg LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
# The installed demonstration finds the installed library beside it, wherever
# the prefix is.
if(TARGET drelk_demo)
  file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(drelk_demo PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  install(TARGETS drelk_demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT drelkTargets NAMESPACE drelk:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/drelk)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/drelkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/drelkConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/drelk)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/drelkConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/drelkConfig.cmake ${PROJECT_BINARY_DIR}/drelkConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/drelk)

# The .pc file finds the prefix from its own place, so a moved install works.
# The shared library brings its own dependencies and a run path to itself, so
# a program built with `pkg-config --cflags --libs drelk` runs from any
# prefix; the static one names them for `pkg-config --static`.
file(RELATIVE_PATH DRELK_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" DRELK_PC_TO_PREFIX "${DRELK_PC_TO_PREFIX}")
if(DRELK_SHARED_LIBS)
  set(DRELK_PC_LIBS "-L\${libdir} -Wl,-rpath,\${libdir} -ldrelk")
  set(DRELK_PC_PRIVATE "")
  set(DRELK_PC_CFLAGS "")
else()
  set(DRELK_PC_LIBS "-L\${libdir} -ldrelk")
  set(DRELK_PC_REQUIRES "sdl2 x11 xext freetype2 fontconfig")
  # FFmpeg is the capture module's (opened with dlopen), not the game's.
  set(DRELK_PC_LIBS_PRIVATE "")
  foreach(lib IN LISTS CMAKE_DL_LIBS)
    string(APPEND DRELK_PC_LIBS_PRIVATE "-l${lib} ")
  endforeach()
  set(DRELK_PC_PRIVATE "Requires.private: ${DRELK_PC_REQUIRES}
Libs.private: ${DRELK_PC_LIBS_PRIVATE}-lstdc++ -lm")
  set(DRELK_PC_CFLAGS " -DDRELK_STATIC")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/drelk.pc.in ${PROJECT_BINARY_DIR}/drelk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/drelk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
