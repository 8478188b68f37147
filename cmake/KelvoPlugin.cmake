# Declares one KELVO plug-in: the four products differ only in the arguments of this call.
#
# kelvo_add_plugin(<target>
#   PRODUCT_NAME "KELVO BASS"      PLUGIN_CODE Kbas
#   AU_EXPORT_PREFIX Dravik_KELVO_BASSAU   LV2URI urn:dravik:kelvo:bass
#   RESOURCES <binary-data target>         SOURCES <files...>)
# RESOURCES may be left out by a plug-in without a panel of its own yet (no toolkit is linked then).
#
# Warnings are on for the plug-in targets; -Werror is not, since g++ 12 reports false positives in JUCE headers.

set(KELVO_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(KELVO_COMPANY "Dravik")
set(KELVO_MANUFACTURER_CODE "Drvk")
set(KELVO_WARNINGS -Wall -Wextra -Wshadow -Wno-unused-parameter)

function(kelvo_add_plugin target)
  cmake_parse_arguments(K "" "PRODUCT_NAME;PLUGIN_CODE;AU_EXPORT_PREFIX;LV2URI;RESOURCES" "SOURCES" ${ARGN})

  set(formats VST3 LV2 Standalone)
  if(APPLE)
    list(APPEND formats AU)
  endif()

  juce_add_plugin(${target}
    PRODUCT_NAME "${K_PRODUCT_NAME}"
    COMPANY_NAME "${KELVO_COMPANY}"
    PLUGIN_MANUFACTURER_CODE ${KELVO_MANUFACTURER_CODE}
    PLUGIN_CODE ${K_PLUGIN_CODE}
    FORMATS ${formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx
    AU_MAIN_TYPE kAudioUnitType_Effect
    AU_EXPORT_PREFIX ${K_AU_EXPORT_PREFIX}
    LV2URI "${K_LV2URI}"
    LV2_SHARED_LIBRARY_NAME ${target})

  set(ttl "$<TARGET_FILE_DIR:${target}_LV2>/dsp.ttl")
  add_custom_command(TARGET ${target}_LV2 POST_BUILD
    COMMAND awk -f "${KELVO_CMAKE_DIR}/lv2-scale-points.awk" "${ttl}" > "${ttl}.fixed"
    COMMAND ${CMAKE_COMMAND} -E rename "${ttl}.fixed" "${ttl}")

  target_sources(${target} PRIVATE ${K_SOURCES})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${KELVO_WARNINGS}>)

  target_compile_definitions(${target} PUBLIC
    JucePlugin_LV2URI="${K_LV2URI}"
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

  # The panel toolkit reads the embedded layout and art, so it comes with the resources of a panel.
  if(K_RESOURCES)
    target_link_libraries(${target} PRIVATE kelvo_toolkit ${K_RESOURCES})
  endif()

  target_link_libraries(${target}
    PRIVATE
      kelvo_dsp
      juce::juce_audio_utils
      juce::juce_dsp
    PUBLIC
      juce::juce_recommended_config_flags)
endfunction()

# A test or tool that links a plug-in's shared code (so JUCE compiles once per plug-in).
function(kelvo_link_shared_code consumer plugin)
  target_link_libraries(${consumer} PRIVATE ${plugin})
  target_include_directories(${consumer} PRIVATE $<TARGET_PROPERTY:${plugin},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${consumer} PRIVATE $<TARGET_PROPERTY:${plugin},COMPILE_DEFINITIONS>)
endfunction()
