# 64-bit Windows with mingw-w64, posix thread model, SSE2 maths, static runtime.
set(QZ_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
