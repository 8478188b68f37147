# Declares one KELVO plug-in: the four products differ only in the arguments of this call.
#
# kelvo_add_plugin(<target>
#   PRODUCT_NAME "KELVO BASS"      PLUGIN_CODE Kbas
#   AU_EXPORT_PREFIX Dravik_KELVO_BASSAU   LV2URI urn:dravik:kelvo:bass
#   RESOURCES <binary-data target>         SOURCES <files...>)
#
# RESOURCES (the panel's embedded art) brings the panel toolkit with it; a plug-in without them has no panel of
# its own yet and shows the framework's generic editor.
#
# Warnings are on for the plug-in targets; -Werror is not, since g++ 12 reports false positives in JUCE headers.

set(KELVO_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(KELVO_COMPANY "Dravik")
set(KELVO_MANUFACTURER_CODE "Drvk")
set(KELVO_LICENSE_URI "http://spdx.org/licenses/GPL-3.0-only")
set(KELVO_WARNINGS -Wall -Wextra -Wshadow -Wno-unused-parameter)

# The Standalone programs offer JACK beside ALSA. The framework opens the JACK library when the program looks for
# devices, so the binaries do not link it and start where JACK is not installed; only its headers are needed here.
find_path(KELVO_JACK_INCLUDE_DIR jack/jack.h)
if(NOT KELVO_JACK_INCLUDE_DIR)
  message(FATAL_ERROR "jack/jack.h not found: install the JACK headers (Debian: libjack-jackd2-dev, which kelvo.sh installs)")
endif()

# Highway vectorises the shared math (dsp/VectorMath); without it the same functions run on the standard library.
find_package(hwy 1.0 QUIET)

# A build configured without an install prefix installs for the user who builds it (cmake/KelvoInstall.cmake).
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}" CACHE PATH "Install prefix: the home folder installs into ~/.vst3 and ~/.lv2" FORCE)
endif()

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
    COMMAND awk -v "license=${KELVO_LICENSE_URI}" -f "${KELVO_CMAKE_DIR}/lv2-manifest.awk" "${ttl}" > "${ttl}.fixed"
    COMMAND ${CMAKE_COMMAND} -E rename "${ttl}.fixed" "${ttl}")

  # Each binary exports its format's entry points and nothing else: the shared code and the embedded
  # files are compiled with hidden symbols, and a version script also hides the standard library's
  # template instances, which keep the default visibility their headers give them.
  set_target_properties(${target} ${K_RESOURCES} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN TRUE)
  if(NOT APPLE)
    foreach(format_target ${target}_VST3 ${target}_LV2)
      target_link_options(${format_target} PRIVATE "LINKER:--version-script=${KELVO_CMAKE_DIR}/plugin-exports.map")
      set_property(TARGET ${format_target} APPEND PROPERTY LINK_DEPENDS "${KELVO_CMAKE_DIR}/plugin-exports.map")
    endforeach()
  endif()

  # Tests go over every plug-in declared here, and the install step copies each one.
  set_property(GLOBAL APPEND PROPERTY KELVO_PLUGINS ${target})
  install(CODE "
    set(kelvo_vst3 \"$<TARGET_FILE_DIR:${target}_VST3>/../..\")
    set(kelvo_lv2 \"$<TARGET_FILE_DIR:${target}_LV2>\")
    set(kelvo_app \"$<TARGET_FILE:${target}_Standalone>\")
    include(\"${KELVO_CMAKE_DIR}/KelvoInstall.cmake\")")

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
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_JACK=1)
  target_include_directories(${target} PRIVATE "${KELVO_JACK_INCLUDE_DIR}")

  if(K_RESOURCES)
    target_link_libraries(${target} PRIVATE kelvo_toolkit ${K_RESOURCES})
  endif()

  if(hwy_FOUND)
    target_link_libraries(${target} PRIVATE hwy::hwy)
    target_compile_definitions(${target} PRIVATE KELVO_HAVE_HWY=1)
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
