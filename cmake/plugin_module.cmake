# One function makes every plug-in format's module, so that a format is its folder and a line:
#   qz_add_plugin_module(<target>
#     FORMAT <text>          the format's name for the Windows version record ("VST 2", "CLAP")
#     FILE <file name>       qzDelay.dll, qzDelay.so, qzDelay.clap, ...
#     [DIRECTORY <folder>]   where it goes in the build tree (default: the tree's top); a bundle's
#                            folder for the formats that have one
#     EXPORTS <name>...      the entry points, the only symbols the module exports; on Windows
#                            "public=internal" exports a function under another name
#     LINK <library>...      the format's glue and what it needs
#     [EDITOR_DATA])         on Linux, the folder the editor opens beside the module (the help
#                            pages, the factory presets and the presets program, kModuleDataFolder
#                            in editor/plugin_editor.h)
# The module is what the system loads as a plug-in: a DLL on Windows (with its version record,
# the runtime linked in statically by the toolchain), an ELF module on Linux (the C++ runtime
# linked in and hidden, so that nothing of ours is shared with the host or its other plug-ins,
# and no glibc newer than 2.35 asked for).
# Each export pulls in the glue that defines it, however the libraries are ordered.
# The help pages, as the Linux modules and the LV2 bundle carry them.
set(QZ_HELP_PAGE_FILES)
foreach(name index.html controls.html commands.html presets.html tempo.html troubleshooting.html help.css)
  list(APPEND QZ_HELP_PAGE_FILES ${PROJECT_SOURCE_DIR}/resources/help/${name})
endforeach()
set(QZ_FACTORY_PRESETS ${PROJECT_SOURCE_DIR}/resources/presets/qzDelayVST.ini)

function(qz_add_plugin_module target)
  cmake_parse_arguments(QZ "EDITOR_DATA" "FORMAT;FILE;DIRECTORY" "EXPORTS;LINK" ${ARGN})
  if(NOT QZ_DIRECTORY)
    set(QZ_DIRECTORY ${PROJECT_BINARY_DIR})
  endif()
  get_filename_component(stem ${QZ_FILE} NAME_WE)
  get_filename_component(suffix ${QZ_FILE} LAST_EXT)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target})
  if(WIN32)
    set(def "LIBRARY ${QZ_FILE}\nEXPORTS\n")
    foreach(name ${QZ_EXPORTS})
      string(APPEND def "    ${name}\n")
    endforeach()
    file(WRITE ${generated}.def "${def}")
    math(EXPR word_size "${CMAKE_SIZEOF_VOID_P} * 8")
    file(WRITE ${generated}_version.rc
      "#define QZ_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}\n"
      "#define QZ_VERSION_MINOR ${PROJECT_VERSION_MINOR}\n"
      "#define QZ_VERSION_PATCH ${PROJECT_VERSION_PATCH}\n"
      "#define QZ_WORD_SIZE ${word_size}\n"
      "#define QZ_FORMAT_NAME \"${QZ_FORMAT}\"\n"
      "#define QZ_FILE_NAME \"${QZ_FILE}\"\n"
      "#include \"${PROJECT_SOURCE_DIR}/resources/version.rc\"\n")
    add_library(${target} SHARED ${generated}.def ${generated}_version.rc)
    set_source_files_properties(${generated}_version.rc PROPERTIES
      OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/resources/version.rc)
    target_link_options(${target} PRIVATE -Wl,--exclude-all-symbols $<$<CONFIG:Release>:-s>)
  else()
    set(script "{\n  global:\n")
    foreach(name ${QZ_EXPORTS})
      string(APPEND script "    ${name};\n")
    endforeach()
    string(APPEND script "  local: *;\n};\n")
    file(WRITE ${generated}.version "${script}")
    # The glue comes from the libraries; the module compiles only what the C library lacks.
    add_library(${target} MODULE ${generated}.version
      ${PROJECT_SOURCE_DIR}/resources/module_runtime_linux.cpp)
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
    foreach(name ${QZ_EXPORTS})
      target_link_options(${target} PRIVATE -Wl,--undefined=${name})
    endforeach()
    target_link_options(${target} PRIVATE -Wl,--version-script=${generated}.version
      $<$<CONFIG:Release>:-s>
      $<$<NOT:$<BOOL:${QZ_SANITIZE}>>:-Wl,--no-undefined -static-libstdc++ -static-libgcc>)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${generated}.version)
    if(QZ_EDITOR_DATA)
      set(data ${QZ_DIRECTORY}/qzDelay-data)
      add_custom_command(OUTPUT ${data}/help/index.html ${data}/qzDelayVST.ini
        COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/help
        COMMAND ${CMAKE_COMMAND} -E copy ${QZ_HELP_PAGE_FILES} ${data}/help
        COMMAND ${CMAKE_COMMAND} -E copy ${QZ_FACTORY_PRESETS} ${data}/qzDelayVST.ini
        DEPENDS ${QZ_HELP_PAGE_FILES} ${QZ_FACTORY_PRESETS}
        COMMENT "Copying the help pages and the factory presets beside ${QZ_FILE}")
      set(data_files ${data}/help/index.html ${data}/qzDelayVST.ini)
      # The presets program (the editor's add-preset dialog and Preset Manager), where the build
      # makes it: a cross build has none, and its editor no Add, Update or Manager.
      if(TARGET qzpresets)
        add_custom_command(OUTPUT ${data}/qzpresets
          COMMAND ${CMAKE_COMMAND} -E make_directory ${data}
          COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:qzpresets> ${data}/qzpresets
          DEPENDS qzpresets
          COMMENT "Copying the presets program beside ${QZ_FILE}")
        list(APPEND data_files ${data}/qzpresets)
      endif()
      add_custom_target(${target}_data DEPENDS ${data_files})
      add_dependencies(${target} ${target}_data)
    endif()
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${suffix}
    LIBRARY_OUTPUT_DIRECTORY ${QZ_DIRECTORY} RUNTIME_OUTPUT_DIRECTORY ${QZ_DIRECTORY})
  target_link_libraries(${target} PRIVATE ${QZ_LINK})
endfunction()
