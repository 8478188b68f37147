# Checks that the LV2 manifest lists the items of choice and switch parameters at the values the plug-in reads
# (0, 1, 2, ... in the parameter's own units), so third-party hosts select the item they show.
file(READ "${TTL}" ttl)
string(REGEX MATCHALL "rdf:value [^ ;]+" points "${ttl}")
string(REPLACE "rdf:value " "" points "${points}")
string(REPLACE ";" "," points "${points}")
if(NOT points STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "scale points of ${TTL}:\n  got      ${points}\n  expected ${EXPECTED}")
endif()
