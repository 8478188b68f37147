# Mends the plug-in description (dsp.ttl) that the LV2 manifest generator of JUCE 7.0.5 writes:
# - It writes the scale points of choice and switch parameters as normalised values (0, 0.25, ...) while
#   it declares their range and reads their values in the parameter's own units (0..4). A host that picks
#   an item by its listed value then selects the wrong one. Each scale point is rewritten into the
#   declared range, which is where the plug-in reads it.
# - Ranges, defaults and scale points of float parameters come out as integer literals where the value is
#   whole ("lv2:maximum 4"); they are written as float literals ("4.0"), the type of the parameters.
# - The maintainer's empty homepage and e-mail ("<>", which hosts resolve to the bundle's own path) are
#   left out, and the licence is declared.
function float_literal(x,    s) {
    s = sprintf("%.10g", x)
    return (s ~ /[.eE]/) ? s : s ".0"
}
/lv2:minimum/ { minimum = $2 + 0 }
/lv2:maximum/ { maximum = $2 + 0 }
/foaf:(homepage|mbox) <> ;/ { next }
/rdf:value/ {
    # The generator prints six significant digits, so 1/3 comes back as 0.999999: round off that error.
    scaled = minimum + ($2 + 0) * (maximum - minimum)
    scaled = (scaled < 0 ? -int(-scaled * 10000 + 0.5) : int(scaled * 10000 + 0.5)) / 10000
    sub(/rdf:value [^ ;]+/, "rdf:value " float_literal(scaled))
}
/lv2:(minimum|maximum|default) [-0-9.eE+]+/ {
    match($0, /lv2:(minimum|maximum|default) [-0-9.eE+]+/)
    split(substr($0, RSTART, RLENGTH), part, " ")
    $0 = substr($0, 1, RSTART - 1) part[1] " " float_literal(part[2] + 0) substr($0, RSTART + RLENGTH)
}
/^\tdoap:name / && license != "" { print; print "\tdoap:license <" license "> ;"; next }
{ print }
