# Every source file of this folder is part of the library; each control family
# keeps to its own files, so new ones join without editing a shared list.
file(GLOB TESSELUI_CONTROLS_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/controls/*.cpp)
list(APPEND TESSELUI_CONTROL_SOURCES ${TESSELUI_CONTROLS_FILES})
