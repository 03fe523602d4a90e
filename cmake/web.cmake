# The WebAssembly build (the `web` preset, Emscripten's toolchain): the
# library, the demonstration and the example games, each as a page of ours
# (platform/backend/web/page/) with its files packed into the page's file
# system. The top CMakeLists includes this file under Emscripten and stops:
# the desktop's SDL2, fontconfig and tests are not part of it.
#
# What differs from the desktop build, all here: the web backend
# (platform/backend/web/) stands where sdl2 and silent stand; the face
# lookup is the packed one (platform/backend/web/web_font_lookup.cpp); FreeType
# is our own WebAssembly build of Debian's source package, made once into
# the build folder by tools/web/build-freetype; the example pictures and
# sounds are written at build time by the asset tool run under Node.

set(DRELK_WEB ON)
find_program(DRELK_NODE node REQUIRED)

# FreeType, built on the first configure and kept in the build folder.
set(DRELK_WEB_FREETYPE ${CMAKE_BINARY_DIR}/freetype)
if(NOT EXISTS ${DRELK_WEB_FREETYPE}/.done)
  message(STATUS "Building FreeType for the web into ${DRELK_WEB_FREETYPE}")
  execute_process(COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/web/build-freetype ${DRELK_WEB_FREETYPE}
                  RESULT_VARIABLE freetype_result)
  if(NOT freetype_result EQUAL 0)
    message(FATAL_ERROR "tools/web/build-freetype failed")
  endif()
endif()
add_library(drelk_web_freetype STATIC IMPORTED)
set_target_properties(drelk_web_freetype PROPERTIES
  IMPORTED_LOCATION ${DRELK_WEB_FREETYPE}/lib/libfreetype.a
  INTERFACE_INCLUDE_DIRECTORIES ${DRELK_WEB_FREETYPE}/include/freetype2)

# The same folders as the desktop library (cmake/sources.cmake), less the
# desktop's backends and its face lookup.
include(${PROJECT_SOURCE_DIR}/cmake/sources.cmake)
file(GLOB DRELK_PLATFORM_SOURCES CONFIGURE_DEPENDS platform/backend/web/*.cpp)
list(PREPEND DRELK_PLATFORM_SOURCES ${DRELK_CORE_PLATFORM_SOURCES})
list(FILTER DRELK_PLATFORM_SOURCES EXCLUDE REGEX "/platform/gdi/font_lookup_fontconfig\\.cpp$")
# Capture into video files needs FFmpeg's libraries, which a page has not:
# the form that refuses with the reason, and none of the encoder module's
# own files (its loader, entry, colour conversion and quantiser).
file(GLOB DRELK_CAPTURE_SOURCES CONFIGURE_DEPENDS platform/capture/*.cpp)
list(FILTER DRELK_CAPTURE_SOURCES EXCLUDE REGEX "/(encoder|encoder_loader|encoder_module|quantise|yuv)\\.cpp$")

# WebAssembly SIMD: the portable loops of the pixel and mixing kernels are
# vectorised by the compiler (the x86 kernels are left out, platform/kernels.h).
set(DRELK_WEB_COMPILE_OPTIONS -msimd128)
add_library(drelk STATIC ${DRELK_SYSTEM_SOURCES} ${DRELK_PLATFORM_SOURCES} ${DRELK_CAPTURE_SOURCES})
add_library(drelk::drelk ALIAS drelk)
target_include_directories(drelk PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_compile_features(drelk PUBLIC cxx_std_20)
target_compile_definitions(drelk PUBLIC DRELK_STATIC)
target_compile_options(drelk PRIVATE ${DRELK_WARNINGS} PUBLIC ${DRELK_WEB_COMPILE_OPTIONS})
target_link_libraries(drelk PRIVATE drelk_web_freetype)

# The example games' pictures and sounds: the asset tool, run under Node
# with the host's file system, writes them into this build's folder (its
# desktop rule runs the tool itself, which a script cannot be).
add_executable(example_assets tools/example_assets/main.cpp tools/example_assets/files.cpp
  tools/example_assets/assets.cpp)
target_include_directories(example_assets PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(example_assets PRIVATE ${DRELK_WARNINGS})
# One file: the runtime of this Emscripten fetches a separate .wasm with
# fetch() where Node has it, which cannot read a path.
target_link_options(example_assets PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1 -sENVIRONMENT=node)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/example_assets.stamp
  COMMAND ${DRELK_NODE} $<TARGET_FILE:example_assets> ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/example_assets.stamp
  DEPENDS example_assets
  COMMENT "Writing the example games' pictures and sounds")
add_custom_target(example_asset_files ALL DEPENDS ${CMAKE_BINARY_DIR}/example_assets.stamp)

# Every page's own link options: the loop yields to the browser inside the
# present (Asyncify), the memory grows with the game, the exit status
# reaches the page, and our page script comes before the program's.
set(DRELK_WEB_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/platform/backend/web/page)
set(DRELK_WEB_FACE /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf)
if(NOT EXISTS ${DRELK_WEB_FACE})
  message(FATAL_ERROR "${DRELK_WEB_FACE} is missing (Debian package fonts-liberation2)")
endif()
set(DRELK_WEB_LINK_OPTIONS
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  "SHELL:--pre-js ${DRELK_WEB_PAGE}/pre.js"
  "SHELL:--preload-file ${DRELK_WEB_FACE}@/fonts/LiberationSans-Bold.ttf")

# drelk_web_page(TARGET NAME TITLE [FILES file@/path ...]): TARGET linked as
# NAME.js beside NAME.html (the page), with FILES packed into NAME.data.
set(DRELK_WEB_PAGES "")
function(drelk_web_page target name title)
  cmake_parse_arguments(PAGE "" "" "FILES;DEPENDS" ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
  target_link_options(${target} PRIVATE ${DRELK_WEB_LINK_OPTIONS})
  foreach(file ${PAGE_FILES})
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${file}")
  endforeach()
  if(PAGE_DEPENDS)
    add_dependencies(${target} ${PAGE_DEPENDS})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${DRELK_WEB_PAGE}/pre.js)
  set(DRELK_PAGE_NAME ${name})
  set(DRELK_PAGE_TITLE ${title})
  configure_file(${DRELK_WEB_PAGE}/game.html.in ${CMAKE_BINARY_DIR}/site/${name}.html @ONLY)
  set(DRELK_WEB_PAGES "${DRELK_WEB_PAGES};${name}|${title}" PARENT_SCOPE)
endfunction()

add_executable(game app/main.cpp)
target_compile_options(game PRIVATE ${DRELK_WARNINGS})
target_link_libraries(game PRIVATE drelk::drelk)
drelk_web_page(game game "Drelk" FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/text.txt@/text.txt)

file(GLOB DRELK_EXAMPLES CONFIGURE_DEPENDS examples/*/main.cpp)
foreach(source ${DRELK_EXAMPLES})
  get_filename_component(dir ${source} DIRECTORY)
  get_filename_component(name ${dir} NAME)
  file(GLOB example_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(example_${name} ${example_sources})
  target_compile_options(example_${name} PRIVATE ${DRELK_WARNINGS})
  target_link_libraries(example_${name} PRIVATE drelk::drelk)
  # The files as the desktop's run finds them from the build folder: the
  # written pictures and sounds under the game's name, and the recorded
  # sessions beside the sources.
  set(files "")
  set(depends "")
  if(name STREQUAL "bounce" OR name STREQUAL "board")
    list(APPEND files ${CMAKE_BINARY_DIR}/${name}@/${name})
    set(depends example_asset_files)
  endif()
  file(GLOB sessions ${dir}/*.drr)
  foreach(recording ${sessions})
    get_filename_component(recording_name ${recording} NAME)
    list(APPEND files ${recording}@/${recording_name})
  endforeach()
  drelk_web_page(example_${name} ${name} "Drelk: ${name}" FILES ${files} DEPENDS ${depends})
endforeach()

# The browser's benchmark pages (bench/web/run.mjs opens them; not in the
# index): RenderFrame, and the 400-voice mix.
foreach(bench render_frame mix)
  add_executable(bench_${bench} bench/web/${bench}_page.cpp)
  target_compile_options(bench_${bench} PRIVATE ${DRELK_WARNINGS})
  target_link_libraries(bench_${bench} PRIVATE drelk::drelk)
  set_target_properties(bench_${bench} PROPERTIES OUTPUT_NAME bench_${bench} SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
  target_link_options(bench_${bench} PRIVATE ${DRELK_WEB_LINK_OPTIONS})
  set(DRELK_PAGE_NAME bench_${bench})
  set(DRELK_PAGE_TITLE "Drelk: ${bench} benchmark")
  configure_file(${DRELK_WEB_PAGE}/game.html.in ${CMAKE_BINARY_DIR}/site/bench_${bench}.html @ONLY)
endforeach()

# The index page and the page's own files.
set(DRELK_INDEX_ITEMS "")
foreach(page ${DRELK_WEB_PAGES})
  if(page STREQUAL "")
    continue()
  endif()
  string(REPLACE "|" ";" parts "${page}")
  list(GET parts 0 page_name)
  list(GET parts 1 page_title)
  string(APPEND DRELK_INDEX_ITEMS "    <li><a href=\"${page_name}.html\">${page_title}</a></li>\n")
endforeach()
configure_file(${DRELK_WEB_PAGE}/index.html.in ${CMAKE_BINARY_DIR}/site/index.html @ONLY)
configure_file(${DRELK_WEB_PAGE}/page.css ${CMAKE_BINARY_DIR}/site/page.css COPYONLY)
configure_file(${DRELK_WEB_PAGE}/page.js ${CMAKE_BINARY_DIR}/site/page.js COPYONLY)
