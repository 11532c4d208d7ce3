# The Debian package, made by CPack from the same install as cmake --install (scripts/package
# is the one command that builds it). Library dependencies come from dpkg-shlibdeps; the font
# is one the game asks fontconfig for by name, so no library brings it in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skyfloater)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Skyfloater developers")
set(CPACK_PACKAGE_CONTACT "Skyfloater maintainers <maintainers@users.noreply.c-seed-65a1c869.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "balloon arcade game over an endless landscape")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Steer a balloon on its string over a landscape that scrolls on without end. Throwers on\n"
    "the ground toss weapons up to you: catch one and shoot the birds, bees, storm clouds,\n"
    "cacti, camels, signs and hanging trees in your way. The score is the distance flown; the\n"
    "game keeps your record.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# A Debian package installs below /usr, whatever prefix a plain install would use.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SKYFLOATER_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2 | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
