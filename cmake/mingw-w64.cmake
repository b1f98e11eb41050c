# Cross-build for 64-bit Windows with mingw-w64: the posix thread model (the
# win32 one has no std::mutex), everything linked statically, the tests run
# under Wine. The C libraries come from scripts/mingw-deps.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CROPLINK_MINGW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${CROPLINK_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CROPLINK_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${CROPLINK_MINGW_HOST}-windres)

if(NOT DEFINED CROPLINK_MINGW_PREFIX)
    if(DEFINED ENV{CROPLINK_MINGW_PREFIX})
        set(CROPLINK_MINGW_PREFIX $ENV{CROPLINK_MINGW_PREFIX})
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(CROPLINK_MINGW_PREFIX $ENV{XDG_CACHE_HOME}/croplink-mingw)
    else()
        set(CROPLINK_MINGW_PREFIX $ENV{HOME}/.cache/croplink-mingw)
    endif()
endif()
set(CROPLINK_MINGW_PREFIX ${CROPLINK_MINGW_PREFIX} CACHE PATH "Folder scripts/mingw-deps built the C libraries into")

set(CMAKE_FIND_ROOT_PATH ${CROPLINK_MINGW_PREFIX} /usr/${CROPLINK_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${CROPLINK_MINGW_PREFIX}/lib/pkgconfig:/usr/${CROPLINK_MINGW_HOST}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Static archives declare their functions without dllimport only when told.
set(CMAKE_C_FLAGS_INIT "-DXML_STATIC -DPCRE2_STATIC")
set(CMAKE_CXX_FLAGS_INIT "-DXML_STATIC -DPCRE2_STATIC -DUNICODE -D_UNICODE")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)

# wine64 itself: the wine wrapper warns about a missing 32-bit Wine on every start.
find_program(CROPLINK_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROPLINK_WINE})
