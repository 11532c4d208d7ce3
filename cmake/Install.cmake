# The installed game: one self-contained game folder (the program beside see/ and hearm/, as in
# the build tree), a relative link to the program in a folder on PATH, and the desktop's files:
# entry, icons, AppStream metadata, man page and licence. Every folder is below the install
# prefix unless the packager gives an absolute one.
include(GNUInstallDirs)

set(SKYFLOATER_GAME_DIR lib/games/skyfloater CACHE STRING
    "The game folder (program, see/, hearm/)")
set(SKYFLOATER_LAUNCHER_DIR "games" CACHE STRING "Where the skyfloater link on PATH goes")
set(SKYFLOATER_HOMEPAGE "https://skyfloater.example" CACHE STRING
    "The game's web home, where its metadata's screenshot.png is published")
# The desktop's name for the game, shared by the desktop entry and the AppStream metadata.
set(SF_APP_ID example.skyfloater.Skyfloater)
# The class of the game's windows on X11, which the desktop entry's StartupWMClass names.
set(SF_WINDOW_CLASS skyfloater)

foreach(kind GAME LAUNCHER)
    if(IS_ABSOLUTE "${SKYFLOATER_${kind}_DIR}")
        set(SF_${kind}_FULL "${SKYFLOATER_${kind}_DIR}")
    else()
        set(SF_${kind}_FULL "${CMAKE_INSTALL_PREFIX}/${SKYFLOATER_${kind}_DIR}")
    endif()
endforeach()
set(SF_DOC_FULL "${CMAKE_INSTALL_FULL_DOCDIR}")

# The link is relative when both folders are below the prefix, so the installed tree works
# wherever it is unpacked (a package's staging folder, a throw-away root).
if(IS_ABSOLUTE "${SKYFLOATER_GAME_DIR}" OR IS_ABSOLUTE "${SKYFLOATER_LAUNCHER_DIR}")
    set(sf_link_target "${SF_GAME_FULL}/skyfloater")
else()
    file(RELATIVE_PATH sf_link_target "/prefix/${SKYFLOATER_LAUNCHER_DIR}"
         "/prefix/${SKYFLOATER_GAME_DIR}/skyfloater")
endif()
set(sf_link "${CMAKE_BINARY_DIR}/launcher/skyfloater")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/launcher")
file(REMOVE "${sf_link}")
file(CREATE_LINK "${sf_link_target}" "${sf_link}" SYMBOLIC)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/game/ DESTINATION ${SKYFLOATER_GAME_DIR})
install(FILES "${sf_link}" DESTINATION ${SKYFLOATER_LAUNCHER_DIR})

set(sf_packaging ${PROJECT_SOURCE_DIR}/packaging)
configure_file(${sf_packaging}/skyfloater.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${SF_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${SF_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
    install(FILES ${sf_packaging}/icons/skyfloater-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME skyfloater.png)
endforeach()
configure_file(${sf_packaging}/skyfloater.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${SF_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${SF_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The man page is installed compressed, as Debian's policy asks and man reads everywhere; gzip
# -n leaves out the time, so every build gives the same bytes. The page is made when CMake
# configures, which it does again whenever the page's source changes.
set(sf_man ${CMAKE_BINARY_DIR}/packaging/skyfloater.6)
configure_file(${sf_packaging}/skyfloater.6.in ${sf_man} @ONLY)
execute_process(COMMAND gzip -9 -n -c ${sf_man} OUTPUT_FILE ${sf_man}.gz RESULT_VARIABLE sf_gzip)
if(sf_gzip EQUAL 0)
    install(FILES ${sf_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
    install(FILES ${sf_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
# The licence, also under the name Debian's packages give it. A distribution's package that
# installs its own copyright file (debian/copyright) turns this off.
option(SKYFLOATER_INSTALL_LICENSE "Install LICENSE and copyright into the documentation folder" ON)
if(SKYFLOATER_INSTALL_LICENSE)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
            RENAME copyright)
endif()
