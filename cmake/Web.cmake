# The browser game: emscripten's own stand-ins for what the desktop build finds on the system,
# and the page (build-web/index.html beside skyfloater.js, .wasm and .data).

# What the static libraries use themselves and a static link must name: libpng's zlib and
# vorbisfile's vorbis.
pkg_check_modules(WEB_PRIVATE REQUIRED IMPORTED_TARGET zlib vorbis)

# WebGL 2 only: the screen draws on the OpenGL ES 3.0 subset, which WebGL 1 lacks.
add_library(sf_web_gl INTERFACE)
target_link_options(sf_web_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# The font the game asks for as "Arial": Liberation Sans, the metric-compatible face that
# fontconfig gives the desktop game, shipped with the page's data.
set(SKYFLOATER_WEB_FONT /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
    CACHE FILEPATH "The TrueType face the browser game draws its texts with")
if(NOT EXISTS "${SKYFLOATER_WEB_FONT}")
    message(FATAL_ERROR "No font at ${SKYFLOATER_WEB_FONT} (apt-get install fonts-liberation2)")
endif()
# Where the page's files go: index.html, the program and its data.
set(SKYFLOATER_WEB_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "The folder of the browser game's page")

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
        "SHELL:--js-library ${web}/page_library.js"
        # The game folder as the desktop lays it out, and the font.
        "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/game/see@/game/see"
        "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/game/hearm@/game/hearm"
        "SHELL:--preload-file ${SKYFLOATER_WEB_FONT}@/fonts/LiberationSans-Regular.ttf")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
        ${web}/game_module.js ${web}/page_library.js)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web}/index.html ${web}/page.css
                ${web}/page.js ${SKYFLOATER_WEB_DIR}/
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/game/see/skyfloater.png
                ${SKYFLOATER_WEB_DIR}/icon.png
        COMMENT "Laying out the browser game's page")
endfunction()
