# Run by `cmake --install` once per plug-in (kelvo_add_plugin declares it) with kelvo_vst3, kelvo_lv2 and
# kelvo_app set to the built VST3 bundle, LV2 bundle and Standalone program.
# The prefix is the home folder (the default of a build configured without one): the bundles go to the
# user's own plug-in folders ~/.vst3 and ~/.lv2, where hosts look. Any other prefix is a packager's:
# PREFIX/lib/vst3, PREFIX/lib/lv2 and the Standalone program in PREFIX/bin. DESTDIR is honoured.
# An installed bundle replaces the older one whole, so no file of an older build is left inside it.
get_filename_component(kelvo_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(kelvo_home "$ENV{HOME}")
if(kelvo_home)
  get_filename_component(kelvo_home "${kelvo_home}" ABSOLUTE)
endif()

if(kelvo_home AND kelvo_prefix STREQUAL kelvo_home)
  set(kelvo_folders "${kelvo_prefix}/.vst3" "${kelvo_prefix}/.lv2")
  set(kelvo_app_folder "")
else()
  set(kelvo_folders "${kelvo_prefix}/lib/vst3" "${kelvo_prefix}/lib/lv2")
  set(kelvo_app_folder "${kelvo_prefix}/bin")
endif()

get_filename_component(kelvo_vst3 "${kelvo_vst3}" ABSOLUTE)
foreach(kelvo_pair IN ITEMS "0;${kelvo_vst3}" "1;${kelvo_lv2}")
  list(GET kelvo_pair 0 kelvo_index)
  list(GET kelvo_pair 1 kelvo_bundle)
  list(GET kelvo_folders ${kelvo_index} kelvo_folder)
  if(NOT IS_DIRECTORY "${kelvo_bundle}")
    message(FATAL_ERROR "not built: ${kelvo_bundle} (build before installing)")
  endif()
  get_filename_component(kelvo_name "${kelvo_bundle}" NAME)
  # file(INSTALL) puts DESTDIR in front of the destination itself.
  file(REMOVE_RECURSE "$ENV{DESTDIR}${kelvo_folder}/${kelvo_name}")
  file(INSTALL "${kelvo_bundle}" DESTINATION "${kelvo_folder}" USE_SOURCE_PERMISSIONS)
endforeach()

if(kelvo_app_folder)
  if(NOT EXISTS "${kelvo_app}")
    message(FATAL_ERROR "not built: ${kelvo_app} (build before installing)")
  endif()
  file(INSTALL "${kelvo_app}" DESTINATION "${kelvo_app_folder}" USE_SOURCE_PERMISSIONS)
endif()
