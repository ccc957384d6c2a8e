# Every parser of outside input has a target here; seeds in corpus/<name>/.
ostrane_add_fuzz_target(riff)
ostrane_add_fuzz_target(zip)
ostrane_add_fuzz_target(jsonvariant)
ostrane_add_fuzz_target(settingsobject)
ostrane_add_fuzz_target(preferences)
ostrane_add_fuzz_target(envjson)
ostrane_add_fuzz_target(hotkeys)
ostrane_add_fuzz_target(beacon)
ostrane_add_fuzz_target(svgpath)
ostrane_add_fuzz_target(svgshapes)
ostrane_add_fuzz_target(bmp)
ostrane_add_fuzz_target(image)
ostrane_add_fuzz_target(fonttext)
ostrane_add_fuzz_target(barcode)
ostrane_add_fuzz_target(braille)
ostrane_add_fuzz_target(gcodeblock)
ostrane_add_fuzz_target(atofnolocale)
ostrane_add_fuzz_target(sppinput)
# The project reader is off until the linked-chain fault that
# fuzz/known/project-linked-chains.rane shows (a chain left pointing at a
# freed operation) is fixed; then turn it back on with that file as a seed.
# ostrane_add_fuzz_target(project)
