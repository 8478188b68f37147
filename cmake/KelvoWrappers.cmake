# The framework's plug-in wrappers are part of what users run, and JUCE 7.0.5's have faults that reach hosts.
# Our mends are kept as patches in cmake/juce-patches/, applied at configure time to a copy of the
# juce_audio_plugin_client module in the build tree; every plug-in format then compiles its wrapper from that
# copy. The system's JUCE stays untouched. A patch that no longer applies stops the configure, so a framework
# update cannot silently drop a mend.

find_program(KELVO_PATCH patch REQUIRED)

function(kelvo_use_patched_plugin_wrappers)
  get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
  list(FILTER sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
  list(GET sources 0 vst3_source)
  get_filename_component(module "${vst3_source}" DIRECTORY)

  set(copy "${CMAKE_BINARY_DIR}/juce-wrappers/juce_audio_plugin_client")
  set(staging "${CMAKE_BINARY_DIR}/juce-wrappers/staging")
  file(REMOVE_RECURSE "${staging}")
  file(COPY "${module}/" DESTINATION "${staging}")

  file(GLOB patches "${KELVO_CMAKE_DIR}/juce-patches/*.patch")
  list(SORT patches)
  foreach(p IN LISTS patches)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${p}")
    execute_process(COMMAND "${KELVO_PATCH}" -p1 --forward --batch --silent -d "${staging}" -i "${p}"
      RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
      message(FATAL_ERROR "${p} does not apply to ${module}:\n${out}")
    endif()
  endforeach()

  # The files a patch leaves as they are stay links to the framework's own: a header reached both by the
  # framework's include path and by a wrapper's relative include is then one file to the compiler, and its
  # include guard holds. Patched files are copied only when their text changed, so a reconfigure does not
  # recompile every wrapper.
  file(GLOB_RECURSE files RELATIVE "${staging}" "${staging}/*")
  set(relinked FALSE)
  foreach(f IN LISTS files)
    get_filename_component(folder "${copy}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(READ "${staging}/${f}" patched HEX)
    file(READ "${module}/${f}" original HEX)
    if(patched STREQUAL original)
      if(NOT IS_SYMLINK "${copy}/${f}")
        if(EXISTS "${copy}/${f}")
          set(relinked TRUE)
        endif()
        file(REMOVE "${copy}/${f}")
        file(CREATE_LINK "${module}/${f}" "${copy}/${f}" SYMBOLIC)
      endif()
    else()
      if(IS_SYMLINK "${copy}/${f}")
        file(REMOVE "${copy}/${f}")
      endif()
      file(COPY_FILE "${staging}/${f}" "${copy}/${f}" ONLY_IF_DIFFERENT)
    endif()
  endforeach()
  file(REMOVE_RECURSE "${staging}")

  # A file that goes back to being a link (its patch was removed) is older than the objects compiled from its
  # patched copy, and the build would keep them: they are removed, so that they are compiled again.
  if(relinked)
    file(GLOB_RECURSE objects "${CMAKE_BINARY_DIR}/*.o")
    list(FILTER objects INCLUDE REGEX "/juce-wrappers/juce_audio_plugin_client/")
    file(REMOVE ${objects})
  endif()

  foreach(format VST3 LV2 Standalone AU AUv3 Unity AAX VST)
    if(TARGET juce_audio_plugin_client_${format})
      get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
      list(TRANSFORM sources REPLACE "^${module}/" "${copy}/")
      set_target_properties(juce_audio_plugin_client_${format} PROPERTIES INTERFACE_SOURCES "${sources}")
    endif()
  endforeach()
endfunction()
