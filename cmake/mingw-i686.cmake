# 32-bit Windows with mingw-w64, posix thread model, SSE2 maths, static runtime.
set(QZ_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
