# The browser game: emscripten's own stand-ins for what the desktop build finds on the system,
# and the page (build-web/index.html beside skyfloater.js, .wasm and .data).

# What the static libraries use themselves and a static link must name: libpng's zlib and
# vorbisfile's vorbis.
pkg_check_modules(WEB_PRIVATE REQUIRED IMPORTED_TARGET zlib vorbis)

# WebGL 2 only: the screen draws on the OpenGL ES 3.0 subset, which WebGL 1 lacks.
add_library(sf_web_gl INTERFACE)
# The game asks for no extension, so none is switched on for it: each the browser checks is a
# round trip to its GPU process while the first frame waits.
target_link_options(sf_web_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0)

# The font the game asks for as "Arial": Liberation Sans, the metric-compatible face that
# fontconfig gives the desktop game, shipped with the page's data.
set(SKYFLOATER_WEB_FONT /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
    CACHE FILEPATH "The TrueType face the browser game draws its texts with")
if(NOT EXISTS "${SKYFLOATER_WEB_FONT}")
    message(FATAL_ERROR "No font at ${SKYFLOATER_WEB_FONT} (apt-get install fonts-liberation2)")
endif()
# The page's data is packed by a script of Debian's own python, which has fontTools.
set(SKYFLOATER_WEB_PYTHON /usr/bin/python3
    CACHE FILEPATH "The python that packs the browser game's data (with fontTools)")
execute_process(COMMAND ${SKYFLOATER_WEB_PYTHON} -c "import fontTools.subset"
    RESULT_VARIABLE sf_web_fonttools OUTPUT_QUIET ERROR_QUIET)
if(NOT sf_web_fonttools EQUAL 0)
    message(FATAL_ERROR
        "${SKYFLOATER_WEB_PYTHON} cannot import fontTools (apt-get install python3-fonttools)")
endif()
# Where the page's files go: index.html, the program and its data.
set(SKYFLOATER_WEB_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "The folder of the browser game's page")

# The page's data, skyfloater.data: the game folder as the desktop lays it out and the font,
# packed by platform/web/pack_files.py (the effects coded losslessly, every other file as it
# is) and rebuilt byte for byte by the page before the game starts. The font keeps only the
# characters the game can draw (it draws one byte as one Latin-1 character: U+0000 to U+00FF)
# and all their hinting, so each glyph renders as the whole face renders it.
function(sf_web_data output)
    set(web ${PROJECT_SOURCE_DIR}/platform/web)
    set(font ${CMAKE_CURRENT_BINARY_DIR}/LiberationSans-Regular.ttf)
    add_custom_command(OUTPUT ${font}
        COMMAND ${SKYFLOATER_WEB_PYTHON} -m fontTools.subset ${SKYFLOATER_WEB_FONT}
                --unicodes=U+0000-00FF --output-file=${font} --hinting --legacy-kern
                --layout-features=* --name-IDs=* --name-languages=* --glyph-names
                --notdef-glyph --notdef-outline --recommended-glyphs --drop-tables+=FFTM
        DEPENDS ${SKYFLOATER_WEB_FONT}
        COMMENT "Keeping the browser game's font to the characters it draws")
    set(entries "/fonts/LiberationSans-Regular.ttf=${font}")
    set(files ${font})
    foreach(folder see hearm)
        file(GLOB names CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/game/${folder}
            ${PROJECT_SOURCE_DIR}/game/${folder}/*)
        list(SORT names)
        foreach(name IN LISTS names)
            set(file ${PROJECT_SOURCE_DIR}/game/${folder}/${name})
            list(APPEND entries "/game/${folder}/${name}=${file}")
            list(APPEND files ${file})
        endforeach()
    endforeach()
    add_custom_command(OUTPUT ${output}
        COMMAND ${SKYFLOATER_WEB_PYTHON} ${web}/pack_files.py ${output} ${entries}
        DEPENDS ${web}/pack_files.py ${files}
        COMMENT "Packing the browser game's data")
endfunction()

# Makes the program's target the page: the JavaScript and WebAssembly of the program, the
# game's data packed beside them, and our own page around them.
function(sf_web_page target)
    set(web ${PROJECT_SOURCE_DIR}/platform/web)
    set_target_properties(${target} PROPERTIES SUFFIX ".js"
        RUNTIME_OUTPUT_DIRECTORY ${SKYFLOATER_WEB_DIR})
    target_link_options(${target} PRIVATE
        -sENVIRONMENT=web
        -sALLOW_MEMORY_GROWTH=1
        -sINITIAL_MEMORY=67108864
        # SDL's audio reaches two of emscripten's library functions by name, and the page's
        # script the environment and the storage (a file, as the names begin with $).
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_functions.json
        -lidbfs.js
        "-sEXPORTED_FUNCTIONS=['_main','_sf_host_pass_now']"
        "SHELL:--pre-js ${web}/game_module.js"
        "SHELL:--js-library ${web}/page_library.js")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
        ${web}/game_module.js ${web}/page_library.js)
    sf_web_data(${SKYFLOATER_WEB_DIR}/skyfloater.data)
    add_custom_target(${target}_data ALL DEPENDS ${SKYFLOATER_WEB_DIR}/skyfloater.data)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web}/index.html ${web}/page.css
                ${web}/page.js ${web}/unpack_files.js ${SKYFLOATER_WEB_DIR}/
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/game/see/skyfloater.png
                ${SKYFLOATER_WEB_DIR}/icon.png
        COMMENT "Laying out the browser game's page")
endfunction()
