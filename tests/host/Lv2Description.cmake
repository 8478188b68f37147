# Checks the plug-in description (dsp.ttl) of a built LV2 bundle for what LV2 validators and hosts trip on:
# ranges and defaults of the float parameters written as integer literals, the maintainer's empty homepage
# and e-mail (<>, which hosts resolve to the bundle's own path), and a missing licence.
file(READ "${TTL}" ttl)
# An integer literal ends at the statement's ";", or at its "." where no digit follows.
string(REGEX MATCHALL "(lv2:minimum|lv2:maximum|lv2:default|rdf:value) -?[0-9]+[ \t]*(;|\\.[ \t]*\n)" integers "${ttl}")
if(integers)
  message(FATAL_ERROR "integer literals in ${TTL}: ${integers}")
endif()
if(ttl MATCHES "foaf:(homepage|mbox) <>")
  message(FATAL_ERROR "empty foaf URI in ${TTL}: ${CMAKE_MATCH_0}")
endif()
if(NOT ttl MATCHES "doap:license <[^>]+>")
  message(FATAL_ERROR "no doap:license in ${TTL}")
endif()
