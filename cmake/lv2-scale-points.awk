# The LV2 manifest generator of JUCE 7.0.5 writes the scale points of choice and switch parameters as
# normalised values (0, 0.25, ...) while it declares their range and reads their values in the parameter's own
# units (0..4). A host that picks an item by its listed value then selects the wrong one. This rewrites each
# scale point into the declared range, which is where the plug-in reads it.
/lv2:minimum/ { minimum = $2 + 0 }
/lv2:maximum/ { maximum = $2 + 0 }
/rdf:value/ {
    # The generator prints six significant digits, so 1/3 comes back as 0.999999: round off that error.
    scaled = minimum + ($2 + 0) * (maximum - minimum)
    scaled = (scaled < 0 ? -int(-scaled * 10000 + 0.5) : int(scaled * 10000 + 0.5)) / 10000
    sub(/rdf:value [^ ;]+/, "rdf:value " scaled)
}
{ print }
