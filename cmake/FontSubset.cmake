# The UI fonts, cut down at build time to the characters the game can draw: the system's Noto files are mostly
# glyphs for scripts the game never shows. Native and web builds ship the same subset files.
#
# dodgeball_subset_fonts(OUTPUT_DIR OUT_VAR FONT...) adds the commands and sets OUT_VAR to the subset files.
function(dodgeball_subset_fonts out_dir out_var)
    find_program(DODGEBALL_PYFTSUBSET pyftsubset)
    if(NOT DODGEBALL_PYFTSUBSET)
        message(FATAL_ERROR "pyftsubset not found: scripts/install-deps installs it (Debian's fonttools)")
    endif()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    # Every text the game can show is written in these sources (translations and composed HUD texts).
    file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
        ${PROJECT_SOURCE_DIR}/app/shell/*.cpp ${PROJECT_SOURCE_DIR}/app/shell/*.h
        ${PROJECT_SOURCE_DIR}/app/desktop/*.cpp)
    set(glyph_set ${CMAKE_CURRENT_BINARY_DIR}/font-glyphs.txt)
    set(script ${PROJECT_SOURCE_DIR}/tools/fonts/GlyphSet.py)
    add_custom_command(OUTPUT ${glyph_set}
        COMMAND ${Python3_EXECUTABLE} ${script} ${glyph_set} ${text_sources}
        DEPENDS ${script} ${text_sources}
        COMMENT "Listing the characters the game draws")
    set(outputs)
    foreach(font IN LISTS ARGN)
        get_filename_component(font_name ${font} NAME)
        set(out ${out_dir}/${font_name})
        # Only pair kerning stays of the layout tables: the text renderer reads glyph outlines, metrics and
        # kerning, and shapes Arabic itself through the presentation forms. Hinting is unused by the rasteriser.
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
            COMMAND ${DODGEBALL_PYFTSUBSET} ${font} --unicodes-file=${glyph_set} --layout-features=kern
                --no-hinting --notdef-outline --output-file=${out}
            DEPENDS ${font} ${glyph_set}
            COMMENT "Subsetting ${font_name}")
        list(APPEND outputs ${out})
    endforeach()
    set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
