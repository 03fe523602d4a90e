# The library's sources that every build compiles: the system (one folder a
# subsystem) and the platform's portable core with the headless backend. Each
# build adds its own backends (CMakeLists.txt the desktop's, cmake/web.cmake
# the page's); the globs keep the lists in one place per folder.
file(GLOB DRELK_SYSTEM_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/display/*.cpp ${PROJECT_SOURCE_DIR}/draw/*.cpp
  ${PROJECT_SOURCE_DIR}/sound/*.cpp ${PROJECT_SOURCE_DIR}/input/*.cpp)
list(FILTER DRELK_SYSTEM_SOURCES EXCLUDE REGEX "/app/main\\.cpp$")
file(GLOB DRELK_CORE_PLATFORM_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/*.cpp ${PROJECT_SOURCE_DIR}/platform/win32/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/gdi/*.cpp ${PROJECT_SOURCE_DIR}/platform/ddraw/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/dsound/*.cpp ${PROJECT_SOURCE_DIR}/platform/dinput/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/replay/*.cpp ${PROJECT_SOURCE_DIR}/platform/backend/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/backend/headless/*.cpp)
